#!/usr/bin/env bash
# Installs the Debian packages the show needs to build, test and play, when
# missing. The base set always; then, for each argument, either a named set
# below (a stage's packages, listed once here) or a package name.
#   install_deps.sh                    the build, the tests, playing
#   install_deps.sh web browser        and the page's build and its browser
#   install_deps.sh sox                and one more package
set -euo pipefail
packages=(build-essential cmake pkg-config clang libclang-rt-14-dev
  libsdl2-dev libpulse-dev libmpg123-dev libopenmpt-dev libmp3lame-dev libpng-dev zlib1g-dev
  libfreetype-dev fonts-dejavu-core libgl-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0 libstb-dev
  libgtest-dev googletest ffmpeg sox valgrind dpkg-dev python3-numpy python3-pil)
for arg in "$@"; do
  case "$arg" in
    # The page: emscripten builds it, python3 serves it.
    web) packages+=(emscripten python3) ;;
    # The page's tests in headless Chromium.
    browser) packages+=(chromium) ;;
    # A windowed program on a screen and a sound server of its own (the sync plays).
    screen) packages+=(xvfb xauth pulseaudio pulseaudio-utils x11-utils) ;;
    # The Windows programs' cross-build.
    windows-build) packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev zip ccache) ;;
    # The Windows programs run under Wine, with what their checks read and drive.
    windows-run) packages+=(wine wine64 xvfb xauth pulseaudio pulseaudio-utils imagemagick xdotool sox ffmpeg
      x11-utils libgl1 libglx-mesa0 libgl1-mesa-dri libx11-6 libxext6 libxrender1 libxrandr2 libxi6 libxcursor1
      libxcomposite1 libxinerama1 libxxf86vm1 libxfixes3 libfreetype6 libpulse0
      gstreamer1.0-plugins-base gstreamer1.0-plugins-good) ;;
    *) packages+=("$arg") ;;
  esac
done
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
