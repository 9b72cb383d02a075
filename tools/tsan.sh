#!/bin/sh
# Builds the game and the tests of what its threads share (the key latch,
# the tick counter and the tick wait, which Allegro's X and timer threads
# touch) with ThreadSanitizer into build-tsan/, runs those tests, then plays
# the real game under Xvfb for a few seconds. Any race report fails.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIRK_TSAN=ON -DZIRK_TESTS=ON \
  -DZIRK_BENCH=OFF -DZIRK_WERROR=ON >/dev/null
binaries="app_tests play_screen_test pause_test game_over_test"
# shellcheck disable=SC2086
cmake --build build-tsan -j2 --target zirkulon game_data send_close read_pixels $binaries
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tools/tsan.supp"
for b in $binaries; do
  path=$(find build-tsan/tests -type f -name "$b" -perm -u+x | head -n 1)
  echo "ThreadSanitizer: $b"
  "$path" --gtest_brief=1
done
exec python3 tools/tsan_game.py build-tsan
