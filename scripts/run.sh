#!/usr/bin/env bash
# Installs what is missing, builds, and starts the server on port 8080.
# As root it installs the program folder in /opt/quillstream and runs it as
# the unprivileged user "quillstream" (VLC refuses to run as root).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/lib.sh"

bash "$here/scripts/install-deps.sh"
stage="$here/build/release/stage"
# Only this build's plug-ins may be loaded: a library an older build left
# (a plug-in since renamed or removed) would run against a newer core. The
# build links them again in a few seconds.
remove_plugin_libraries "$stage"
configure_and_build "$here" "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DQS_BUILD_TESTS=OFF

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
