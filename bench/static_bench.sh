#!/usr/bin/env bash
# Static files: Quillstream against nginx serving the very same folder, with
# wrk, for a 1 KB and a 1 MB file, at 10, 30, 50 and 200 keep-alive
# connections. Counts only 2xx answers as served (a 503 is no file) and prints
# apart, per second, the other answers and the connections that ended without
# an answer (closed at accept); the ratio is Quillstream's 2xx/s over nginx's
# (goals: at least 1.0 for 1 KB at 10 connections, 0.8 at 30, 0.9 for 1 MB
# at 10).
#
#   bench/static_bench.sh
#   QS_BENCH_SECONDS=10 QS_BENCH_CONNECTIONS="10 50" QS_BENCH_ROUNDS=5 bench/static_bench.sh
#   QS_BENCH_PORT=18080 QS_BENCH_NGINX_PORT=18090 bench/static_bench.sh
#
# The two servers take turns, QS_BENCH_ROUNDS runs each (default 3); the
# median of each is shown, so a busy machine weighs on both alike, and the
# lowest and highest ratio of a round. Both
# servers log each request. Ports from QS_BENCH_PORT and QS_BENCH_NGINX_PORT,
# free ones otherwise; nothing else on the machine is touched. As root it
# runs as the unprivileged user quillstream (bench/lib.sh).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_as_service_user "$(cd "$(dirname "$0")" && pwd)/$(basename "$0")" "$@"
seconds=${QS_BENCH_SECONDS:-5}
connection_counts=${QS_BENCH_CONNECTIONS:-"10 30 50 200"}
threads=${QS_BENCH_THREADS:-2}
rounds=${QS_BENCH_ROUNDS:-3}

bench_require nginx wrk curl python3

bench_build Quillstream stage_data
build=$(bench_build_folder)

bench_scratch work qs-static-bench
trap bench_cleanup EXIT

# A copy of the staged program folder: the program serves its own folder,
# and of it only the skins and the plug-ins' templates and pictures.
cp -r "$build/stage" "$work/program"
chmod -R a+rX "$work/program"
static=skins/bench
mkdir -p "$work/program/$static"
head -c 1024 /dev/urandom >"$work/program/$static/file1k.gif"
head -c $((1024 * 1024)) /dev/urandom >"$work/program/$static/file1m.gif"
chmod a+r "$work/program/$static/"*

qs_port=$(bench_port QS_BENCH_PORT)
(cd "$work/program" && exec env QS_HTTP_PORT="$qs_port" ./Quillstream >"$work/quillstream.out" 2>&1) &
bench_track $!

nginx_port=$(bench_port QS_BENCH_NGINX_PORT)
bench_nginx_config "$work/nginx" "$nginx_port" "$work/program"
bench_start_nginx "$work/nginx"

bench_wait_for "http://127.0.0.1:$qs_port/$static/file1k.gif"
bench_wait_for "http://127.0.0.1:$nginx_port/$static/file1k.gif"
for size in 1k 1m; do
  cmp -s <(curl -s "http://127.0.0.1:$qs_port/$static/file$size.gif") "$work/program/$static/file$size.gif" ||
    { echo "Quillstream sent a different file$size.gif" >&2; exit 1; }
done

printf '\n%-5s %-6s %11s %8s %9s %12s %8s %9s %7s\n' file conns "qs 2xx/s" "qs 503/s" "qs shut/s" \
  "nginx 2xx/s" "ng 503/s" "ng shut/s" ratio
for size in 1k 1m; do
  for connections in $connection_counts; do
    ours_runs=""
    theirs_runs=""
    for _ in $(seq "$rounds"); do
      ours_runs+="$(bench_wrk "http://127.0.0.1:$qs_port/$static/file$size.gif" "$connections" "$seconds" "$threads")"$'\n'
      theirs_runs+="$(bench_wrk "http://127.0.0.1:$nginx_port/$static/file$size.gif" "$connections" "$seconds" "$threads")"$'\n'
    done
    read -r ours ours_other _ _ _ ours_closed <<<"$(printf '%s' "$ours_runs" | bench_median)"
    read -r theirs theirs_other _ _ _ theirs_closed <<<"$(printf '%s' "$theirs_runs" | bench_median)"
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    spread=$(bench_ratio_spread "$ours_runs" "$theirs_runs")
    printf '%-5s %-6s %11s %8s %9s %12s %8s %9s %7s  (%s)\n' "$size" "$connections" "$ours" "$ours_other" \
      "$ours_closed" "$theirs" "$theirs_other" "$theirs_closed" "$ratio" "$spread"
  done
done
