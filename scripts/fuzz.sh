#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (under AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs one of them on its seed corpus:
#   bash scripts/fuzz.sh request_parser|template_engine|outside_html [seconds, default 60]
# New inputs go to build/fuzz/corpus/<target>; a crashing input is written to
# the current folder, and belongs in tests/fuzz/corpus/<target> with its fix.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/lib.sh"
target=${1:?request_parser, template_engine or outside_html}
seconds=${2:-60}

bash "$here/scripts/install-deps.sh" fuzz
build="$here/build/fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQS_FUZZ=ON \
  -DQS_SANITIZE=ON -DQS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${target}_fuzz"
mkdir -p "$build/corpus/$target"
"$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 "$build/corpus/$target" \
  "$here/tests/fuzz/corpus/$target"
