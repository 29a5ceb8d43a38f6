# Shared by the run and test scripts.
QS_USER=quillstream

# The unprivileged account the server, VLC and the tests run as (VLC refuses root).
ensure_service_user() {
  if ! id -u "$QS_USER" >/dev/null 2>&1; then
    useradd --system --create-home --home-dir "/var/lib/$QS_USER" --shell /usr/sbin/nologin "$QS_USER"
  fi
  # Optical drives belong to group cdrom: the server and VLC read audio CDs
  # and DVDs through them.
  if getent group cdrom >/dev/null && ! id -nG "$QS_USER" | tr ' ' '\n' | grep -qx cdrom; then
    usermod -a -G cdrom "$QS_USER"
  fi
}

# configure_and_build <source dir> <build dir> [cmake options...]; as the
# user QS_BUILD_USER names, when set.
configure_and_build() {
  local src=$1 build=$2
  shift 2
  as_user "${QS_BUILD_USER:-}" cmake -S "$src" -B "$build" "$@" >/dev/null
  as_user "${QS_BUILD_USER:-}" cmake --build "$build" -j "$(nproc)"
}

# remove_plugin_libraries <program folder> [user]: the plug-in libraries
# only, removed as that user when one is named; the data beside them stays.
remove_plugin_libraries() {
  [ -d "$1/plugins" ] && ${2:+runuser -u "$2" --} find "$1/plugins" -name '*.so' -type f -delete
  return 0
}

# port_in_use <port>: whether a socket of this machine listens on that TCP
# port, over IPv4 or IPv6 (read from /proc/net: no tool needed).
port_in_use() {
  local hex
  hex=$(printf '%04X' "$1" 2>/dev/null) || return 1
  awk -v port=":$hex" '$4 == "0A" && substr($2, length($2) - 4) == port { found = 1 } END { exit !found }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# checkout_owner <checkout>: run as root, the account that owns a checkout
# not root's own, so that what is written there stays theirs; nothing
# otherwise.
checkout_owner() {
  local owner
  [ "$(id -u)" -eq 0 ] || return 0
  owner=$(stat -c %U "$1") || return 0
  [ "$owner" != root ] && [ "$owner" != UNKNOWN ] && echo "$owner"
  return 0
}

# as_user <user> <command> [arguments]: the command run as that user (with
# their home), or as the caller when the user is "".
as_user() {
  local user=$1
  shift
  if [ -z "$user" ]; then
    "$@"
  else
    runuser -u "$user" -- env HOME="$(getent passwd "$user" | cut -d: -f6)" "$@"
  fi
}

# The person whose session started this run through sudo: $SUDO_USER when it
# names an account other than root; nothing otherwise.
sudo_person() {
  local person=${SUDO_USER:-} uid
  [ -n "$person" ] || return 0
  uid=$(id -u "$person" 2>/dev/null) || return 0
  [ "$uid" -ne 0 ] && echo "$person"
  return 0
}

# service_work_folder <tree> <kind>: a work folder for that checkout's copy
# for $QS_USER that later runs of the same checkout reuse (the benchmarks').
service_work_folder() {
  echo "/tmp/quillstream-$2-$(printf %s "$1" | cksum | cut -d' ' -f1)"
}

# copy_tree_for_service_user <tree> <work folder>: a fresh copy of the
# sources (no build folders, no .git) in <work folder>/src, the whole folder
# owned by $QS_USER; build folders beside src stay.
copy_tree_for_service_user() {
  local tree=$1 work=$2
  mkdir -p "$work/src"
  find "$work/src" -mindepth 1 -delete
  (cd "$tree" && tar -cf - --exclude=./build --exclude=./.git .) | tar -xf - -C "$work/src"
  chown -R "$QS_USER:" "$work"
  chmod 755 "$work"
}

# The folder of one run of the test command (and of tsan.sh run alone):
# /tmp/quillstream-run-<kind>-XXXXXX, its own whatever the checkout, so that
# runs from several checkouts at once never share a build or a staged
# folder. It holds the run's temporary folder (tmp/, the tests' TMPDIR: the
# folders and program copies they stage) and, as root, the copy of the
# sources and the builds. start_run_folder <kind> makes it, sets run_folder
# and removes it when the script exits; the run and its children hold a lock
# on it (descriptor run_lock) while they live. First it removes the folders
# of runs that ended without removing theirs (killed): a minute old or more,
# their lock free.
run_folder=
start_run_folder() {
  local stale
  for stale in /tmp/quillstream-run-*; do
    [ -d "$stale" ] && [ -n "$(find "$stale" -maxdepth 0 -mmin +1)" ] || continue
    if flock -n "$stale/.lock" true 2>/dev/null; then rm -rf "$stale" 2>/dev/null || true; fi
  done
  run_folder=$(mktemp -d "/tmp/quillstream-run-$1-XXXXXX")
  chmod 755 "$run_folder"
  exec {run_lock}>"$run_folder/.lock"
  flock "$run_lock"
  mkdir "$run_folder/tmp"
  trap 'rm -rf "$run_folder"' EXIT
  # Interrupted, the script still exits through the trap.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}

# use_run_tmp <kind>: the tests' temporary folder is the run's: the run
# folder the caller (test.sh as root) gave in QS_RUN_FOLDER, else one of
# this script's own (start_run_folder). So are their home, whose XDG
# folders follow it (a test that moves HOME moves them too), and their
# runtime folder: the user's own settings (VLC's preferences, which the
# program hands its VLC) never reach a test, and runs side by side never
# write each other's (VLC's media library, Qt's dialog state).
use_run_tmp() {
  if [ -z "${QS_RUN_FOLDER:-}" ]; then
    start_run_folder "$1"
    QS_RUN_FOLDER=$run_folder
  fi
  export QS_RUN_FOLDER TMPDIR=$QS_RUN_FOLDER/tmp
  export HOME=$QS_RUN_FOLDER/home XDG_RUNTIME_DIR=$QS_RUN_FOLDER/runtime
  unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
  mkdir -p "$HOME"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
}

# as_service_user_in_run <tree> <kind> <script in the tree> [arguments]: as
# root, installs what the tests need, makes the run folder
# (start_run_folder), copies the tree for $QS_USER into the build folder
# (QS_TEST_BUILD when the person names one, kept for the next run; else the
# run folder) and runs the script of the copy as that user there. Sets
# build_folder; returns the script's status.
build_folder=
as_service_user_in_run() {
  local tree=$1 kind=$2 script=$3
  shift 3
  bash "$tree/scripts/install-deps.sh" test
  ensure_service_user
  start_run_folder "$kind"
  build_folder=${QS_TEST_BUILD:-$run_folder}
  copy_tree_for_service_user "$tree" "$build_folder"
  chown -R "$QS_USER:" "$run_folder"
  echo "== building and testing in $build_folder as $QS_USER"
  runuser -u "$QS_USER" -- env QS_BUILD_ROOT="$build_folder" QS_RUN_FOLDER="$run_folder" \
    bash "$build_folder/src/$script" "$@"
}
