#!/usr/bin/env bash
# The show in a web browser. Installs what is missing (Debian packages),
# builds the desktop data pack when it is not there yet, builds the page into
# build-web/ (index.html, show.js, show.wasm and show.data, the data pack) and
# serves it on 127.0.0.1, printing the URL. --no-serve only builds.
# SHOW_BUILD_DIR names the desktop build folder (default build), WEB_PORT the
# port (default 8080).
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
case "${1:-}" in
  "") ;;
  --no-serve) serve=0 ;;
  *) echo "usage: $0 [--no-serve]" >&2; exit 2 ;;
esac
bash tools/install_deps.sh web
# Debian's emscripten finds its node modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=$(nproc)
build=${SHOW_BUILD_DIR:-build}
web=build-web

# The data pack comes from the native build's generators.
bash tools/lib/data_pack.sh "$build"

emcmake cmake -S . -B "$web" -DCMAKE_BUILD_TYPE=Release -DSHOW_DATA_DIR="$PWD/$build/data" >/dev/null
cmake --build "$web" -j "$jobs"
for f in show.js show.wasm show.data; do
  printf '%-10s %9d bytes\n' "$f" "$(stat -c %s "$web/$f")"
done
code=$(( $(stat -c %s "$web/show.js") + $(stat -c %s "$web/show.wasm") ))
echo "page code (js + wasm): $code bytes"

if [ "$serve" -eq 1 ]; then
  port=${WEB_PORT:-8080}
  echo "Serving the show at http://127.0.0.1:$port/index.html (Ctrl-C stops)"
  echo "  options: ?seed=N&start=SECONDS; rehearsal: ?rehearse=1; a still: ?at=T&seed=N; frames per second: ?bench=1"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$web"
fi
