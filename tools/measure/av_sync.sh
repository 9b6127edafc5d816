#!/usr/bin/env bash
# Sound against picture in real-time runs of the show, measured from outside
# it (tools/measure/av_sync.py): on a screen and a sound server of its own (Xvfb,
# PulseAudio with a null sink), the Linux show_windowed, show_windowed.exe
# under Wine (a prefix of its own in build-win/av-sync) and/or the page in
# Chromium, fullscreen on the same screen (tools/measure/av_sync_web.py);
# web-delay: the page's sound and picture, each against the page's own clock
# (tools/measure/page_delay.py), in the same setting.
#   bash tools/measure/av_sync.sh [--limit MS] [linux] [windows] [web] [web-delay] [ROUNDS]
#   (default: linux and windows, 1 round, limit 40 ms)
# Needs the native build (SHOW_BUILD_DIR, default build: show_capture,
# show_windowed, media_dump), for windows build-win/ (tools/windows.sh), for
# web build-web/ (tools/web.sh --no-serve; SHOW_WEB_DIR another, SHOW_WEB_SIZE=WxH
# its canvas drawn at that size). The Linux program picks its sound
# device as a user's would (SDL_AUDIODRIVER is not passed on).
# Prints each run's offsets; exits 1 when one is outside the limit.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/${SHOW_BUILD_DIR:-build}
platforms=() rounds=1 limit=40
usage="usage: bash tools/measure/av_sync.sh [--limit MS] [linux] [windows] [web] [web-delay] [ROUNDS]"
while [ $# -gt 0 ]; do
  case $1 in
    linux | windows | web | web-delay) platforms+=("$1") ;;
    --limit) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; limit=$2; shift ;;
    [0-9]*) rounds=$1 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
[ ${#platforms[@]} -gt 0 ] || platforms=(linux windows)
work=$root/build-win/av-sync
mkdir -p "$work"
source tools/lib/screen_and_sound.sh
start_xvfb DISPLAY "$work"
export DISPLAY
start_pulse "$work"
"$build/tools/measure/media_dump/media_dump" pcm "$build/data" "$work/music.raw" >/dev/null
# show_capture's reference traces are kept beside it for the next measurement
# (another platform, another round, the Windows stage of tools/test.sh).
measure=(python3 "$root/tools/measure/av_sync.py" --capture "$build/show_capture" --data "$build/data" --reference "$work/music.raw"
  --seed 1 --limit "$limit" --trace-cache "$build/av_sync_traces.json")
status=0
for r in $(seq "$rounds"); do
  for p in "${platforms[@]}"; do
    echo "== $p, round $r"
    if [ "$p" = linux ]; then
      env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=x11 "${measure[@]}" -- timeout 200 "$build/show_windowed" \
        --data "$build/data" --seed 1 || status=1
    elif [ "$p" = web-delay ]; then
      python3 "$root/tools/measure/page_delay.py" --web-dir "$root/${SHOW_WEB_DIR:-build-web}" \
        --reference "$work/music.raw" || status=1
    elif [ "$p" = web ]; then
      # The page in an 800x600 kiosk window; loading and warming up take a while.
      "${measure[@]}" --window-size 800x600 --load-time 90 -- python3 "$root/tools/measure/av_sync_web.py" \
        --web-dir "$root/${SHOW_WEB_DIR:-build-web}" --seed 1 ${SHOW_WEB_SIZE:+--size "$SHOW_WEB_SIZE"} || status=1
    else
      export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        timeout 180 wineboot -i >/dev/null 2>&1 || true
        timeout 60 wineserver -w || true
      fi
      wineserver -p 2>/dev/null || true  # persistent across the rounds; already up after the first
      (cd build-win/zip/tramvel-windows && "${measure[@]}" -- timeout 200 wine show_windowed.exe --seed 1) || status=1
    fi
  done
done
exit $status
