#!/usr/bin/env bash
# Builds the server's and the plug-in host's tests under ThreadSanitizer and
# runs them: the request cycle on many connections, the plug-in table, and
# plug-ins reloaded while requests are served. A data race fails the run.
# As root it runs as the unprivileged user "quillstream", in a folder of
# its run, like test.sh.
#
#   bash scripts/tsan.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/lib.sh"

if [ "$(id -u)" -eq 0 ]; then
  status=0
  as_service_user_in_run "$here" tsan scripts/tsan.sh "$@" || status=$?
  exit $status
fi

use_run_tmp tsan
build=${QS_BUILD_ROOT:-$here/build}/tsan
tests=(server_tests plugin_host_tests)
echo "== building under ThreadSanitizer"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQS_TSAN=ON >/dev/null
cmake --build "$build" -j "${QS_JOBS:-$(nproc)}" --target "${tests[@]}"
echo "== testing under ThreadSanitizer"
export GTEST_COLOR=no
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
status=0
for test in "${tests[@]}"; do
  result=0
  "$build/tests/$test" --gtest_brief=1 || result=$?
  # Killed (Ctrl-C, a CI time-out): stop here, with its status.
  [ "$result" -gt 128 ] && exit "$result"
  [ "$result" -eq 0 ] || status=1
done
exit $status
