#!/usr/bin/env bash
# The whole-show frame bench on Linux and under Wine, run alternately on this
# machine (ROUNDS rounds of one Linux run and one Wine run, default 3), and a
# table of each effect window's median frame time over the rounds: Linux,
# Wine and their ratio. Needs the native build (SHOW_BUILD_DIR, default
# build) and build-win/ (tools/windows.sh); starts its own Xvfb and a Wine
# prefix in build-win/wine-bench. Arguments go to both benches (e.g. --fps 15).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${SHOW_BUILD_DIR:-build}
rounds=${ROUNDS:-3}
work=$PWD/build-win/wine-bench
mkdir -p "$work"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  timeout 20 wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
[ -f "$WINEPREFIX/system.reg" ] || { timeout 180 wineboot -i >/dev/null 2>&1 || true; timeout 60 wineserver -w || true; }
[ -f "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix could be made" >&2; exit 1; }
wineserver -p
for r in $(seq "$rounds"); do
  SDL_VIDEODRIVER=offscreen "$build/bench/bench_show_frames" --data "$build/data" "$@" >"$work/linux_$r.txt"
  timeout 900 wine build-win/bench/bench_show_frames.exe --data "Z:$PWD/$build/data" "$@" 2>/dev/null |
    tr -d '\r' >"$work/wine_$r.txt"
  echo "round $r done"
done
# Each window's median frame time: the median over the rounds of each
# platform (one slow or lucky round moves it little), and the best round.
printf "%-9s %-11s %10s %10s %11s   %s\n" effect "window (s)" "Linux ms" "Wine ms" Wine/Linux "(best rounds: Linux, Wine, ratio)"
awk '
  FNR == 1 { platform = (FILENAME ~ /linux_/) ? "linux" : "wine" }
  /^efekt_/ { key = $1; span[key] = $2; n = ++count[platform, key]; ms[platform, key, n] = $4 + 0; keys[key] = 1 }
  function median(p, k,   n, i, j, t, v) {
    n = count[p, k]
    for (i = 1; i <= n; i++) v[i] = ms[p, k, i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function best(p, k,   i, b) {
    b = ms[p, k, 1]
    for (i = 2; i <= count[p, k]; i++) if (ms[p, k, i] < b) b = ms[p, k, i]
    return b
  }
  END {
    for (k in keys) { l = median("linux", k); w = median("wine", k); bl = best("linux", k); bw = best("wine", k)
      printf "%-9s %-11s %10.2f %10.2f %11.3f   %.2f %.2f %.3f\n", k, span[k], l, w, (l > 0 ? w / l : 0), bl, bw, (bl > 0 ? bw / bl : 0) }
  }' "$work"/linux_*.txt "$work"/wine_*.txt | sort
