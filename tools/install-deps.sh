#!/bin/sh
# Installs the Debian packages that are missing, through sudo when not run as
# root: what building and playing the game needs; with "package" also what
# cpack needs for the Debian package; with "test" that and the test
# frameworks, the benchmark library and the tools the test suite drives
# (the package's checks among them).
set -e
packages="cmake g++ make pkg-config liballegro4-dev libpng-dev"
case "${1:-}" in
  package | test) packages="$packages dpkg-dev file" ;;
esac
if [ "${1:-}" = "test" ]; then
  packages="$packages libgtest-dev libbenchmark-dev python3 xvfb xdotool x11-utils imagemagick libx11-dev"
  # a window manager, for the full screen case that needs one
  packages="$packages openbox"
  packages="$packages desktop-file-utils appstream appstream-util"
  # flatpak-builder reads the Flatpak manifest (no runtime needed for that)
  packages="$packages flatpak-builder python3-yaml"
  # hardening-check (devscripts), lintian and man check the package
  packages="$packages devscripts lintian man-db git"
  # setfacl and getfacl: the command's check of folders' access lists
  packages="$packages acl"
  # clang with libFuzzer builds the datafile fuzzer
  packages="$packages clang-14 libfuzzer-14-dev libclang-rt-14-dev"
  # clang-format and clang-tidy keep the code in shape
  packages="$packages clang-format-14 clang-tidy-14"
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
