#!/usr/bin/env bash
# The web relay against the page fetched directly: nginx serves a 10 MB HTML
# page (an article's paragraphs of text, each with a few inline tags, a link
# and a picture), and curl fetches it through Quillstream's /proxy and
# straight from nginx, taking turns. Each rate counts the page's own bytes;
# the medians are shown with the ratio (goal: at least 0.6), and the load
# average before and after, since a busy machine weighs on both.
#
#   bench/relay_bench.sh
#   QS_BENCH_ROUNDS=9 QS_BENCH_PAGE_MB=10 bench/relay_bench.sh
#   QS_BENCH_PORT=18080 QS_BENCH_NGINX_PORT=18090 bench/relay_bench.sh
#
# The relay reaches nginx on 127.0.0.1 because the settings let that host in
# (Security/RelayHost), as tests do. Ports from QS_BENCH_PORT and
# QS_BENCH_NGINX_PORT, free ones otherwise. As root it runs as the
# unprivileged user quillstream (bench/lib.sh).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_as_service_user "$(cd "$(dirname "$0")" && pwd)/$(basename "$0")" "$@"
rounds=${QS_BENCH_ROUNDS:-7}
megabytes=${QS_BENCH_PAGE_MB:-10}

bench_require nginx curl python3

bench_build program_folder
build=$(bench_build_folder)

bench_scratch work qs-relay-bench
trap bench_cleanup EXIT

# The page: the same paragraph again and again, numbered, up to the size.
mkdir -p "$work/site"
python3 - "$work/site/page.html" "$megabytes" <<'EOF'
import sys
path, megabytes = sys.argv[1], int(sys.argv[2])
words = ("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore "
         "et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut "
         "aliquip ex ea commodo consequat. ")
parts = ["<!DOCTYPE html>\n<html><head><title>Relay bench</title></head><body>\n"]
size, n = len(parts[0]), 0
while size < megabytes * 1024 * 1024:
    block = (f'<h2 id="s{n}">Section {n}</h2>\n<p>{words}<b>Duis aute irure</b> dolor in reprehenderit {words}'
             f'<a href="/articles/page_{n}.html" title="Article {n}">in voluptate velit</a> esse cillum dolore. '
             f'{words}{words}<img src="/images/p{n}.png" width="32" height="32" alt="Image {n}"> '
             f'<i>Excepteur sint occaecat</i> cupidatat non proident.</p>\n')
    parts.append(block)
    size += len(block)
    n += 1
parts.append('<p id="end">Fin de la page</p></body></html>\n')
open(path, "w").write("".join(parts))
EOF
chmod -R a+rX "$work/site"
page_bytes=$(stat -c %s "$work/site/page.html")

nginx_port=$(bench_port QS_BENCH_NGINX_PORT)
bench_nginx_config "$work/nginx" "$nginx_port" "$work/site"
bench_start_nginx "$work/nginx"

# The staged program, with its settings replaced: no background picture, and
# the page's host let in.
cp -r "$build/stage" "$work/program"
cat >"$work/program/Quillstream.xml" <<EOF
<Quillstream><Appearance><Background>0</Background></Appearance><Security><RelayHost>127.0.0.1</RelayHost></Security></Quillstream>
EOF
chmod -R a+rX "$work/program"
qs_port=$(bench_port QS_BENCH_PORT)
(cd "$work/program" && exec env QS_HTTP_PORT="$qs_port" ./Quillstream >"$work/quillstream.out" 2>&1) &
bench_track $!

direct="http://127.0.0.1:$nginx_port/page.html"
relayed="http://127.0.0.1:$qs_port/proxy?$direct"
bench_wait_for "$direct"
bench_wait_for "http://127.0.0.1:$qs_port/about"
curl -s "$relayed" | grep -q 'Fin de la page' || { echo "the relay did not bring the whole page" >&2; exit 1; }

# Seconds of one fetch, the body read and dropped.
fetch_seconds() { curl -s -o /dev/null -w '%{time_total}\n' "$1"; }
# MB/s of the page over a time.
rate() { awk -v bytes="$page_bytes" '{ printf "%.0f\n", bytes / $1 / 1000000 }'; }

echo "page: $page_bytes bytes; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
relay_runs=""
direct_runs=""
for _ in $(seq "$rounds"); do
  relay_runs+="$(fetch_seconds "$relayed" | rate)"$'\n'
  direct_runs+="$(fetch_seconds "$direct" | rate)"$'\n'
done
relay=$(printf '%s' "$relay_runs" | bench_median)
direct_rate=$(printf '%s' "$direct_runs" | bench_median)
printf '\n%-10s %10s %10s %10s %7s\n' page "relay MB/s" "min-max" "curl MB/s" ratio
printf '%-10s %10s %10s %10s %7s\n' "${megabytes} MB" "$relay" \
  "$(printf '%s' "$relay_runs" | sort -n | sed -n '1p;$p' | paste -sd-)" "$direct_rate" \
  "$(awk -v a="$relay" -v b="$direct_rate" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
