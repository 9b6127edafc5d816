#!/usr/bin/env bash
# The show as Windows programs: installs what is missing (Debian packages),
# builds the native data pack when it is not there yet, cross-builds with
# MinGW-w64 into build-win/ (cmake/mingw-w64-x86_64.cmake) and writes
# build-win/tramvel-windows.zip: one folder with show_console.exe,
# show_fullscreen.exe, show_windowed.exe, show_capture.exe and data\.
# --tests also builds the engine's tests for Windows (build-win/tests/).
# SHOW_BUILD_DIR names the native build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
tests=OFF
case "${1:-}" in
  "") ;;
  --tests) tests=ON ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
bash tools/install_deps.sh windows-build
jobs=$(nproc)
build=${SHOW_BUILD_DIR:-build}
win=build-win
# The compiler cache in the build folder, unless one is named: a run neither
# reads nor fills the user's, and a clean build-win starts as cold as a fresh
# machine, while an incremental one stays quick.
export CCACHE_DIR=${CCACHE_DIR:-$PWD/$win/ccache}

# The data pack comes from the native build's generators.
bash tools/lib/data_pack.sh "$build"

cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache -DSHOW_WINDOWS_TESTS=$tests >/dev/null
cmake --build "$win" -j "$jobs"
# The tests built for Windows read the data pack from the build folder, as the native ones do.
ln -sfn "$PWD/$build/data" "$win/data"

# The programs must need no MinGW DLL beside them.
programs=(show_console show_fullscreen show_windowed show_capture)
for p in "${programs[@]}"; do
  if x86_64-w64-mingw32-objdump -p "$win/$p.exe" | grep -i "DLL Name" | grep -iE "libstdc|libgcc|libwinpthread|zlib"; then
    echo "$p.exe needs a MinGW DLL" >&2
    exit 1
  fi
done

stage=$win/zip/tramvel-windows
rm -rf "$win/zip" "$win/tramvel-windows.zip"
mkdir -p "$stage"
for p in "${programs[@]}"; do cp "$win/$p.exe" "$stage/"; done
cp -r "$build/data" "$stage/data"
(cd "$win/zip" && zip -qr -X ../tramvel-windows.zip tramvel-windows)
printf '%-28s %9d bytes\n' tramvel-windows.zip "$(stat -c %s "$win/tramvel-windows.zip")"
echo "Under Wine: unzip it, then e.g. wine tramvel-windows/show_windowed.exe (tools/test_windows.sh shows how the tests run it)"
