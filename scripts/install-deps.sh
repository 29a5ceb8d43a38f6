#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running the program need,
# and those of each extra named:
#   bash scripts/install-deps.sh [test] [fuzz] [bench]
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
  # running as an unprivileged user
  util-linux passwd
)
for extra in "$@"; do
  case $extra in
    # the tests, and the media, discs, displays and browser they make or drive;
    # a strict XML parser (xmllint) that reads our files as other programs do
    test) PACKAGES+=(libgtest-dev libgmock-dev ffmpeg dvdauthor genisoimage xvfb trayer libxtst-dev chromium
                     libxml2-utils) ;;
    # libFuzzer (scripts/fuzz.sh)
    fuzz) PACKAGES+=(clang libclang-rt-14-dev) ;;
    # the references and load tools of the benchmarks (bench/)
    bench) PACKAGES+=(nginx-light wrk curl python3) ;;
    *) echo "unknown extra: $extra (test, fuzz or bench)" >&2; exit 2 ;;
  esac
done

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
