#!/bin/sh
# Formats every C++ file of the game, its tests, benchmarks, tools and art
# generators with clang-format and the repository's .clang-format.
#   tools/format.sh            reformats the files in place
#   tools/format.sh --check    lists the files that are not formatted and
#                              fails when there is one
set -e
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [ -z "$clang_format" ]; then
  echo "clang-format is missing (tools/install-deps.sh test installs it)" >&2
  exit 2
fi
check=false
[ "${1:-}" = "--check" ] && check=true

files=$(find src tests bench tools assets -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)

if ! $check; then
  printf '%s\n' "$files" | xargs "$clang_format" -i
  exit 0
fi
# One run over every file; each finding names its file first. Anything else
# that makes clang-format fail fails the check too.
report=$(printf '%s\n' "$files" | xargs "$clang_format" --dry-run --Werror 2>&1) && exit 0
unformatted=$(printf '%s\n' "$report" |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' | uniq)
if [ -z "$unformatted" ]; then
  printf '%s\n' "$report" >&2
  exit 1
fi
echo "Not formatted (run tools/format.sh):"
printf '  %s\n' $unformatted
exit 1
