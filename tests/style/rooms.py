#!/usr/bin/env python3
"""Fails when a room of src/ includes a header of a room above it: the links
point one way only, downwards (game, then front and play, then store and
board, then app).

Usage: rooms.py REPOSITORY
"""
import pathlib
import re
import sys

# Each room and the rooms it may include from, itself included.
MAY_INCLUDE = {
    "app": {"app"},
    "board": {"board", "app"},
    "store": {"store", "app"},
    "play": {"play", "store", "board", "app"},
    "front": {"front", "store", "app"},
    "game": {"game", "front", "play", "store", "board", "app"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z_]+)/')


def offenders(root):
    src = root / "src"
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        room = path.relative_to(src).parts[0]
        allowed = MAY_INCLUDE.get(room)
        if allowed is None:
            yield "%s: a room the rules of this check do not know" % path.relative_to(root)
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            match = INCLUDE.match(line)
            if match and match.group(1) not in allowed:
                yield "%s:%d: %s reaches up into %s" % (path.relative_to(root), number, room,
                                                        match.group(1))


def main():
    found = list(offenders(pathlib.Path(sys.argv[1])))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
