#!/usr/bin/env bash
# Sound against picture in real-time runs of the windowed program, measured
# from outside it (tools/measure/av_sync.py): on a screen and a sound server of its
# own (Xvfb, PulseAudio with a null sink), the Linux show_windowed and/or
# show_windowed.exe under Wine (a prefix of its own in build-win/av-sync).
#   bash tools/measure/av_sync.sh [linux] [windows] [ROUNDS]   (default: both, 1 round)
# Needs the native build (SHOW_BUILD_DIR, default build: show_capture,
# show_windowed, media_dump) and, for windows, build-win/ (tools/windows.sh).
# Prints each run's offsets; exits 1 when one is outside +-40 ms.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/${SHOW_BUILD_DIR:-build}
platforms=() rounds=1
for a in "$@"; do
  case $a in
    linux | windows) platforms+=("$a") ;;
    [0-9]*) rounds=$a ;;
    *) echo "usage: bash tools/measure/av_sync.sh [linux] [windows] [ROUNDS]" >&2; exit 2 ;;
  esac
done
[ ${#platforms[@]} -gt 0 ] || platforms=(linux windows)
work=$root/build-win/av-sync
mkdir -p "$work"
source tools/lib/screen_and_sound.sh
start_xvfb DISPLAY "$work"
export DISPLAY
start_pulse "$work"
"$build/tools/measure/media_dump/media_dump" pcm "$build/data" "$work/music.raw" >/dev/null
measure=(python3 "$root/tools/measure/av_sync.py" --capture "$build/show_capture" --data "$build/data" --reference "$work/music.raw"
  --seed 1 --)
status=0
for r in $(seq "$rounds"); do
  for p in "${platforms[@]}"; do
    echo "== $p, round $r"
    if [ "$p" = linux ]; then
      SDL_VIDEODRIVER=x11 "${measure[@]}" timeout 200 "$build/show_windowed" --data "$build/data" --seed 1 || status=1
    else
      export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        timeout 180 wineboot -i >/dev/null 2>&1 || true
        timeout 60 wineserver -w || true
      fi
      wineserver -p 2>/dev/null || true  # persistent across the rounds; already up after the first
      (cd build-win/zip/tramvel-windows && "${measure[@]}" timeout 200 wine show_windowed.exe --seed 1) || status=1
    fi
  done
done
exit $status
