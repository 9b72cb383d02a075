#!/bin/sh
# Builds the game, its tests, the e2e helpers and the benchmarks with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# the headless suite there. A sanitizer report fails the test it happens in.
# The main build uses gcc, so between them both compilers build everything
# under -Werror in every run of the suite. CXX chooses another compiler.
set -e
cd "$(dirname "$0")/.."
cxx=${CXX:-$(command -v clang++-14 || command -v clang++ || true)}
if [ -z "$cxx" ]; then
  echo "clang++ is missing (tools/install-deps.sh test installs clang-14)" >&2
  exit 2
fi
cmake -S . -B build-asan -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIRK_SANITIZE=ON \
  -DZIRK_TESTS=ON -DZIRK_E2E_TESTS=ON -DZIRK_BENCH=ON -DZIRK_WERROR=ON >/dev/null
cmake --build build-asan -j2
cd build-asan
ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  ctest --output-on-failure -j2 -L headless
