#!/usr/bin/env bash
# The show's editor with the desktop beside it: builds the page (tools/web.sh
# --no-serve; only what changed) and serves it on 127.0.0.1 with a save that
# writes FILE (default show.script), through tools/lib/edit_server.py. A file not
# there yet is first written with the compiled-in tables. Beside it,
#   build/show_windowed --rehearse --script FILE
# plays the tables and follows every save. SHOW_BUILD_DIR names the desktop
# build folder (default build), WEB_PORT the port (default 8080).
set -euo pipefail
case "${1:-}" in
  -h|--help) echo "usage: $0 [FILE]"; exit 0 ;;
esac
if [ $# -gt 1 ]; then
  echo "usage: $0 [FILE]" >&2
  exit 2
fi
# FILE is named from the caller's folder.
file=$(realpath -m -- "${1:-show.script}")
cd "$(dirname "$0")/.."
build=${SHOW_BUILD_DIR:-build}

bash tools/web.sh --no-serve
if [ ! -e "$file" ]; then
  cmake --build "$build" -j "$(nproc)" --target show_windowed
  "$build/show_windowed" --write-script "$file"
fi
echo "Rehearse beside it: $build/show_windowed --rehearse --script $file"
exec python3 tools/lib/edit_server.py --file "$file" --dir build-web --port "${WEB_PORT:-8080}"
