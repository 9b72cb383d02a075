#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite; then
# builds again with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the headless tests in that build, and with
# ThreadSanitizer into build-tsan/ for what the game's threads share. Arguments go to the
# first ctest; ZIRK_SKIP_SANITIZERS=1 leaves the second stage out.
set -e
cd "$(dirname "$0")/.."
tools/install-deps.sh test
tools/build.sh
(cd build && ctest --output-on-failure -j2 "$@")
[ "${ZIRK_SKIP_SANITIZERS:-0}" = 1 ] && exit 0
tools/sanitize.sh
tools/tsan.sh
