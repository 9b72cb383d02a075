#!/usr/bin/env python3
"""Checks that docs/HACKING.md and README.md stay true where a claim can be
checked by name:

- every function named in HACKING.md's table of rules is defined in src/,
  every test named there exists in tests/, and each test belongs to its row:
  it sits in the tests of the room where one of the row's functions is
  defined, or its body, its fixture or its file names one of them;
- every file or folder of the tree named in backticks in either document
  exists, `src/x/name.*` meaning some file of that stem;
- every name said to live in a file, "`name` (`src/x/file.cpp`)" or
  "(`name`, `src/x/file.*`)", is defined there;
- every test `Suite.Case` named anywhere in HACKING.md exists in tests/;
- every CTest case named in either document (`style.rooms`) is added by the
  build.

Each failure names the document, the line and the claim.

Usage: check_hacking.py REPOSITORY
"""
import pathlib
import re
import sys

SECTION = "## The rules and where they live"
DOCUMENTS = ["docs/HACKING.md", "README.md"]
CPP_SUFFIXES = {".cpp", ".h", ".c"}
# A C++ name, perhaps with its class: `play_command`, `Board::grab`.
IDENTIFIER = r"[A-Za-z_]\w*(?:::[A-Za-z_]\w*)*"
# Backticked names in a list: `a`, `b` and `c`.
NAME_LIST = r"`" + IDENTIFIER + r"`(?:(?:,\s*|\s+and\s+|,\s+and\s+|\s+or\s+)`" + IDENTIFIER + r"`)*"
PATH = r"`([\w.-]+/[\w./*-]*)`"
TEST_NAME = re.compile(r"`([A-Z][A-Za-z0-9]*\.[A-Z][A-Za-z0-9]*)`")


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def prose(text):
    """The text without its fenced code blocks, whose backticks pair with
    nothing; their lines stay, blank, so that line numbers hold."""
    return re.sub(r"^```.*?^```[^\n]*", lambda m: "\n" * m.group(0).count("\n"), text,
                  flags=re.MULTILINE | re.DOTALL)


def table_rows(text):
    """The table rows of the rules section, as (line, cells)."""
    start = text.index(SECTION)
    end = text.find("\n## ", start + len(SECTION))
    first = line_of(text, start)
    rows = []
    for n, line in enumerate(text[start:end if end >= 0 else None].splitlines()):
        if not line.startswith("|") or set(line) <= set("|- "):
            continue
        rows.append((first + n, [cell.strip() for cell in line.strip("|").split("|")]))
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


def check_rules_table(text, src, tests):
    """Each row of the rules table: its functions defined in src/, its tests
    in tests/, each test belonging to its row."""
    rows = table_rows(text)
    problems = []
    for line, row in rows:
        where = f"docs/HACKING.md:{line}: {row[0]}:"
        if len(row) != 3:
            problems.append(f"{where} a row of {len(row)} cells")
            continue
        functions = re.findall(r"`([^`]+)`", row[1])
        names = re.findall(r"`([^`]+)`", row[2])
        if not functions or not names:
            problems.append(f"{where} no function or no test")
        homes = []
        for f in functions:
            found = defining_files(src, f)
            if not found:
                problems.append(f"{where} no definition of {f} in src/")
            homes += found
        for t in names:
            test = find_test(tests, t)
            if test is None:
                problems.append(f"{where} no test {t} in tests/")
            elif not belongs(test, functions, homes):
                problems.append(f"{where} {t} ({test[0]}) neither sits in the tests of the room of "
                                f"{', '.join(functions)} nor names it")
    if not rows:
        problems.append("docs/HACKING.md: the rules table is empty")
    return len(rows), problems


def tree_folders(root):
    """The top folders of the tree a document may name: not the builds."""
    return {p.name for p in root.iterdir() if p.is_dir() and not p.name.startswith((".", "build"))}


def files_of(root, path):
    """The files a named path stands for: `x.*` is every file of stem x."""
    if path.endswith(".*"):
        stem = root / path[:-2]
        return sorted(stem.parent.glob(stem.name + ".*")) if stem.parent.is_dir() else []
    target = root / path
    return [target] if target.exists() else []


def check_named_files(root, name, text):
    """Every file or folder of the tree named in backticks exists: the first
    word of a backticked text, when it has a '/' and starts with a folder of
    the tree (build folders, system paths and install layouts are not)."""
    folders = tree_folders(root)
    problems = []
    for m in re.finditer(r"`([^`\s]+)[^`]*`", text):
        path = m.group(1)
        if "/" not in path or path.split("/")[0] not in folders:
            continue
        if not files_of(root, path):
            problems.append(f"{name}:{line_of(text, m.start())}: no {path} in the tree")
    return problems


def defines(path, text, name):
    """Whether this file defines `name`: a function (defining_files), a
    class, struct, enum or alias, a variable, constant, enumerator or macro.
    In a file that is no C++ (CMake, Python), a mention is enough."""
    if path.suffix not in CPP_SUFFIXES:
        return re.search(r"(?<![\w.])" + re.escape(name) + r"(?!\w)", text) is not None
    if defining_files({path: text}, name):
        return True
    last = re.escape(name.split("::")[-1])
    kinds = [
        r"^\s*(?:template\s*<[^>]*>\s*)?(?:class|struct|union|enum(?:\s+class)?)\s+" + last +
        r"\b[^;]*?\{",
        r"^\s*using\s+" + last + r"\s*=",
        r"^\s*#\s*define\s+" + last + r"\b",
        # A variable or constant of the file, perhaps an array.
        r"^\S[^\n(]*?[\s*&]" + last + r"\s*(?:\[[^\]]*\])*\s*(?:=|\{|;)",
        # An enumerator.
        r"^\s+" + last + r"\s*(?:=[^,\n]*)?,?\s*(?://.*)?$",
    ]
    return any(re.search(k, text, re.MULTILINE) for k in kinds)


def located_names(text):
    """(offset, names, path) for every "`a` (`path`" and "(`a`, `path`":
    names said to live in a file."""
    found = []
    for pattern in (r"(" + NAME_LIST + r")\s*\(" + PATH, r"\((" + NAME_LIST + r"),\s*" + PATH):
        for m in re.finditer(pattern, text):
            found.append((m.start(), re.findall(r"`([^`]+)`", m.group(1)), m.group(2)))
    return sorted(found)


def check_located_names(root, name, text):
    """Every name said to live in a file is defined in it; a folder is not
    looked into."""
    problems = []
    for offset, names, path in located_names(text):
        files = files_of(root, path)
        if files and all(f.is_dir() for f in files):
            continue
        texts = {f.relative_to(root): f.read_text(errors="replace") for f in files if f.is_file()}
        for n in names:
            if not any(defines(p, t, n) for p, t in texts.items()):
                problems.append(f"{name}:{line_of(text, offset)}: {n} is not defined in {path}")
    return problems


def check_test_names(text, tests):
    """Every test Suite.Case named anywhere in HACKING.md exists (those of
    the rules table are checked with their rows)."""
    in_table = {line for line, _ in table_rows(text)}
    problems = []
    for m in TEST_NAME.finditer(text):
        if line_of(text, m.start()) in in_table:
            continue
        if find_test(tests, m.group(1)) is None:
            problems.append(f"docs/HACKING.md:{line_of(text, m.start())}: no test {m.group(1)} "
                            "in tests/")
    return problems


def ctest_cases(root):
    """{prefix: [(the CMake file's text, the rest of the name)]} of every
    add_test(NAME prefix.rest): a rest made of a variable is any word of
    that file (the argument of its function, an item of its list)."""
    cases = {}
    for path in list(root.glob("tests/**/CMakeLists.txt")) + [root / "CMakeLists.txt"]:
        text = path.read_text(errors="replace")
        for m in re.finditer(r"add_test\(\s*NAME\s+([a-z0-9]+)\.(\S+)", text):
            cases.setdefault(m.group(1), []).append((text, m.group(2).rstrip(")")))
    return cases


def is_ctest_case(cases, prefix, rest):
    """Whether prefix.rest is a case: a literal one, or one whose variable
    parts are words of its CMake file."""
    for text, pattern in cases.get(prefix, []):
        parts = re.split(r"\$\{\w+\}", pattern)
        m = re.fullmatch(r"([\w.]+)".join(re.escape(p) for p in parts), rest)
        if m and all(re.search(r"(?<![\w.${])" + re.escape(word) + r"(?![\w.}])", text)
                     for word in m.groups()):
            return True
    return False


def check_ctest_names(root, name, text):
    """Every CTest case named in backticks (`packaging.metainfo_is_valid`)
    is added by the build: a name whose first part is the first part of a
    case's."""
    cases = ctest_cases(root)
    problems = []
    for m in re.finditer(r"`([a-z0-9]+)\.([a-z0-9_]+)`", text):
        if m.group(1) in cases and not is_ctest_case(cases, m.group(1), m.group(2)):
            problems.append(f"{name}:{line_of(text, m.start())}: no CTest case "
                            f"{m.group(1)}.{m.group(2)}")
    return problems


def main():
    root = pathlib.Path(sys.argv[1])
    documents = {name: prose((root / name).read_text()) for name in DOCUMENTS}
    hacking = documents["docs/HACKING.md"]
    src = sources(root, "src", {".cpp", ".h"})
    tests = sources(root, "tests", {".cpp", ".h"})
    rules, problems = check_rules_table(hacking, src, tests)
    problems += check_test_names(hacking, tests)
    for name, text in documents.items():
        problems += check_named_files(root, name, text)
        problems += check_located_names(root, name, text)
        problems += check_ctest_names(root, name, text)
    for p in problems:
        print(p)
    print(f"{rules} rules checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
