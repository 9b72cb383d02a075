#!/bin/sh
# Installs the Debian packages the build (and, with "test", the test suite)
# needs; only what is missing, through sudo when not run as root.
set -e
packages="cmake g++ make pkg-config liballegro4-dev libgtest-dev libbenchmark-dev"
if [ "$1" = "test" ]; then
  packages="$packages python3 xvfb xdotool x11-utils imagemagick libx11-dev"
fi
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
