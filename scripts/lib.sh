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

# service_work_folder <tree> <kind>: the work folder of that checkout's
# copy for $QS_USER (copy_tree_for_service_user).
service_work_folder() {
  echo "/tmp/quillstream-$2-$(printf %s "$1" | cksum | cut -d' ' -f1)"
}

# copy_tree_for_service_user <tree> <kind>: a fresh copy of the sources (no
# build folders, no .git) in /tmp/quillstream-<kind>-<checksum of the tree's
# path>/src, owned by $QS_USER; prints that work folder. One work folder per
# checkout, so two checkouts can run at once; build folders beside src
# survive between runs.
copy_tree_for_service_user() {
  local tree=$1 kind=$2 work
  work=$(service_work_folder "$tree" "$kind")
  mkdir -p "$work/src"
  find "$work/src" -mindepth 1 -delete
  (cd "$tree" && tar -cf - --exclude=./build --exclude=./.git .) | tar -xf - -C "$work/src"
  chown -R "$QS_USER:" "$work"
  chmod 755 "$work"
  echo "$work"
}

# rerun_as_service_user <tree> <kind> <script in the tree> [arguments]: as
# root, installs what the tests need, copies the tree for $QS_USER and runs
# the script of the copy as that user, with QS_BUILD_ROOT set to the copy's
# work folder; does nothing for any other user.
rerun_as_service_user() {
  [ "$(id -u)" -eq 0 ] || return 0
  local tree=$1 kind=$2 script=$3 work
  shift 3
  bash "$tree/scripts/install-deps.sh" test
  ensure_service_user
  work=$(copy_tree_for_service_user "$tree" "$kind")
  exec runuser -u "$QS_USER" -- env QS_BUILD_ROOT="$work" bash "$work/src/$script" "$@"
}
