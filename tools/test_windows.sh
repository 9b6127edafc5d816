#!/usr/bin/env bash
# The Windows programs under Wine, beside the Linux ones: builds the zip
# (tools/windows.sh --tests) and, with an Xvfb screen, a PulseAudio server
# and a fresh Wine prefix of its own (all under build-win/wine-stage),
#  - stills of show_capture.exe in every effect's window against the Linux
#    show_capture at the same time, start, seed and size (PSNR >= 40 dB each);
#  - show_windowed.exe --start 85 to the end: exit 0, the Linux program's log
#    lines (but the pixel format's number), sound recorded from the sink;
#  - show_windowed.exe from 0: its sound against its picture (tools/measure/av_sync.py);
#  - the failure table: a missing data file, no sound server, a music file
#    that is no music, no OpenGL (the message box is answered with xdotool);
#  - the display-mode change: refused on a plain screen (-2, plays on in a
#    window), made and undone inside a Wine virtual desktop;
#  - the PNG and MP3 decoders against Linux's (tools/measure/windows_media_check.sh);
#  - the engine's tests built for Windows.
# SHOW_BUILD_DIR names the native build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS=0
root=$PWD
build=${SHOW_BUILD_DIR:-build}
win=build-win
bash tools/install_deps.sh windows-run
bash tools/windows.sh --tests
cmake --build "$build" -j "$(nproc)" --target show_capture show_windowed write_png_kinds media_dump

stage=$root/$win/wine-stage
rm -rf "$stage"
mkdir -p "$stage"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
step() { echo "-- $1 (${SECONDS}s)"; }

# The zip as a user gets it.
(cd "$stage" && unzip -q "$root/$win/tramvel-windows.zip")
app=$stage/tramvel-windows

# Screen, sound server, Wine prefix.
source tools/lib/screen_and_sound.sh
start_xvfb screen "$stage"
start_xvfb screen_no_gl "$stage" -extension GLX
export DISPLAY=$screen
start_pulse "$stage"

export WINEPREFIX=$stage/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
step "Wine prefix"
timeout 180 wineboot -i >/dev/null 2>&1
timeout 60 wineserver -w
wineserver -p  # stays up between the programs (each would start it again); wineserver -k ends it
winpath() { echo "Z:${1//\//\\}"; }
# A Windows program with a time limit; its output (standard output and
# error, Windows line ends made Unix ones) in the file named first.
wine_run() {
  local log=$1 limit=$2 status=0
  shift 2
  timeout "$limit" wine "$@" >"$log.crlf" 2>&1 || status=$?
  tr -d '\r' <"$log.crlf" >"$log"
  rm -f "$log.crlf"
  return "$status"
}
# The log lines the show writes itself (Wine's own lines and the pixel
# format's number left out).
show_lines() { grep -v -e '^Selected pixel format:' -e '^wine:' -e '^[0-9a-f]*:err:' -e '^ALSA lib' "$1" || true; }

step "stills in every effect's window (seed 7, 640x480)"
# A time inside each of the eleven windows; the capture starts a second before it.
moments=(8.0 17.0 26.0 32.0 39.5 45.0 52.0 58.0 69.0 78.0 84.5)
mkdir -p "$stage/stills/windows" "$stage/stills/linux"
start_of() { awk "BEGIN{print $1 - 1.0}"; }
# The Linux stills on the second core meanwhile.
(
  for t in "${moments[@]}"; do
    "$build/show_capture" --data "$build/data" --seed 7 --start "$(start_of "$t")" --at "$t" \
      --png "$stage/stills/linux" --quiet >/dev/null || echo "show_capture failed at $t s"
  done
) >"$stage/stills/linux.log" 2>&1 &
linux_stills=$!
for t in "${moments[@]}"; do
  wine_run "$stage/stills/windows.log" 300 "$app/show_capture.exe" --seed 7 --start "$(start_of "$t")" --at "$t" \
    --png "$(winpath "$stage/stills/windows")" --quiet || fail "show_capture.exe at $t s: $(tail -n 2 "$stage/stills/windows.log")"
done
wait "$linux_stills" || true
[ ! -s "$stage/stills/linux.log" ] || fail "$(cat "$stage/stills/linux.log")"
for t in "${moments[@]}"; do
  name=$(printf 'at_%07.3f.png' "$t")
  psnr=$(compare -metric PSNR "$stage/stills/linux/$name" "$stage/stills/windows/$name" null: 2>&1 || true)
  echo "still at $t s: PSNR $psnr dB"
  awk -v p="$psnr" 'BEGIN{exit !(p == "inf" || p + 0 >= 40)}' || fail "still at $t s: PSNR $psnr dB < 40"
done

step "show_windowed.exe --start 85 to the end, sound from the sink"
parec -d show_sink.monitor --file-format=wav --rate=44100 --channels=2 "$stage/windowed.wav" &
rec=$!
status=0
wine_run "$stage/windowed.log" 120 "$app/show_windowed.exe" --start 85 --seed 1 || status=$?
sleep 0.5
kill "$rec" 2>/dev/null || true
wait "$rec" 2>/dev/null || true
[ "$status" -eq 0 ] || fail "show_windowed.exe --start 85 exited with $status"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/show_windowed" --data "$build/data" --start 85 --seed 1 \
  >"$stage/windowed_linux.log" 2>&1 || fail "Linux show_windowed --start 85"
if diff <(show_lines "$stage/windowed_linux.log") <(show_lines "$stage/windowed.log") >"$stage/windowed.diff"; then
  echo "log: the Linux program's $(show_lines "$stage/windowed_linux.log" | wc -l) lines"
else
  fail "log differs from Linux:"
  head -n 20 "$stage/windowed.diff"
fi
# Loudness of the recording, and where its sound begins (leading silence below -50 dBFS).
rms=$(sox "$stage/windowed.wav" -n stats 2>&1 | awk '/^RMS lev dB/{print $4}')
total=$(soxi -D "$stage/windowed.wav")
rest=$(sox "$stage/windowed.wav" -n silence 1 1 -50d stat 2>&1 | awk '/^Length/{print $3}')
echo "recording: ${total} s, RMS ${rms} dBFS, sound from $(awk "BEGIN{printf \"%.3f\", $total - ${rest:-0}}") s on"
awk -v r="$rms" 'BEGIN{exit !(r != "-inf" && r + 0 > -50)}' || fail "no sound reached the sink (RMS $rms dBFS)"

step "sound against picture: show_windowed.exe from 0, screen and sink"
# The whole show in real time; tools/measure/av_sync.py prints the offset of each
# stretch. The target is +-40 ms, measured with tools/measure/av_sync.sh on a quiet
# machine; a loaded CI machine starves Wine's sound thread now and then, so
# the stage fails only past 100 ms.
"$build/tools/measure/media_dump/media_dump" pcm "$build/data" "$stage/music.raw" >/dev/null
# show_capture's reference traces are those the Linux measurement made (tools/test.sh), when it ran.
(cd "$app" && python3 "$root/tools/measure/av_sync.py" --capture "$root/$build/show_capture" --data "$root/$build/data" \
  --reference "$stage/music.raw" --seed 1 --limit 100 --trace-cache "$root/$build/av_sync_traces.json" \
  -- timeout 200 wine show_windowed.exe --seed 1) |
  tee "$stage/av_sync.log" | sed -n '/^player\|offsets\| s: /p' || true
grep -q '^ok: offsets' "$stage/av_sync.log" || fail "sound and picture further apart than 100 ms, or not measured"

step "failure table"
# name | how the folder or the environment is spoiled | the line | its exit status
copy_app() {
  rm -rf "$stage/bad"
  cp -r "$app" "$stage/bad"
}
expect_failure() {  # expect_failure NAME LINE [env ...]: show_windowed.exe of $stage/bad
  local name=$1 line=$2
  shift 2
  local status try
  for try in 1 2; do
    status=0
    (
      [ $# -eq 0 ] || export "$@"
      wine_run "$stage/$name.log" 120 "$stage/bad/show_windowed.exe"
    ) || status=$?
    # A run in which the program wrote no line at all never got as far as
    # our code (Wine failed to start it); that one is tried once more, and said.
    grep -q '^Selected pixel format:' "$stage/$name.log" || [ -n "$(show_lines "$stage/$name.log")" ] || [ "$try" -eq 2 ] || {
      echo "$name: Wine started nothing (exit $status; its lines: $(tail -n 3 "$stage/$name.log" | tr '\n' '|')); once more"
      continue
    }
    break
  done
  if [ "$status" -eq 1 ] && grep -qxF "$line" "$stage/$name.log"; then
    echo "$name: \"$line\", exit 1"
  else
    fail "$name: exit $status, log: $(show_lines "$stage/$name.log" | tail -n 3)"
    echo "  its whole output, last lines:"
    tail -n 8 "$stage/$name.log" | sed 's/^/  | /'
  fi
}
copy_app
rm "$stage/bad/data/G3.PNG"
expect_failure missing_data_file 'File not found: data\G3.PNG'
copy_app
expect_failure no_sound_server "Error(3): Can't initialize sound device" PULSE_SERVER=unix:/nonexistent
head -c 4000 /dev/zero | tr '\0' 'Z' >"$stage/bad/data/music.mp3"
expect_failure no_music "Error(41): Can't play the music file"

# No OpenGL on this screen: the pixel format is refused and a message box
# waits for its OK. The test finds the box by its title, checks that the
# program is still waiting, presses Return, and expects exit 1.
(
  export DISPLAY=$screen_no_gl
  wine_run "$stage/no_gl.log" 60 "$app/show_windowed.exe" &
  runner=$!
  box=$(timeout 40 xdotool search --sync --onlyvisible --name '^Error$' 2>/dev/null | head -n 1 || true)
  if [ -z "$box" ]; then
    echo "FAIL: no_opengl: no message box"
    kill "$runner" 2>/dev/null || true
    exit 1
  fi
  sleep 1
  kill -0 "$runner" 2>/dev/null || { echo "FAIL: no_opengl: the program did not wait at its message box"; exit 1; }
  xdotool key --window "$box" Return 2>/dev/null
  status=0
  wait "$runner" || status=$?
  if [ "$status" -eq 1 ] && grep -qxF 'Error: ChoosePixelFormat failed' "$stage/no_gl.log"; then
    echo "no_opengl: message box \"ChoosePixelFormat failed\" answered with Return, exit 1"
  else
    echo "FAIL: no_opengl: exit $status, log: $(tail -n 3 "$stage/no_gl.log")"
    exit 1
  fi
) || failures=$((failures + 1))

step "display mode: show_console.exe"
wine_run "$stage/console.log" 120 "$app/show_console.exe" --start 88 --seed 1 || fail "show_console.exe exited with $?"
expected=$'Switching to fullscreen 640,480.\nUnable to initialize required fullscreen resolution. Running windowed!\nError code: -2'
if [ "$(grep -A2 '^Switching to fullscreen' "$stage/console.log")" = "$expected" ]; then
  echo "plain screen: refused (-2), played on in a window"
else
  fail "plain screen: $(grep -A2 '^Switching' "$stage/console.log")"
fi
# Inside a virtual desktop the probe runs the show and polls the mode.
(cd "$app" && wine_run "$stage/desktop.log" 120 explorer /desktop=showmode,1024x768 \
  "$(winpath "$root/$win/tests/display_mode_probe.exe")" show_console.exe --start 88 --seed 1) || true
grep -e '^mode' -e '^exit status' "$stage/desktop.log" | sed 's/^/virtual desktop: /'
if grep -qx 'mode before: 1024x768' "$stage/desktop.log" && grep -qx 'modes during: 1024x768 640x480 1024x768' "$stage/desktop.log" &&
  grep -qx 'mode after: 1024x768' "$stage/desktop.log" && grep -qx 'exit status: 0' "$stage/desktop.log" &&
  ! grep -q '^Unable to initialize' "$stage/desktop.log"; then
  echo "virtual desktop: switched to 640x480 and back"
else
  fail "virtual desktop: $(grep -e '^mode' -e '^exit' -e '^Unable' -e '^Error code' "$stage/desktop.log" | tr '\n' ' ')"
fi

step "WIC and Media Foundation against libpng and libmpg123"
bash tools/measure/windows_media_check.sh "$build" "$win" || fail "media decoders differ"

step "the engine's tests under Wine"
# One process per test suite, its tests in the order gtest runs them (ctest
# keeps every test apart natively, so a test that leaves state behind for the
# next is caught there). A Wine process takes about half a second to start:
# one per test made this the stage's longest step. Left out, with the reason:
# two files whose names differ only in case cannot both exist on Windows, and
# the Windows build has no installed data folder (<prefix>/share/...).
skip=(DataFilesTest.NamesResolveIgnoringCaseAndSeparator ProgramDataDir.BesideTheProgramThenTheInstalledFolder)
mkdir -p "$stage/tests"
# run_suite PROGRAM SUITE TESTS: "pass|fail PROGRAM TEST" for each of the suite's
# TESTS (colon-separated), from what gtest printed; the suite's output in its
# log. A test with no result of its own (the program crashed or hung before
# it) fails.
run_suite() {
  local name log test
  name=$(basename "$1" .exe)
  log=$stage/tests/$name.${2//\//_}.log
  (cd "$root/$win/tests" && wine_run "$log" 600 "$1" --gtest_filter="$3") || true
  for test in ${3//:/ }; do
    if grep -qE "^\[ +(OK|SKIPPED) \] $test( |\$)" "$log"; then
      echo "pass $name $test"
    else
      echo "fail $name $test $log"
    fi
  done
}
export -f run_suite wine_run
export stage root win
for t in "$root/$win"/tests/test_*.exe; do
  (cd "$root/$win/tests" && timeout 60 wine "$t" --gtest_list_tests) | tr -d '\r' |
    awk -v t="$t" '/^[^ ]/{suite=$1} /^  /{print t, suite $1}'
done | while read -r t test; do
  printf '%s\n' "${skip[@]}" | grep -qxF "$test" && echo "skip $(basename "$t" .exe) $test" >&2 && continue
  echo "$t $test"
done 2>"$stage/tests/skipped.txt" |
  awk '{suite = $2; sub(/\.[^.]*$/, "", suite); key = $1 " " suite
        if (!(key in tests)) order[n++] = key
        tests[key] = (key in tests ? tests[key] ":" : "") $2}
       END {for (i = 0; i < n; i++) print order[i], tests[order[i]]}' |
  xargs -P 2 -n 3 bash -c 'run_suite "$0" "$1" "$2"' >"$stage/tests/results.txt"
for name in $(awk '{print $2}' "$stage/tests/results.txt" "$stage/tests/skipped.txt" | sort -u); do
  echo "$name: $(grep -c "^pass $name " "$stage/tests/results.txt") passed," \
    "$(grep -c "^fail $name " "$stage/tests/results.txt") failed, $(grep -c "^skip $name " "$stage/tests/skipped.txt") left out"
done
while read -r _ name test log; do
  fail "$name: $test"
  grep -A8 -E 'Failure|FAILED' "$log" | head -n 20
done < <(grep '^fail ' "$stage/tests/results.txt")
[ -s "$stage/tests/results.txt" ] || fail "no test of the Windows build ran"

echo "windows stage: ${SECONDS} s, $failures failure(s)"
[ "$failures" -eq 0 ]
