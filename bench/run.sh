#!/usr/bin/env bash
# Every benchmark in one run, each against its reference, side by side:
#   static files  1 KB and 1 MB against nginx, 2xx answers apart from 503s and
#                 from connections closed unanswered, at 10, 30, 50 and 200
#                 connections (static_bench.sh)
#   /list         of 10 000 files against `ls -l` (list_bench)
#   background    the folder page with the skin's background picture, VLC
#                 running, against the same page without it (background_page_bench)
#   playlist      of 200 files against ffprobe once per file, one after the
#                 other and eight at once (playlist_bench)
#   first play    /play to the first transcoded byte against cvlc with the
#                 program's control interfaces and without, to the stream; and
#                 to a file, the program started afresh each round, against
#                 cvlc and VLC given the program's own words (first_play_bench)
#   relay         a 10 MB page through /proxy against curl fetching it from
#                 nginx directly (relay_bench.sh)
#
#   bench/run.sh
#   QS_BENCH_SECONDS=10 QS_BENCH_ROUNDS=5 bench/run.sh
#
# Ports come from the environment (QS_BENCH_PORT, QS_BENCH_NGINX_PORT,
# QS_BENCH_VLC_HTTP_PORT, QS_BENCH_STREAM_PORT), free
# ones otherwise. As root it runs as the unprivileged user quillstream; it
# builds (Release) outside the source tree (bench/lib.sh). The load benchmark
# (load_bench.sh, before and after a change) runs apart.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_as_service_user "$(cd "$(dirname "$0")" && pwd)/$(basename "$0")" "$@"
rounds=${QS_BENCH_ROUNDS:-5}

bench_build program_folder list_bench background_page_bench playlist_bench first_play_bench
bin=$(bench_build_folder)/bench
media=$(mktemp -d /tmp/qs-bench-media-XXXXXX)
trap 'rm -rf "$media"' EXIT

echo "== static files against nginx"
QS_BENCH_ROUNDS=$rounds bash "$bench_here/bench/static_bench.sh"
echo
echo "== /list against ls -l"
"$bin/list_bench" 21 | grep -v '^Quillstream: open'
echo
echo "== folder page with the background picture against the same page without it"
"$bin/background_page_bench" "$rounds" | grep -v '^Quillstream: open'
echo
echo "== playlist against ffprobe"
"$bin/playlist_bench" "$media" "$rounds"
echo
echo "== first play against cvlc, to the stream"
"$bin/first_play_bench" "$rounds" stream | grep -v '^Quillstream: open'
echo
echo "== first play against cvlc, to a file, the program started afresh each round"
"$bin/first_play_bench" "$rounds" file | grep -v '^Quillstream: open'
echo
echo "== relay against curl"
QS_BENCH_ROUNDS=$rounds bash "$bench_here/bench/relay_bench.sh"
