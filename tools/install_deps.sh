#!/usr/bin/env bash
# Installs the Debian packages the show needs to build, test and play, when
# missing; packages named as arguments (the web build's, the browser tests')
# are installed the same way.
set -euo pipefail
packages=(build-essential cmake pkg-config clang libclang-rt-14-dev
  libsdl2-dev libpulse-dev libmpg123-dev libopenmpt-dev libmp3lame-dev libpng-dev zlib1g-dev
  libfreetype-dev fonts-dejavu-core libgl-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0 libstb-dev
  libgtest-dev googletest ffmpeg sox valgrind dpkg-dev python3-numpy python3-pil "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
