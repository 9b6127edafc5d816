#!/usr/bin/env bash
# Builds everything and runs every test headless (no display, no sound card needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600)
