#!/usr/bin/env bash
# Leak check: the whole show captured headless (64x48, 5 frames per second)
# under valgrind. Fails when a block is definitely lost that our code
# allocated; blocks the OpenGL driver or SDL allocate and lose (their first
# frame below the allocator is not in our sources) are listed, not counted.
# Slow (the GL driver runs under valgrind too: about ten minutes), so it is not
# part of tools/test.sh, whose sanitizer build checks every test with LeakSanitizer.
#   bash tools/measure/leak_check.sh [BUILD_DIR]   (default: build; needs show_capture and data/)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
log=$build/leak_check.log
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
nice valgrind --leak-check=full --show-leak-kinds=definite --num-callers=40 --log-file="$log" \
  "$build/show_capture" --quiet --size 64x48 --fps 5 --seed 1 --data "$build/data" --hashes /dev/null \
  >"$build/leak_check.show.log" 2>&1
tail -n 1 "$build/leak_check.show.log"
grep -E "definitely lost:|ERROR SUMMARY" "$log"
# A record is ours when the first frame under the allocation functions is a
# source line of this tree ("(file.cpp:N)" in our binary, not a library's).
awk '
  /definitely lost in loss record/ { inrec = 1; decided = 0; header = $0; next }
  inrec && /^==[0-9]+== *$/ { inrec = 0; next }
  inrec && !decided && /(at|by) 0x/ {
    if ($0 ~ /(malloc|calloc|realloc|memalign|operator new|strdup|strndup)/) next
    decided = 1
    if ($0 ~ /\([A-Za-z0-9_]+\.(cpp|h):[0-9]+\)/) { ours++; print "ours: " header; print "      " $0 }
    else others++
  }
  END { printf "definitely lost records: %d from our code, %d from libraries (driver, SDL)\n", ours, others; exit ours > 0 }
' "$log"
