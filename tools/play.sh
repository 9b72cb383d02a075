#!/bin/sh
# Installs what building and playing need, builds the game without its tests
# and benchmarks, installs it into build/stage and starts it through the
# installed zirkulon command: the scores live in the player's own folder,
# the same one the installed game uses.
set -e
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIRK_TESTS=OFF -DZIRK_BENCH=OFF >/dev/null
cmake --build build -j2
cmake --install build --prefix "$PWD/build/stage" >/dev/null
exec build/stage/bin/zirkulon
