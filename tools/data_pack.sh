#!/usr/bin/env bash
# Builds the data pack with the native build's generators when it is not
# there yet (for the web and Windows builds, which bundle it).
# Usage: bash tools/data_pack.sh BUILD_DIR
set -euo pipefail
build=$1
if [ ! -f "$build/data/music.mp3" ] || [ ! -f "$build/data/scene.3DS" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build" -j "$(nproc)" --target music_data pictures_data scene_data
fi
