#!/usr/bin/env bash
# The server under load, before and after a change, side by side: wrk with 10
# and 100 connections on a 1 KB file and on /list of a 1 000-file folder (the
# folder browser's page, which shows the skin's background picture through
# VLC). Each run starts a fresh server and prints requests/s, 503 answers, the
# server's peak threads and peak RSS, the VLC processes running at the end of
# the run and those still running once the server has quit.
#
#   bench/load_bench.sh <before ref> [<after ref>]    (after: this checkout)
#   QS_BENCH_SECONDS=20 QS_BENCH_CONNECTIONS="10 100" bench/load_bench.sh main~5
#
# Goal: one VLC, threads bounded by the connection limit plus a constant, RSS
# flat, no VLC left after /quit. A ref is built (Release) from `git archive`
# in a folder under /tmp; this checkout in the benchmarks' build folder,
# outside the source tree (bench/lib.sh). Only 2xx answers count in 2xx/s.
# VLC is the real one (/usr/bin/vlc, or QS_BENCH_VLC), streaming to a UDP port
# nobody reads. As root the servers run as the unprivileged user quillstream
# (VLC refuses root; the refs are read with git, so the builds run as the
# caller). Everything runs on free ports; VLC processes a run leaves are
# ended by their process id at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
before_ref=${1:?usage: bench/load_bench.sh <before ref> [<after ref>]}
after_ref=${2:-}
seconds=${QS_BENCH_SECONDS:-10}
connection_counts=${QS_BENCH_CONNECTIONS:-"10 100"}
vlc=${QS_BENCH_VLC:-/usr/bin/vlc}

bench_require wrk curl git python3
[ -x "$vlc" ] || { echo "no VLC at $vlc" >&2; exit 1; }

bench_scratch scratch qs-load-bench
server_pid=
sampler_pid=
left_vlc=()
finish() {
  set +e
  [ -n "$sampler_pid" ] && kill "$sampler_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill -9 "$server_pid" 2>/dev/null
  for pid in "${left_vlc[@]}"; do kill -9 "$pid" 2>/dev/null; done
  bench_cleanup
}
trap finish EXIT

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  ensure_service_user
  as_user=(runuser -u "$QS_USER" --)
fi

# build <name> <ref or "">: a staged program folder at $scratch/<name>.stage.
build() {
  local name=$1 ref=$2 src build
  if [ -z "$ref" ]; then
    src=$root
    build=$(bench_build_folder)
  else
    src=$scratch/$name.src
    build=$scratch/$name.build
    mkdir -p "$src"
    git -C "$root" archive "$ref" | tar -xf - -C "$src"
  fi
  echo "== building $name (${ref:-this checkout})" >&2
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQS_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target Quillstream qs_folderview >/dev/null
  cp -r "$build/stage" "$scratch/$name.stage"
}
build before "$before_ref"
build after "$after_ref"

# The folder /list shows, and the 1 KB file.
mkdir -p "$scratch/media"
for i in $(seq -w 1 1000); do : >"$scratch/media/film $i.avi"; done
head -c 1024 /dev/zero | tr '\0' 'x' >"$scratch/bench1k.html"
chmod -R a+rX "$scratch"

# VLC processes whose parent is the given process.
vlc_children() {
  local parent=$1 stat pid
  for stat in /proc/[0-9]*/stat; do
    pid=${stat#/proc/}
    pid=${pid%/stat}
    # "pid (command) state ppid ...": the fields after the last ')'.
    { read -r line <"$stat"; } 2>/dev/null || continue
    local rest=${line##*) }
    local comm=${line#*(}
    comm=${comm%)*}
    set -- $rest
    [ "$2" = "$parent" ] && [ "$1" != Z ] && [[ $comm == vlc* ]] && echo "$pid"
  done
  return 0
}
running() { [ -r "/proc/$1/stat" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }

# run <program> <target name> <connections>: one line of the table.
run() {
  local name=$1 target=$2 connections=$3
  local folder=$scratch/run
  rm -rf "$folder"
  cp -r "$scratch/$name.stage" "$folder"
  mkdir -p "$folder/skins"
  cp "$scratch/bench1k.html" "$folder/skins/"
  local udp
  udp=$(bench_free_port)
  cat >"$folder/Quillstream.xml" <<XML
<Quillstream><Appearance><Background>1</Background></Appearance>
<VLC><Path>$vlc</Path><Visible>0</Visible><Options>--quiet --no-video-title-show --aout dummy --sout-standard-access=udp --sout-standard-mux=ts --sout-standard-dst=127.0.0.1:$udp</Options></VLC></Quillstream>
XML
  [ ${#as_user[@]} -gt 0 ] && chown -R "$QS_USER:" "$folder"
  local port vlc_http
  port=$(bench_free_port)
  vlc_http=$(bench_free_port)
  (cd "$folder" && exec "${as_user[@]}" env QS_HTTP_PORT="$port" QS_VLC_HTTP_PORT="$vlc_http" \
    "$folder/Quillstream" >/dev/null 2>&1) &
  local launcher=$!
  bench_wait_for "http://127.0.0.1:$port/skins/bench1k.html" || true
  server_pid=$(pgrep -n -f "^$folder/Quillstream\$" || true)
  [ -n "$server_pid" ] || { echo "the $name server did not start" >&2; exit 1; }

  # Peak threads, and every VLC seen, sampled every 100 ms.
  : >"$scratch/threads"
  : >"$scratch/vlc"
  (
    while kill -0 "$server_pid" 2>/dev/null; do
      awk '/^Threads:/ {print $2}' "/proc/$server_pid/status" >>"$scratch/threads" 2>/dev/null || true
      vlc_children "$server_pid" >>"$scratch/vlc"
      sleep 0.1
    done
  ) &
  sampler_pid=$!

  local url
  if [ "$target" = 1KB ]; then url="http://127.0.0.1:$port/skins/bench1k.html"
  else url="http://127.0.0.1:$port/list?path=$scratch/media/"; fi
  local rate
  read -r rate _ <<<"$(bench_wrk "$url" "$connections" "$seconds")"
  sleep 1  # pages still being answered
  local rss at_end
  rss=$(awk '/^VmHWM:/ {printf "%.0f", $2 / 1024}' "/proc/$server_pid/status")
  at_end=$(vlc_children "$server_pid" | wc -l)
  mapfile -t seen < <(sort -u "$scratch/vlc")

  curl -s -o /dev/null -m 5 "http://127.0.0.1:$port/quit" || true
  for _ in $(seq 300); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$server_pid" 2>/dev/null || true
  wait "$launcher" 2>/dev/null || true
  kill "$sampler_pid" 2>/dev/null || true
  wait "$sampler_pid" 2>/dev/null || true
  sampler_pid=
  server_pid=
  local after_quit=0 pid
  for pid in "${seen[@]}"; do
    if running "$pid"; then
      after_quit=$((after_quit + 1))
      left_vlc+=("$pid")
    fi
  done
  local overloaded threads
  overloaded=$(cat "$folder"/Quillstream.log* 2>/dev/null | grep -c "code 503" || true)
  threads=$(sort -n "$scratch/threads" | tail -1)
  printf '%-8s %-6s %6s %10s %8s %8s %10s %8s %10s\n' "$name" "$target" "$connections" "$rate" \
    "$overloaded" "${threads:-?}" "$rss" "$at_end" "$after_quit"
  # Leave no VLC running into the next run.
  for pid in "${left_vlc[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
}

printf '%-8s %-6s %6s %10s %8s %8s %10s %8s %10s\n' program target conns "2xx/s" 503s threads "RSS MB" "VLC end" "VLC quit"
for target in 1KB list; do
  for c in $connection_counts; do
    run before "$target" "$c"
    run after "$target" "$c"
  done
done
