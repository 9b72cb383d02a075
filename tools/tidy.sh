#!/bin/sh
# Runs clang-tidy with the repository's .clang-tidy over every file of src/
# that the build compiles; any finding fails.
#   tools/tidy.sh [build folder]     (build/ when not given)
# The build folder needs compile_commands.json, which every configure writes.
set -e
cd "$(dirname "$0")/.."
build=${1:-build}
run=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$run" ] || [ -z "$tidy" ]; then
  echo "clang-tidy is missing (tools/install-deps.sh test installs it)" >&2
  exit 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "$build/compile_commands.json is missing: configure the build first" >&2
  exit 2
fi
# The build's gcc-only warning flags mean nothing to clang. Allegro's headers
# sit in /usr/include, a system folder, so their code is not analysed.
exec "$run" -clang-tidy-binary "$tidy" -p "$build" -quiet -j "$(nproc)" \
  -extra-arg=-Wno-unknown-warning-option "$PWD/src/"
