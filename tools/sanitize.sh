#!/bin/sh
# Builds the game and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs the headless suite
# there. A sanitizer report fails the test it happens in.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIRK_SANITIZE=ON -DZIRK_TESTS=ON \
  -DZIRK_BENCH=OFF -DZIRK_WERROR=ON >/dev/null
cmake --build build-asan -j2
cd build-asan
ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  ctest --output-on-failure -j2 -L headless
