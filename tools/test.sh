#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite.
set -e
cd "$(dirname "$0")/.."
tools/install-deps.sh test
tools/build.sh
cd build
ctest --output-on-failure -j2 "$@"
