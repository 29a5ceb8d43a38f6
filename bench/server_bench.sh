#!/usr/bin/env bash
# The request cycle under load, against nginx giving the very same 1 KB answer,
# both on loopback, measured with wrk over keep-alive connections. Counts only
# 2xx answers as served and prints the other answers apart, per second, with
# the latency of both and the ratio of 2xx/s.
#
# QS_BENCH_ANSWER=page (default): the 404 page of a missing path, made 1 KB by
# the path it quotes, and nginx's 404 with that page as its body: parsing,
# dispatch, the answer and the log line, without file work. Here the 404 is
# the answer served: every answer counts but Quillstream's 503s, which its
# log counts (nginx has no client limit).
# QS_BENCH_ANSWER=file: a 1 KB file of the program folder, the same file for nginx.
#
#   bench/server_bench.sh
#   QS_BENCH_SECONDS=10 QS_BENCH_CONNECTIONS="10 50" QS_BENCH_ROUNDS=5 bench/server_bench.sh
#
# The two servers take turns, QS_BENCH_ROUNDS runs each (default 3), and the
# median of each is shown, so a busy machine weighs on both alike.
# Goal: at least 0.8 of nginx's answers/s at 10 connections. Both servers
# write a log line per request. Ports from QS_BENCH_PORT and
# QS_BENCH_NGINX_PORT, free ones otherwise; touches nothing else. As root it
# runs as the unprivileged user quillstream (bench/lib.sh).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_as_service_user "$(cd "$(dirname "$0")" && pwd)/$(basename "$0")" "$@"
seconds=${QS_BENCH_SECONDS:-5}
connections=${QS_BENCH_CONNECTIONS:-"10 50"}
rounds=${QS_BENCH_ROUNDS:-3}
answer=${QS_BENCH_ANSWER:-page}

bench_require wrk nginx curl python3

bench_build Quillstream
build=$(bench_build_folder)

bench_scratch scratch qs-server-bench
trap bench_cleanup EXIT

# Quillstream in a program folder of its own, which it serves (its skins).
mkdir -p "$scratch/program/skins" "$scratch/nginx/html"
cp "$build/stage/Quillstream" "$scratch/program/"
head -c 1024 /dev/urandom | base64 -w 64 | head -c 1024 >"$scratch/program/skins/bench1k.html"
qs_port=$(bench_port QS_BENCH_PORT)
QS_HTTP_PORT=$qs_port "$scratch/program/Quillstream" >"$scratch/quillstream.out" 2>&1 &
bench_track $!
bench_wait_for "http://127.0.0.1:$qs_port/"

if [ "$answer" = file ]; then
  target=/skins/bench1k.html
  nginx_root=$scratch/program
else
  # The 404 page quotes the path: this one makes the page 1 KB.
  target="/missing-$(printf 'x%.0s' $(seq 652))"
  curl -s "http://127.0.0.1:$qs_port$target" >"$scratch/nginx/html/404.html"
  nginx_root=$scratch/nginx/html
fi
chmod -R a+rX "$scratch"

ng_port=$(bench_port QS_BENCH_NGINX_PORT)
bench_nginx_config "$scratch/nginx" "$ng_port" "$nginx_root" 'error_page 404 /404.html; location = /404.html { internal; }'
bench_start_nginx "$scratch/nginx"
bench_wait_for "http://127.0.0.1:$ng_port/"

echo "answer ($answer): Quillstream $(curl -s "http://127.0.0.1:$qs_port$target" | wc -c) bytes," \
  "nginx $(curl -s "http://127.0.0.1:$ng_port$target" | wc -c) bytes"

overload_lines() { grep -c "code 503" "$scratch/program/Quillstream.log" || true; }
# "<served/s> <other/s> <mean> <p99>" of one wrk run.
measure() {
  local port=$1 connections=$2 server=$3 before after served other all mean p99
  before=$(overload_lines)
  read -r served other all mean p99 _ <<<"$(bench_wrk "http://127.0.0.1:$port$target" "$connections" "$seconds")"
  if [ "$answer" = page ]; then
    other=0
    if [ "$server" = quillstream ]; then
      sleep 0.2  # the last answers' log lines
      after=$(overload_lines)
      other=$(awk -v n=$((after - before)) -v s="$seconds" 'BEGIN { printf "%.0f", n / s }')
    fi
    served=$((all - other))
  fi
  echo "$served $other $mean $p99"
}

printf '%-6s %10s %10s %8s %8s %12s %10s %8s %8s %7s\n' conns "qs 2xx/s" "qs other/s" "qs mean" "qs p99" \
  "nginx 2xx/s" "ng other/s" "ng mean" "ng p99" ratio
for c in $connections; do
  qs_runs=""
  ng_runs=""
  for _ in $(seq "$rounds"); do
    qs_runs+="$(measure "$qs_port" "$c" quillstream)"$'\n'
    ng_runs+="$(measure "$ng_port" "$c" nginx)"$'\n'
  done
  read -r qs_rate qs_other qs_mean qs_p99 <<<"$(printf '%s' "$qs_runs" | bench_median)"
  read -r ng_rate ng_other ng_mean ng_p99 <<<"$(printf '%s' "$ng_runs" | bench_median)"
  ratio=$(awk -v a="$qs_rate" -v b="$ng_rate" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-6s %10s %10s %8s %8s %12s %10s %8s %8s %7s\n' "$c" "$qs_rate" "$qs_other" "$qs_mean" "$qs_p99" \
    "$ng_rate" "$ng_other" "$ng_mean" "$ng_p99" "$ratio"
done
overloaded=$(overload_lines)
refused=$(grep -c "critical number of clients" "$scratch/program/Quillstream.log" || true)
[ "$overloaded$refused" = 00 ] || echo "note: $overloaded answers 503 and $refused connections refused at accept during the runs"
