#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in a plain
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer; then
# the threaded parts' tests under ThreadSanitizer (scripts/tsan.sh).
# As root, the sources are copied to a folder other users can read and
# everything runs as the unprivileged user "quillstream": tests start a real
# VLC, which refuses root and must read the media and playlists they make.
# That folder is the run's own (/tmp/quillstream-run-test-XXXXXX, removed at
# the end), or QS_TEST_BUILD, kept for the next run. As another user the
# builds go to build/ in the checkout. Either way what the tests stage goes
# to the run's folder, removed at the end (by the next run when this one was
# killed).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/lib.sh"

# The tests that only root can run (they give files to another user),
# which the service user's run skips: as root, from that run's plain build.
run_root_only_tests() {
  local binary=$1/test-plain/tests/platform_tests scratch status=0
  scratch=$(mktemp -d)
  echo "== testing as root"
  (cd "$scratch" && GTEST_COLOR=no "$binary" \
    --gtest_filter='TempDir.FolderOfAnotherUserIsNeverUsed') ||
    status=1
  rm -rf "$scratch"
  return $status
}
if [ "$(id -u)" -eq 0 ]; then
  status=0
  as_service_user_in_run "$here" test scripts/test.sh "$@" || status=$?
  # Killed by a signal: stop there, with its status.
  [ "$status" -gt 128 ] && exit "$status"
  run_root_only_tests "$build_folder" || status=1
  exit $status
fi

bash "$here/scripts/install-deps.sh" test
use_run_tmp test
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
  result=0
  (cd "$build" && ASAN_OPTIONS=detect_leaks=0 ctest -j "$(nproc)" --output-on-failure --timeout 600) || result=$?
  # Killed (Ctrl-C, a CI time-out): stop here rather than start the next
  # variant's browsers, VLCs and servers.
  [ "$result" -gt 128 ] && exit "$result"
  [ "$result" -eq 0 ] || status=1
done
QS_BUILD_ROOT="$build_root" bash "$here/scripts/tsan.sh" || status=1
exit $status
