#!/usr/bin/env bash
# Installs what is missing, builds the show and its data pack, and plays it:
# in a window when a display exists, otherwise captured to a video file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what playing needs: the programs and the data pack (the tests and
# benchmarks are the test command's).
cmake --build build -j "$(nproc)" --target show_console show_fullscreen show_windowed show_capture \
  music_data pictures_data scene_data
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/show_windowed "$@"
fi
if [ -x build/show_capture ]; then
  ./build/show_capture --out build/show.mp4 "$@"
  echo "No display here: the show was captured to $(pwd)/build/show.mp4"
else
  echo "No display here, and show_capture is not built." >&2
  exit 1
fi
