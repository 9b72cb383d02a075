#!/usr/bin/env python3
"""Fails when code outside the platform folders of the floor's concerns
(src/app/<concern>/platform/) leans on the X11 driver, the X server or Linux
alone.

Two looks. The headers: every file of src/ outside the platform is run
through the preprocessor exactly as the build compiles it (its line in
compile_commands.json), and any X11, Linux, xalleg.h, sys/prctl.h or
sys/syscall.h header, or signal.h, that one of our own files pulls in,
directly or through another of our headers, is reported; the C library's own
inner includes of linux/ are its business. The code: driver ids compared
either way, futex, prctl, /proc, signal handlers and the X connection's error
handler, in the text of every file outside the platform; a driver's id is
any use of one, compared either way or switched on.

Usage: platform_fence.py REPOSITORY BUILD_FOLDER
"""

import json
import pathlib
import re
import shlex
import subprocess
import sys

FENCED_HEADER = re.compile(r'(^|/)(X11/|xalleg\.h$|linux/|sys/prctl\.h$|sys/syscall\.h$|signal\.h$|csignal$)')
FENCED_CODE = re.compile(r'\b(GFX_XWINDOWS|SYSTEM_XWINDOWS|SYS_futex|prctl|sigaction|XSetIOErrorHandler)\b'
                         r'|\b\w*driver\w*\s*(->|\.)\s*id\b|"/proc/')
INCLUDE_LINE = re.compile(r'^(\.+) (.+)$')


def outside_platform(path, src):
    """Inside is src/app/<concern>/platform/ and below; a platform folder
    anywhere else is none."""
    if src not in path.parents:
        return False
    parts = path.relative_to(src).parts
    return not (len(parts) > 3 and parts[0] == "app" and parts[2] == "platform")


def preprocess_command(entry):
    """The entry's compile command with its output swapped for the
    preprocessor's include tree."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    command, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word == "-o":
            skip = True
        elif word != "-c" and not word.startswith("-o"):
            command.append(word)
    return command + ["-E", "-H", "-o", "/dev/null"]


def leaked_headers(entry, root):
    """(includer, header) for each fenced header one of our files includes."""
    result = subprocess.run(preprocess_command(entry), cwd=entry["directory"],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        yield ("(preprocessor)", result.stderr.strip().splitlines()[-1:] or ["failed"])
        return
    stack = [pathlib.Path(entry["file"]).resolve()]
    for line in result.stderr.splitlines():
        match = INCLUDE_LINE.match(line)
        if not match:
            continue
        depth, header = len(match.group(1)), pathlib.Path(match.group(2)).resolve()
        del stack[depth:]
        includer = stack[-1]
        if FENCED_HEADER.search(str(header)) and root in includer.parents:
            yield (includer.relative_to(root), header)
        stack.append(header)


def offenders(root, build):
    src = root / "src"
    entries = json.loads((build / "compile_commands.json").read_text())
    seen = set()
    for entry in entries:
        path = pathlib.Path(entry["file"]).resolve()
        if not outside_platform(path, src):
            continue
        for includer, header in leaked_headers(entry, root):
            if (includer, header) not in seen:
                seen.add((includer, header))
                yield "%s: includes %s" % (includer, header)
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not outside_platform(path.resolve(), src):
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            if FENCED_CODE.search(line):
                yield "%s:%d: %s" % (path.relative_to(root), number, line.strip())


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    found = list(offenders(root, pathlib.Path(sys.argv[2]).resolve()))
    for line in found:
        print(line)
    if found:
        print("these belong behind a header of a platform folder of src/app/<concern>/")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
