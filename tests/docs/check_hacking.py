#!/usr/bin/env python3
"""Checks that docs/HACKING.md stays true: every function named in its table
of rules is defined in src/, every test named there exists in tests/, and
each test belongs to its row: it sits in the tests of the room where one of
the row's functions is defined, or its body, its fixture or its file names
one of them.

Usage: check_hacking.py REPOSITORY
"""
import pathlib
import re
import sys

SECTION = "## The rules and where they live"


def table_rows(text):
    """The table rows of the rules section, as lists of cells."""
    start = text.index(SECTION)
    end = text.find("\n## ", start + len(SECTION))
    rows = []
    for line in text[start:end if end >= 0 else None].splitlines():
        if not line.startswith("|") or set(line) <= set("|- "):
            continue
        rows.append([cell.strip() for cell in line.strip("|").split("|")])
    return rows[1:]  # the header


def sources(root, folder, suffixes):
    return {p.relative_to(root): p.read_text(errors="replace") for p in (root / folder).rglob("*")
            if p.suffix in suffixes and p.is_file()}


def defining_files(texts, function):
    """The files with a definition: the name and its '(' on a line that
    starts at column 0 (a free function or an out-of-class member), where a
    '{' comes before any ';' (which would make it a declaration)."""
    pattern = re.compile(r"^\S[^\n]*?(?<![\w:])" + re.escape(function) + r"\(", re.MULTILINE)
    found = []
    for path, t in texts.items():
        for m in pattern.finditer(t):
            rest = t[m.end():]
            brace, semicolon = rest.find("{"), rest.find(";")
            if brace >= 0 and (semicolon < 0 or brace < semicolon):
                found.append(path)
                break
    return found


def find_test(texts, name):
    """(file, body, fixture, whole text) of a test, or None."""
    suite, case = name.split(".")
    pattern = re.compile(r"\bTEST(?:_F|_P)?\(\s*" + re.escape(suite) + r",\s*" +
                         re.escape(case) + r"\s*\)")
    for path, t in texts.items():
        m = pattern.search(t)
        if not m:
            continue
        following = re.compile(r"^TEST(?:_F|_P)?\(", re.MULTILINE).search(t, m.end())
        body = t[m.end():following.start() if following else len(t)]
        fixture = re.search(r"^(?:class|struct)\s+" + re.escape(suite) + r"\b.*?^};", t,
                            re.MULTILINE | re.DOTALL)
        return path, body, fixture.group(0) if fixture else "", t
    return None


def room(path):
    """The room of a file: src/board/x.cpp and tests/board/y.cpp are both
    in board; the platform is part of app."""
    return path.parts[1] if len(path.parts) > 2 else ""


def belongs(test, functions, homes):
    path, body, fixture, whole = test
    if room(path) in {room(h) for h in homes}:
        return True
    names = [f.split("::")[-1] for f in functions]
    return any(re.search(r"(?<!\w)" + re.escape(n) + r"\b", text)
               for n in names for text in (body, fixture, whole))


def main():
    root = pathlib.Path(sys.argv[1])
    rows = table_rows((root / "docs" / "HACKING.md").read_text())
    src = sources(root, "src", {".cpp", ".h"})
    tests = sources(root, "tests", {".cpp", ".h"})
    problems = []
    for row in rows:
        if len(row) != 3:
            problems.append(f"row with {len(row)} cells: {row}")
            continue
        functions = re.findall(r"`([^`]+)`", row[1])
        names = re.findall(r"`([^`]+)`", row[2])
        if not functions or not names:
            problems.append(f"row without a function or a test: {row[0]}")
        homes = []
        for f in functions:
            found = defining_files(src, f)
            if not found:
                problems.append(f"no definition of {f} in src/")
            homes += found
        for t in names:
            test = find_test(tests, t)
            if test is None:
                problems.append(f"no test {t} in tests/")
            elif not belongs(test, functions, homes):
                problems.append(f"{t} ({test[0]}) neither sits in the tests of the room of "
                                f"{', '.join(functions)} nor names it")
    if not rows:
        problems.append("the rules table is empty")
    for p in problems:
        print(p)
    print(f"{len(rows)} rules checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
