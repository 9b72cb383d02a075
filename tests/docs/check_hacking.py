#!/usr/bin/env python3
"""Checks that docs/HACKING.md stays true: every function named in its table
of rules is defined in src/, and every test named there exists in tests/.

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
    return [p.read_text(errors="replace") for p in (root / folder).rglob("*")
            if p.suffix in suffixes and p.is_file()]


def defines(texts, function):
    """A definition: the name and its '(' on a line that starts at column 0
    (a free function or an out-of-class member), where a '{' comes before
    any ';' (which would make it a declaration)."""
    pattern = re.compile(r"^\S[^\n]*?(?<![\w:])" + re.escape(function) + r"\(", re.MULTILINE)
    for t in texts:
        for m in pattern.finditer(t):
            rest = t[m.end():]
            brace, semicolon = rest.find("{"), rest.find(";")
            if brace >= 0 and (semicolon < 0 or brace < semicolon):
                return True
    return False


def has_test(texts, name):
    suite, case = name.split(".")
    pattern = re.compile(r"\bTEST(?:_F|_P)?\(\s*" + re.escape(suite) + r",\s*" +
                         re.escape(case) + r"\s*\)")
    return any(pattern.search(t) for t in texts)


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
        problems += [f"no definition of {f} in src/" for f in functions
                     if not defines(src, f)]
        problems += [f"no test {t} in tests/" for t in names if not has_test(tests, t)]
    if not rows:
        problems.append("the rules table is empty")
    for p in problems:
        print(p)
    print(f"{len(rows)} rules checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
