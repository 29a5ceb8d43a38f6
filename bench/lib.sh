# Shared by the benchmark scripts: sourced, never run.
#
# Started as root, a benchmark copies the sources to a folder of its own
# under /tmp and runs again there as the unprivileged user quillstream (VLC
# refuses root, and nginx then runs unprivileged as well). Builds go to a
# folder outside the source tree; ports come from the environment.
bench_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$bench_here/scripts/lib.sh"

# bench_as_service_user <script path> [arguments]: as root, installs what is
# missing, copies the tree and runs the script again as $QS_USER; returns at
# once (doing nothing) for any other user.
bench_as_service_user() {
  [ "$(id -u)" -eq 0 ] || return 0
  local script=$1
  shift
  bash "$bench_here/scripts/install-deps.sh" test bench
  ensure_service_user
  local work
  work=$(service_work_folder "$bench_here" bench)
  copy_tree_for_service_user "$bench_here" "$work"
  local relative=${script#"$bench_here"/}
  exec runuser -u "$QS_USER" -- env QS_BENCH_BUILD="$work/build" bash "$work/src/$relative" "$@"
}

# The Release build the benchmarks use, outside the source tree:
# QS_BENCH_BUILD, else a folder under /tmp named for this tree and user.
bench_build_folder() {
  echo "${QS_BENCH_BUILD:-/tmp/quillstream-bench-$(id -un)-$(printf %s "$bench_here" | cksum | cut -d' ' -f1)/build}"
}

# bench_require <tool>...: stops, naming the first that is missing.
bench_require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh bench)" >&2; exit 1; }
  done
}

# bench_build <target>...: configures (once) and builds those targets.
bench_build() {
  local build
  build=$(bench_build_folder)
  echo "== building $* (Release) in $build" >&2
  mkdir -p "$build"
  { cmake -S "$bench_here" -B "$build" -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$build" -j "$(nproc)" --target "$@"; } >"$build/bench-build.log" 2>&1 ||
    { cat "$build/bench-build.log" >&2; return 1; }
}

# A TCP port nobody listens on at the moment.
bench_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# bench_port <variable>: the port that variable names, else a free one.
bench_port() {
  local value=${!1:-}
  if [[ $value =~ ^[0-9]+$ ]] && [ "$value" -gt 0 ] && [ "$value" -lt 65536 ]; then
    echo "$value"
  else
    bench_free_port
  fi
}

# bench_wait_for <url>: until something answers there (10 s at most).
bench_wait_for() {
  for _ in $(seq 100); do
    curl -s -o /dev/null "$1" && return 0
    sleep 0.1
  done
  echo "nothing answers at $1" >&2
  return 1
}

# bench_wrk <url> <connections> <seconds> [threads]: one wrk run, printed as
# "<2xx/s> <others/s> <all/s> <mean latency> <p99 latency> <closed/s>". wrk's
# own requests/s counts every answer, a 503 as well: only 2xx count as served
# (wrk counts 3xx with them; the benchmarked answers have none), other answers
# (503s) apart, and apart again the connections that ended without an answer
# (closed at accept, reset, timed out: wrk's socket errors).
bench_wrk() {
  local url=$1 connections=$2 seconds=$3 threads=${4:-2}
  wrk -t "$threads" -c "$connections" -d "${seconds}s" --latency "$url" | awk '
    function seconds_of(text) {
      if (text ~ /ms$/) return substr(text, 1, length(text) - 2) / 1000
      if (text ~ /us$/) return substr(text, 1, length(text) - 2) / 1000000
      if (text ~ /m$/) return substr(text, 1, length(text) - 1) * 60
      if (text ~ /h$/) return substr(text, 1, length(text) - 1) * 3600
      return substr(text, 1, length(text) - 1)
    }
    / requests in / { total = $1; took = seconds_of(substr($4, 1, length($4) - 1)) }
    /Non-2xx or 3xx responses:/ { others = $NF }
    /Socket errors:/ { gsub(",", ""); closed = $4 + $6 + $8 + $10 }
    /^    Latency/ { mean = $2 }
    / 99% / { p99 = $2 }
    END {
      if (took <= 0) { print "0 0 0 - - 0"; exit }
      printf "%.0f %.0f %.0f %s %s %.0f\n", (total - others) / took, others / took, total / took, mean, p99,
        closed / took
    }'
}

# bench_scratch <variable> <name>: makes a scratch folder /tmp/<name>-XXXXXX
# that every user may enter (nginx's workers may run as another user) and
# stores its path in <variable>; bench_cleanup removes it.
bench_scratch_folder=
bench_scratch() {
  local folder
  folder=$(mktemp -d "/tmp/$2-XXXXXX")
  chmod 755 "$folder"
  bench_scratch_folder=$folder
  printf -v "$1" '%s' "$folder"
}

# bench_track <pid>...: processes the script started, ended by bench_cleanup.
bench_tracked_pids=()
bench_track() { bench_tracked_pids+=("$@"); }

# What a benchmark leaves, however it ends (trap bench_cleanup EXIT): the
# processes bench_track recorded are ended and waited for, in order, and the
# scratch folder is removed.
bench_cleanup() {
  set +e
  local pid
  for pid in "${bench_tracked_pids[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  [ -n "$bench_scratch_folder" ] && rm -rf "$bench_scratch_folder"
}

# bench_nginx_config <folder> <port> <root> [server lines]: writes
# <folder>/nginx.conf, nginx serving <root> on 127.0.0.1:<port> in the
# foreground as the reference server: a worker per core, sendfile, a log line
# per request, keep-alive connections that last the run, every file of its own
# in <folder>. bench_start_nginx starts it.
bench_nginx_config() {
  local folder=$1 port=$2 root=$3 server_lines=${4:-}
  mkdir -p "$folder"
  cat >"$folder/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $folder/nginx.pid;
error_log $folder/error.log;
events { worker_connections 1024; }
http {
  types { text/html html; image/gif gif; application/octet-stream bin; }
  default_type application/octet-stream;
  access_log $folder/access.log;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  keepalive_timeout 15s;
  client_body_temp_path $folder/body;
  proxy_temp_path $folder/proxy;
  fastcgi_temp_path $folder/fastcgi;
  uwsgi_temp_path $folder/uwsgi;
  scgi_temp_path $folder/scgi;
  server {
    listen 127.0.0.1:$port;
    root $root;
    $server_lines
  }
}
CONF
}

# bench_start_nginx <folder>: starts the nginx of <folder>/nginx.conf in the
# background, ended by bench_cleanup.
bench_start_nginx() {
  nginx -p "$1" -c "$1/nginx.conf" -e "$1/error.log" &
  bench_track $!
}

# Median of the numbers on standard input (one a line, first field).
bench_median() { sort -n | awk '{line[NR] = $0} END {print line[int((NR + 1) / 2)]}'; }

# bench_ratio_spread <ours> <theirs>: lines of two sides' rounds, in the
# same order; "lowest-highest" of the ratios of the first fields, round by round.
bench_ratio_spread() {
  paste -d' ' <(printf '%s\n' "$1" | awk 'NF { print $1 }') <(printf '%s\n' "$2" | awk 'NF { print $1 }') |
    awk '$2 > 0 { r = $1 / $2; if (n++ == 0 || r < low) low = r; if (r > high) high = r }
         END { printf "%.2f-%.2f", low, high }'
}
