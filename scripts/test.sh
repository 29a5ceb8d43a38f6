#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in a plain
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
# As root, the sources are copied to a folder other users can read and
# everything runs as the unprivileged user "quillstream": tests start a real
# VLC, which refuses root and must read the media and playlists they make.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/lib.sh"

if [ "$(id -u)" -eq 0 ]; then
  bash "$here/scripts/install-deps.sh" test
  ensure_service_user
  work=$(copy_tree_for_service_user "$here" test)
  exec runuser -u "$QS_USER" -- env QS_BUILD_ROOT="$work" bash "$work/src/scripts/test.sh" "$@"
fi

bash "$here/scripts/install-deps.sh" test
build_root=${QS_BUILD_ROOT:-$here/build}
export GTEST_COLOR=no
# A program that a test starts records power actions here instead of acting.
export QS_POWER_RECORD="$build_root/power_actions.txt"
status=0
for variant in plain sanitize; do
  build="$build_root/test-$variant"
  options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ "$variant" = sanitize ] && options+=(-DQS_SANITIZE=ON)
  echo "== building ($variant)"
  configure_and_build "$here" "$build" "${options[@]}"
  echo "== testing ($variant)"
  (cd "$build" && ASAN_OPTIONS=detect_leaks=0 ctest -j "$(nproc)" --output-on-failure --timeout 600) || status=1
done
exit $status
