#!/usr/bin/env python3
"""Fails when code outside src/app/platform/ leans on the X11 driver, the X
server or Linux alone: their headers, the driver ids, /proc, futex, prctl,
signal handlers and the X connection's error handler."""

import pathlib
import re
import sys

FENCED = re.compile(r'#\s*include\s*<(X11/|xalleg\.h|linux/|sys/prctl\.h|sys/syscall\.h|signal\.h|csignal)'
                    r'|\b(GFX_XWINDOWS|SYSTEM_XWINDOWS|SYS_futex|prctl|sigaction|XSetIOErrorHandler)\b'
                    r'|->id\s*==|"/proc/')


def offenders(root):
    src = root / "src"
    platform = src / "app" / "platform"
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".h") or platform in path.parents:
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            if FENCED.search(line):
                yield "%s:%d: %s" % (path.relative_to(root), number, line.strip())


def main():
    found = list(offenders(pathlib.Path(sys.argv[1])))
    for line in found:
        print(line)
    if found:
        print("these belong behind a header of src/app/platform/")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
