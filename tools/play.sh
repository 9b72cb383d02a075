#!/bin/sh
# Installs what is missing, builds, and starts the game in its run directory.
set -e
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
cd build/run
exec ./zirkulon
