#!/usr/bin/env bash
# Installs every Debian 12 package the build, the program and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake pkg-config
  # libraries
  libtinyxml-dev libcurl4-openssl-dev libsqlite3-dev
  libavformat-dev libavcodec-dev libavutil-dev
  libdvdread-dev libcdio-dev libx11-dev libxext-dev
  qt6-base-dev
  # the player the server drives
  vlc-bin vlc-plugin-base
  # tests
  libgtest-dev libgmock-dev ffmpeg dvdauthor genisoimage xvfb trayer libxtst-dev chromium
  # fuzzing (scripts/fuzz.sh; the normal build needs neither)
  clang libclang-rt-14-dev
  # benchmarks
  nginx-light wrk
  # running as an unprivileged user
  util-linux passwd
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
