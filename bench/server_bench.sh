#!/usr/bin/env bash
# The request cycle under load, against nginx giving the very same 1 KB answer,
# both on loopback, measured with wrk over keep-alive connections. Prints
# requests/s and latency of both and the ratio.
#
# BENCH_ANSWER=page (default): the 404 page of a missing path, made 1 KB by
# the path it quotes, and nginx's 404 with that page as its body: parsing,
# dispatch, the answer and the log line, without file work.
# BENCH_ANSWER=file: a 1 KB file of the program folder, the same file for nginx.
#
#   bench/server_bench.sh [build folder]     (default: build/release)
#   BENCH_SECONDS=10 BENCH_CONNECTIONS="10 30" BENCH_ROUNDS=5 bench/server_bench.sh
#
# The two servers take turns, BENCH_ROUNDS runs each (default 3), and the
# median of each is shown, so a busy machine weighs on both alike.
# Goal: at least 0.8 of nginx's requests/s at 10 connections. Both servers
# write a log line per request. Runs on free ports; touches nothing else.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
seconds=${BENCH_SECONDS:-5}
connections=${BENCH_CONNECTIONS:-"10 30"}
rounds=${BENCH_ROUNDS:-3}
answer=${BENCH_ANSWER:-page}

for tool in wrk nginx curl python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target Quillstream >/dev/null

scratch=$(mktemp -d /tmp/qs-server-bench-XXXXXX)
chmod 755 "$scratch"  # nginx's workers may run as another user
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap finish EXIT

pick_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
await() {
  for _ in $(seq 100); do curl -s -o /dev/null "$1" && return 0; sleep 0.1; done
  echo "nothing answers at $1" >&2; exit 1
}

# Quillstream in a program folder of its own, which it serves.
mkdir -p "$scratch/program" "$scratch/nginx/html"
cp "$build/stage/Quillstream" "$scratch/program/"
head -c 1024 /dev/urandom | base64 -w 64 | head -c 1024 >"$scratch/program/bench1k.html"
qs_port=$(pick_port)
QS_HTTP_PORT=$qs_port "$scratch/program/Quillstream" >"$scratch/quillstream.out" 2>&1 &
pids+=($!)
await "http://127.0.0.1:$qs_port/"

if [ "$answer" = file ]; then
  target=/bench1k.html
  nginx_root=$scratch/program
else
  # The 404 page quotes the path: this one makes the page 1 KB.
  target="/missing-$(printf 'x%.0s' $(seq 652))"
  curl -s "http://127.0.0.1:$qs_port$target" >"$scratch/nginx/html/404.html"
  nginx_root=$scratch/nginx/html
fi
chmod -R a+rX "$scratch"

ng_port=$(pick_port)
cat >"$scratch/nginx/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $scratch/nginx/nginx.pid;
error_log $scratch/nginx/error.log;
events { worker_connections 1024; }
http {
  types { text/html html; }
  default_type text/html;
  access_log $scratch/nginx/access.log;
  keepalive_requests 1000000;
  keepalive_timeout 15s;
  client_body_temp_path $scratch/nginx/body;
  proxy_temp_path $scratch/nginx/proxy;
  fastcgi_temp_path $scratch/nginx/fastcgi;
  uwsgi_temp_path $scratch/nginx/uwsgi;
  scgi_temp_path $scratch/nginx/scgi;
  server {
    listen 127.0.0.1:$ng_port;
    root $nginx_root;
    error_page 404 /404.html;
    location = /404.html { internal; }
  }
}
CONF
nginx -p "$scratch/nginx" -c "$scratch/nginx/nginx.conf" &
pids+=($!)
await "http://127.0.0.1:$ng_port/"

echo "answer ($answer): Quillstream $(curl -s "http://127.0.0.1:$qs_port$target" | wc -c) bytes," \
  "nginx $(curl -s "http://127.0.0.1:$ng_port$target" | wc -c) bytes"

# "requests/s mean-latency p99-latency" of one wrk run.
measure() {
  local out
  out=$(wrk -t2 -c"$2" -d"${seconds}s" --latency "http://127.0.0.1:$1$target")
  echo "$(awk '/Requests\/sec/ {print $2}' <<<"$out") $(awk '/^    Latency/ {print $2}' <<<"$out") $(awk '/ 99%/ {print $2}' <<<"$out")"
}
# The run with the median requests/s among the lines given.
median() { sort -n | awk '{line[NR] = $0} END {print line[int((NR + 1) / 2)]}'; }

printf '%-12s %14s %10s %10s %14s %10s %10s %7s\n' connections "qs req/s" "qs mean" "qs p99" "nginx req/s" "ng mean" "ng p99" ratio
for c in $connections; do
  qs_runs=""
  ng_runs=""
  for _ in $(seq "$rounds"); do
    qs_runs+="$(measure "$qs_port" "$c")"$'\n'
    ng_runs+="$(measure "$ng_port" "$c")"$'\n'
  done
  read -r qs_rate qs_mean qs_p99 <<<"$(printf '%s' "$qs_runs" | median)"
  read -r ng_rate ng_mean ng_p99 <<<"$(printf '%s' "$ng_runs" | median)"
  ratio=$(python3 -c "print(f'{$qs_rate / $ng_rate:.2f}')")
  printf '%-12s %14s %10s %10s %14s %10s %10s %7s\n' "$c" "$qs_rate" "$qs_mean" "$qs_p99" "$ng_rate" "$ng_mean" "$ng_p99" "$ratio"
done
overloaded=$(grep -c "code 503" "$scratch/program/Quillstream.log" || true)
refused=$(grep -c "critical number of clients" "$scratch/program/Quillstream.log" || true)
[ "$overloaded$refused" = 00 ] || echo "note: $overloaded answers 503 and $refused connections refused at accept during the runs"
