#!/usr/bin/env bash
# Static files: Quillstream against nginx serving the very same folder, with
# wrk, for a 1 KB and a 1 MB file. Prints requests per second of both and the
# ratio Quillstream / nginx (goal: at least 0.8 for 1 KB at 10 connections).
#
#   bench/static_bench.sh [build folder]          (default: build/bench)
#   QS_BENCH_SECONDS=10 QS_BENCH_CONNECTIONS="10 30" QS_BENCH_ROUNDS=5 bench/static_bench.sh
#
# The two servers take turns, QS_BENCH_ROUNDS runs each (default 3); the
# median of each is shown, so a busy machine weighs on both alike.
# Both servers log each request (our access log, nginx's access_log) and run on
# 127.0.0.1 on free ports; nothing else on the machine is touched.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/bench}
seconds=${QS_BENCH_SECONDS:-5}
connection_counts=${QS_BENCH_CONNECTIONS:-10}
threads=${QS_BENCH_THREADS:-2}
rounds=${QS_BENCH_ROUNDS:-3}

for tool in nginx wrk curl; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

echo "== building the program (Release) in $build"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target Quillstream >/dev/null

work=$(mktemp -d /tmp/qs-static-bench-XXXXXX)
chmod 755 "$work"
qs_pid=
nginx_pid=
cleanup() {
  set +e
  for pid in $qs_pid $nginx_pid; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

# A copy of the staged program folder: the program serves its own folder.
cp -r "$build/stage" "$work/program"
chmod -R a+rX "$work/program"
mkdir -p "$work/program/static"
head -c 1024 /dev/urandom >"$work/program/static/file1k.bin"
head -c $((1024 * 1024)) /dev/urandom >"$work/program/static/file1m.bin"
chmod a+r "$work/program/static/"*

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
wait_for() {
  for _ in $(seq 100); do
    curl -s -o /dev/null "$1" && return 0
    sleep 0.1
  done
  echo "no answer from $1" >&2
  exit 1
}

qs_port=$(free_port)
QS_HTTP_PORT=$qs_port "$work/program/Quillstream" >"$work/quillstream.out" 2>&1 &
qs_pid=$!

nginx_port=$(free_port)
mkdir -p "$work/nginx/logs"
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
daemon off;
events { worker_connections 1024; }
http {
  types { application/octet-stream bin; }
  access_log $work/nginx/logs/access.log;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/program;
  }
}
EOF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/logs/error.log" &
nginx_pid=$!

wait_for "http://127.0.0.1:$qs_port/static/file1k.bin"
wait_for "http://127.0.0.1:$nginx_port/static/file1k.bin"
for size in 1k 1m; do
  cmp -s <(curl -s "http://127.0.0.1:$qs_port/static/file$size.bin") "$work/program/static/file$size.bin" ||
    { echo "Quillstream sent a different file$size.bin" >&2; exit 1; }
done

rate() {  # url connections -> requests per second
  wrk -t "$threads" -c "$2" -d "${seconds}s" "$1" | awk '/^Requests\/sec:/ {print $2}'
}
median() { sort -n | awk '{line[NR] = $0} END {print line[int((NR + 1) / 2)]}'; }

printf '\n%-6s %-6s %14s %14s %7s\n' file conns "quillstream/s" "nginx/s" ratio
for size in 1k 1m; do
  for connections in $connection_counts; do
    ours_runs=""
    theirs_runs=""
    for _ in $(seq "$rounds"); do
      ours_runs+="$(rate "http://127.0.0.1:$qs_port/static/file$size.bin" "$connections")"$'\n'
      theirs_runs+="$(rate "http://127.0.0.1:$nginx_port/static/file$size.bin" "$connections")"$'\n'
    done
    ours=$(printf '%s' "$ours_runs" | median)
    theirs=$(printf '%s' "$theirs_runs" | median)
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    printf '%-6s %-6s %14s %14s %7s\n' "$size" "$connections" "$ours" "$theirs" "$ratio"
  done
done
