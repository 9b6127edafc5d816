#!/usr/bin/env bash
# The Windows build's media decoders against Linux's, under Wine:
#  - PNG: WIC (media_dump.exe) against libpng (media_dump) on every kind of
#    file (tests' write_png_kinds) and on every picture of the data pack;
#  - MP3: music.mp3 decoded by Media Foundation against libmpg123, aligned:
#    the offset in frames and the largest sample difference.
# Usage: tools/measure/windows_media_check.sh [NATIVE_BUILD [WINDOWS_BUILD [DATA_DIR]]]
#   (defaults build, build-win, NATIVE_BUILD/data). The native build needs the
#   targets write_png_kinds and media_dump, the Windows build media_dump.exe.
# Runs in the caller's Wine prefix (WINEPREFIX; a fresh one is made when it is
# unset); MP3_LIMIT is the largest sample difference allowed (default 2).
# Exit 0 when everything agrees, 1 when something differs, 2 on a missing part.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=$(realpath "${1:-build}")
windows=$(realpath "${2:-build-win}")
data=$(realpath "${3:-$native/data}")
limit=${MP3_LIMIT:-2}

# Media Foundation under Wine decodes through GStreamer.
bash tools/install_deps.sh gstreamer1.0-plugins-base gstreamer1.0-plugins-good >/dev/null

dump_exe=$(find "$windows" -name media_dump.exe -print -quit)
for part in "$native/tests/write_png_kinds" "$native/tools/measure/media_dump/media_dump" "$dump_exe" "$data/music.mp3"; do
  if [ -z "$part" ] || [ ! -e "$part" ]; then
    echo "windows_media_check: missing ${part:-media_dump.exe in $windows}" >&2
    exit 2
  fi
done

work=$(mktemp -d)
made_prefix=
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=$work/prefix
  made_prefix=1
fi
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
cleanup() {
  if [ -n "$made_prefix" ]; then timeout 30 wineserver -k 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# A Windows program on Unix paths (Wine's Z: drive); its \r\n lines as \n.
win() { (cd "$work" && timeout 300 wine "$dump_exe" "$@" 2>/dev/null | tr -d '\r'); }
zpath() { for p in "$@"; do printf 'Z:%s\n' "$p"; done; }

status=0
mkdir -p "$work/kinds"
"$native/tests/write_png_kinds" "$work/kinds" >/dev/null
mapfile -t kinds < <(find "$work/kinds" -name '*.png' | sort)
mapfile -t pack < <(find "$data" -maxdepth 1 -iname '*.png' | sort)
"$native/tools/measure/media_dump/media_dump" png "${kinds[@]}" "${pack[@]}" >"$work/png_linux.txt" 2>/dev/null
mapfile -t zfiles < <(zpath "${kinds[@]}" "${pack[@]}")
win png "${zfiles[@]}" >"$work/png_windows.txt"
if diff "$work/png_linux.txt" "$work/png_windows.txt" >"$work/png.diff"; then
  echo "PNG: WIC = libpng on ${#kinds[@]} kinds of file and ${#pack[@]} pictures of the pack" \
    "($(grep -c ' decoded' "$work/png_linux.txt") decoded, $(grep -c ' refused' "$work/png_linux.txt") refused by both)"
else
  echo "PNG: WIC and libpng differ (< libpng, > WIC):"
  cat "$work/png.diff"
  status=1
fi

"$native/tools/measure/media_dump/media_dump" pcm "$data" "$work/linux.raw" >/dev/null
start=$(date +%s%N)
if ! win pcm "Z:$data" "Z:$work/windows.raw" >"$work/pcm_windows.txt" || [ ! -s "$work/windows.raw" ]; then
  echo "MP3: the Windows decode failed: $(cat "$work/pcm_windows.txt")"
  exit 1
fi
echo "MP3: Media Foundation under Wine: $(cat "$work/pcm_windows.txt") (run took $(( ($(date +%s%N) - start) / 1000000 )) ms)"
if "$native/tools/measure/media_dump/media_dump" compare-pcm "$work/linux.raw" "$work/windows.raw" "$limit" >"$work/compare.txt"; then
  echo "MP3: against libmpg123: $(cat "$work/compare.txt")"
else
  echo "MP3: against libmpg123, outside offset 0 and difference $limit: $(cat "$work/compare.txt")"
  status=1
fi
exit $status
