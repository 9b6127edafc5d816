#!/usr/bin/env bash
# Builds everything and runs every test headless (no display, no sound card
# needed); then the web build and its stills in headless Chromium; then the
# same tests in a build with AddressSanitizer (leaks too) and
# UndefinedBehaviorSanitizer; then, when clang is there, each fuzz target for a
# short fixed run from its seed corpus; then the Linux program's sound against
# its picture (tools/measure/av_sync.sh); last, the Windows programs under Wine
# (tools/test_windows.sh). SHOW_BUILD_DIR names the first build
# folder (default build); the others are <it>-asan and <it>-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
build=${SHOW_BUILD_DIR:-build}
root=$PWD
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# Each stage's wall time, printed as a table when the run ends, whether it
# passed or stopped at a failing stage (so the slowest is seen in every log).
stage_names=() stage_times=() stage=""
stage_began=0
stage_end() {
  [ -n "$stage" ] || return 0
  stage_names+=("$stage")
  stage_times+=($((SECONDS - stage_began)))
  stage=""
}
section() {
  stage_end
  stage=$1 stage_began=$SECONDS
  echo "== $1 ($(date +%T), ${SECONDS}s)"
}
stage_table() {
  local status=$? failed=$stage i
  stage_end
  echo "== stage times"
  for i in "${!stage_names[@]}"; do
    printf '%-36s %5d s %4d:%02d%s\n' "${stage_names[$i]}" "${stage_times[$i]}" $((stage_times[i] / 60)) \
      $((stage_times[i] % 60)) "$([ "$status" -ne 0 ] && [ "${stage_names[$i]}" = "$failed" ] && echo '  (failed here)')"
  done
  printf '%-36s %5d s %4d:%02d\n' total "$SECONDS" $((SECONDS / 60)) $((SECONDS % 60))
}
trap stage_table EXIT

section "dependencies"
bash tools/install_deps.sh
# The later stages' packages (emscripten, Chromium, Wine, the cross compiler, a
# screen and a sound server) are fetched and unpacked while the first build
# compiles: on a fresh machine that is minutes of download and unpacking.
mkdir -p "$build"
later_deps_log=$root/$build/later-deps.log
bash tools/install_deps.sh web browser screen windows-build windows-run >"$later_deps_log" 2>&1 &
later_deps=$!
later_deps_ready() {
  [ -n "$later_deps" ] || return 0
  if ! wait "$later_deps"; then
    cat "$later_deps_log"
    echo "installing the later stages' packages failed" >&2
    exit 1
  fi
  later_deps=""
}

section "build (with the data pack)"
# Line tables only (-g1): what a failing test's backtrace needs, for about a
# fifth less compiling than full debug information; the code is the same.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
cmake --build "$build" -j "$jobs"
section "tests"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600 -LE web)

# The web build, and its stills in headless Chromium against show_capture.
section "web build"
later_deps_ready
bash tools/web.sh --no-serve
section "web tests (headless Chromium)"
bash tools/install_deps.sh browser
cmake -S . -B "$build" -DSHOW_WEB_TESTS=ON
(cd "$build" && ctest --output-on-failure --timeout 1500 -L web)

# Sanitizers: the data pack is not generated again, the first build's is used.
# The test programs of this build run the GL driver without threads of its
# own (tests/support/headless_env.cpp), so that LeakSanitizer's scan at exit
# never meets a driver thread on its way out, and without the runtime's
# __tls_get_addr interceptor, whose guess at a TLS block's range crashed that
# scan now and then.
#
# Built at -O1 with line tables only (-g1): what the sanitizers' reports need, and
# about 40 % less compile time than -O2 -g, while the tests take as long.
section "sanitizer build"
asan=$build-asan
cmake -S . -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHOW_SANITIZE=ON -DSHOW_DATA=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
# Only what its tests run (tests/CMakeLists.txt, test_programs): not the data
# generators the tests do not start, the benchmarks or the layer's capture.
cmake --build "$asan" -j "$jobs" --target test_programs
ln -sfn "$root/$build/data" "$asan/data"
# The first build's test timings, so that ctest starts the longest tests first
# here too (the names are the same) instead of finding them last.
mkdir -p "$asan/Testing/Temporary"
costs=$build/Testing/Temporary/CTestCostData.txt
[ ! -f "$costs" ] || cp "$costs" "$asan/Testing/Temporary/"
section "sanitizer tests"
(
  # intercept_tls_get_addr=0: see platform/gl_driver_resident.cpp; set here too for the test
  # programs that make their GL context without the window layer.
  export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0
  export LSAN_OPTIONS=suppressions=$root/tools/lib/lsan_driver.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # The whole show through the fixed-function layer is a comparison of pictures, minutes long under
  # the sanitizers; the layer's own tests cover its memory use here.
  cd "$asan" && ctest --output-on-failure -j "$jobs" --timeout 1200 -E FixedFunctionLayerShow
)

# Fuzzing: a fixed number of runs per target, seeded, so a run can be repeated.
# No single allocation may pass 64 MiB: the inputs are a few KiB, so one that
# large means a reader trusted a size field it had not checked.
if command -v clang++ >/dev/null 2>&1; then
  section "fuzz build"
  fuzz=$build-fuzz
  CC=clang CXX=clang++ cmake -S . -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHOW_FUZZ=ON -DSHOW_SANITIZE=ON \
    -DSHOW_DATA=OFF
  cmake --build "$fuzz" -j "$jobs" --target fuzz_read_scene fuzz_read_scene_seeds fuzz_load_png fuzz_load_png_stb \
    fuzz_load_bmp fuzz_image_seeds fuzz_read_script fuzz_read_script_seeds
  corpus=$fuzz/corpus
  rm -rf "$corpus" && mkdir -p "$corpus/read_scene" "$corpus/load_png" "$corpus/load_bmp" "$corpus/read_script" \
    "$fuzz/crashes"
  "$fuzz/tests/fuzz/fuzz_read_scene_seeds" "$corpus/read_scene"
  "$fuzz/tests/fuzz/fuzz_read_script_seeds" "$corpus/read_script"
  # The PNG seeds include the first build's data-pack pictures that fit the cap;
  # both PNG decoders start from them.
  "$fuzz/tests/fuzz/fuzz_image_seeds" "$corpus/load_png" "$corpus/load_bmp" "$build/data"
  cp -r "$corpus/load_png" "$corpus/load_png_stb"
  section "fuzz runs"
  # Two targets at a time, one to a core; each prints its last two lines, or its whole log when it fails.
  fuzz_one() {
    local target=$1 log=$fuzz/fuzz_$1.log
    if ! ASAN_OPTIONS=detect_leaks=1 "$fuzz/tests/fuzz/fuzz_$target" "$corpus/$target" -runs=20000 -seed=1 \
      -malloc_limit_mb=64 -close_fd_mask=3 -artifact_prefix="$fuzz/crashes/${target}-" >"$log" 2>&1; then
      printf -- '-- fuzz_%s failed\n%s\n' "$target" "$(cat "$log")"
      return 1
    fi
    printf -- '-- fuzz_%s\n%s\n' "$target" "$(tail -n 2 "$log")"
  }
  export -f fuzz_one
  export fuzz corpus
  printf '%s\n' read_scene load_png load_png_stb load_bmp read_script | xargs -P "$jobs" -I{} bash -c 'fuzz_one {}'
else
  section "fuzz targets skipped: no clang++"
fi
# Sound against picture as a viewer meets them: the Linux windowed program
# from 0 on a screen and a sound server of its own, one run. The target is
# +-40 ms on a quiet machine; a CI machine is loaded, so this fails past 100 ms.
# Every step before it has ended (nothing of this script runs in the
# background), so the real-time play shares the machine with no build or test.
section "sound against picture (Linux)"
bash tools/install_deps.sh screen
wait
bash tools/measure/av_sync.sh --limit 100 linux 1

# The Windows programs, cross-built with MinGW-w64, under Wine beside the Linux ones.
section "windows"
bash tools/test_windows.sh

stage_end
