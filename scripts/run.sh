#!/usr/bin/env bash
# Installs what is missing, builds, and starts the server on port 8080.
# Through sudo from a person's session it runs the server as that person, from
# ~/.local/share/quillstream; as plain root it installs the program folder in
# /opt/quillstream and runs it as the unprivileged user "quillstream". VLC,
# which the server starts, never runs as root.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/lib.sh"

# A server already running keeps its program folder and its build: nothing
# is installed, built or copied under it.
port=${QS_HTTP_PORT:-8080}
if port_in_use "$port"; then
  echo "Quillstream already runs on port $port (or another program holds it)" >&2
  exit 2
fi

bash "$here/scripts/install-deps.sh"
# Through sudo (or as root in a person's checkout), the build is made by the
# checkout's owner, so a later run without root can build there again; a
# build folder an older run left to root is handed back first.
builder=$(checkout_owner "$here")
if [ -n "$builder" ] && [ -d "$here/build" ]; then
  chown -hR "$builder:" "$here/build"
fi
stage="$here/build/release/stage"
# Only this build's plug-ins may be loaded: a library an older build left
# (a plug-in since renamed or removed) would run against a newer core. The
# build links them again in a few seconds.
remove_plugin_libraries "$stage" "$builder"
QS_BUILD_USER=$builder configure_and_build "$here" "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DQS_BUILD_TESTS=OFF

if [ "$(id -u)" -eq 0 ] && person=$(sudo_person) && [ -n "$person" ]; then
  # Started through sudo from a person's session: the server (and VLC) run
  # as that person, with their folders, their display and their tray, from a
  # program folder of theirs. What is written there, they write.
  home=$(getent passwd "$person" | cut -d: -f6)
  uid=$(id -u "$person")
  target="$home/.local/share/quillstream"
  runuser -u "$person" -- mkdir -p "$target"
  remove_plugin_libraries "$target" "$person"
  (cd "$stage" && tar -cf - --exclude=./Quillstream.xml .) | runuser -u "$person" -- tar -xf - -C "$target"
  if ! runuser -u "$person" -- test -e "$target/Quillstream.xml"; then
    # It will hold VLC's password: the person's eyes only.
    runuser -u "$person" -- install -m 600 /dev/null "$target/Quillstream.xml"
    runuser -u "$person" -- tee "$target/Quillstream.xml" < "$stage/Quillstream.xml" > /dev/null
  fi
  # The session's bus, where the tray lives; sudo keeps the display.
  session=()
  if [ -S "/run/user/$uid/bus" ]; then
    session=(XDG_RUNTIME_DIR="/run/user/$uid" DBUS_SESSION_BUS_ADDRESS="unix:path=/run/user/$uid/bus")
  fi
  cd "$target"
  exec runuser -u "$person" -- env "${session[@]}" "$target/Quillstream" "$@"
fi
if [ "$(id -u)" -eq 0 ]; then
  ensure_service_user
  target=/opt/quillstream
  mkdir -p "$target"
  remove_plugin_libraries "$target"
  # Settings, favourites and bookmarks the user already has are kept, and so
  # is what plug-ins keep in their folders (the weather region).
  (cd "$stage" && tar -cf - --exclude=./Quillstream.xml .) | tar -xf - -C "$target"
  [ -e "$target/Quillstream.xml" ] || cp "$stage/Quillstream.xml" "$target/" 2>/dev/null || true
  chown -R "$QS_USER:" "$target"
  cd "$target"
  exec runuser -u "$QS_USER" -- "$target/Quillstream" "$@"
fi
cd "$stage"
exec "$stage/Quillstream" "$@"
