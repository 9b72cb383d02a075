#!/bin/sh
# Configures and builds everything (game, data, every kind of test,
# benchmarks, tools) into build/. The options are given every time, since
# tools/play.sh turns the tests off in the same build folder.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIRK_TESTS=ON -DZIRK_FUZZ=ON -DZIRK_STYLE_CHECKS=ON \
  -DZIRK_E2E_TESTS=ON -DZIRK_PACKAGING_TESTS=ON -DZIRK_BENCH=ON -DZIRK_WERROR=ON >/dev/null
cmake --build build -j2
