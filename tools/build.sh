#!/bin/sh
# Configures and builds everything (game, data, tests, benchmarks, tools)
# into build/. The options are given every time, since tools/play.sh turns
# the tests and benchmarks off in the same build folder.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIRK_TESTS=ON -DZIRK_BENCH=ON -DZIRK_WERROR=ON >/dev/null
cmake --build build -j2
