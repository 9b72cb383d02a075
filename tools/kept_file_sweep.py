#!/usr/bin/env python3
"""Runs the game's own loaders and savers of settings.ini and hiscores.bin
(`zirk-kept-probe`) over a few hundred damaged copies and prints how each
kind of damage ended.

Usage: tools/kept_file_sweep.py [--probe build/tools/zirk-kept-probe] [--seed 7]
                                [--file settings|scores] [--verbose]

The copies are made with a fixed seed, so every run tries the same files:
  truncated   a good file cut at every offset
  flip1/8     1 or 8 random bytes of a good file changed
  random      random bytes, of a table's size and of other sizes
  oversized   a good file with bytes after its end, up to a megabyte
  limit       settings at and just under the 64 KiB the game reads, whose
              change grows the file by a byte
  lines       settings of tens of thousands of bad or blank lines
  names       score tables with a control byte in a name, or out of order
  not a file  a folder, a FIFO, a dangling link, a loop of links, a device

Each copy is loaded, changed (a row added, the sound and scale switched) and
saved, as the game does, and then looked at again.

Outcomes, held:
  read      a good file, taken as it is, and the change saved and read back
  refused   a change not kept: the file left as it was, named on stderr
  aside     a damaged table kept aside byte for byte, named on stderr, the
            default table in its place and saved anew
  default   nothing that is a file at the name: the defaults, the thing left
Fell:
  crash     ended by a signal or a status other than 0
  hang      still running at the deadline
  noisy     more than five lines on stderr
  silent    bad data taken, or a change lost, without a line on stderr
  lost      the file's bytes gone without a copy kept aside
  bad write a file written that the loader itself would refuse
The exit status is 1 when any copy fell.
"""

import argparse
import os
import random
import shutil
import stat
import subprocess
import sys
import tempfile

DEADLINE_SECONDS = 10
MOST_STDERR_LINES = 5
ROW_BYTES = 18
TABLE_BYTES = 5 * ROW_BYTES
SETTINGS_LIMIT = 64 * 1024
FLIPS_PER_SIZE = 40
RANDOM_TABLES = 40
RANDOM_SIZES = 20

GOOD_SETTINGS = b"# mine\nscale = 2\nfullscreen = off\nsound = on\nvolume = 3\n"
GOOD_ROWS = [(b"Z Z", 65535), (b"ABCDEFGHIJKLMNOP", 300), (b"QQ7", 20), (b"ANNA", 5), (b"BERT", 0)]


def table_of(rows):
    return b"".join(name.ljust(16, b"\0")[:16] + bytes([s & 0xFF, s >> 8]) for name, s in rows)


GOOD_TABLE = table_of(GOOD_ROWS)


def table_is_good(data):
    """The loader's rule, written again: whole rows, five at most, names of
    printable bytes or zeros, scores from high to low."""
    if len(data) > TABLE_BYTES or len(data) % ROW_BYTES:
        return False
    scores = []
    for at in range(0, len(data), ROW_BYTES):
        if any(b != 0 and not 32 <= b <= 126 for b in data[at:at + 16]):
            return False
        scores.append(data[at + 16] | data[at + 17] << 8)
    return scores == sorted(scores, reverse=True)


def flipped(original, rng, flips):
    data = bytearray(original)
    for at in rng.sample(range(len(data)), min(flips, len(data))):
        data[at] ^= rng.randrange(1, 256)
    return bytes(data)


def noise(rng, size):
    return bytes(rng.randrange(256) for _ in range(size))


def common_copies(good, rng):
    out = [("truncated", "cut at %d" % cut, good[:cut]) for cut in range(len(good) + 1)]
    for flips in (1, 8):
        for _ in range(FLIPS_PER_SIZE):
            out.append(("flip%d" % flips, "%d bytes" % flips, flipped(good, rng, flips)))
    for _ in range(RANDOM_SIZES):
        size = rng.randrange(1, 70000)
        out.append(("random", "%d bytes" % size, noise(rng, min(size, 256)) + bytes(max(0, size - 256))))
    for extra in (1, 17, 4096, 1 << 20):
        out.append(("oversized", "%d bytes more" % extra, good + noise(rng, min(extra, 64)) + bytes(max(0, extra - 64))))
    return out


def settings_copies(rng):
    out = common_copies(GOOD_SETTINGS, rng)
    keys = b"scale = 2\nfullscreen = off\nsound = on\n"
    for under in (0, 1, 2, 40):
        size = SETTINGS_LIMIT - under
        comment = b"#" + b"x" * (size - len(keys) - 2) + b"\n"
        out.append(("limit", "%d bytes" % size, comment + keys))
    out.append(("limit", "blank lines to the limit", b"\n" * (SETTINGS_LIMIT - len(keys)) + keys))
    out.append(("lines", "32768 bad lines", b"junk\n" * 32768))
    out.append(("lines", "13107 lines of =", b"=\n" * 13107))
    out.append(("lines", "a line of 60000 bytes", b"scale = " + b"9" * 60000 + b"\n"))
    return out


def score_copies(rng):
    out = common_copies(GOOD_TABLE, rng)
    for _ in range(RANDOM_TABLES):
        out.append(("random", "a table's size", noise(rng, TABLE_BYTES)))
    for row in range(5):
        for byte in (1, 9, 127, 200):
            data = bytearray(GOOD_TABLE)
            data[row * ROW_BYTES + 1] = byte
            out.append(("names", "row %d byte %d" % (row, byte), bytes(data)))
    out.append(("names", "low to high", table_of(list(reversed(GOOD_ROWS)))))
    out.append(("names", "two rows swapped", table_of([GOOD_ROWS[1], GOOD_ROWS[0]] + GOOD_ROWS[2:])))
    return out


def make_not_a_file(kind, at):
    if kind == "folder":
        os.mkdir(at)
        with open(os.path.join(at, "inside"), "wb") as f:
            f.write(b"keep")
    elif kind == "FIFO":
        os.mkfifo(at)
    elif kind == "dangling link":
        os.symlink("/nowhere/at/all/file", at)
    elif kind == "loop of links":
        os.symlink(os.path.basename(at), at)
    elif kind == "device":
        os.symlink("/dev/zero", at)


NOT_FILES = ["folder", "FIFO", "dangling link", "loop of links", "device"]


def run(probe, mode, path):
    try:
        done = subprocess.run([probe, mode, path], capture_output=True, timeout=DEADLINE_SECONDS)
    except subprocess.TimeoutExpired:
        return None
    return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


def kind_of(path):
    try:
        return stat.S_IFMT(os.lstat(path).st_mode)
    except FileNotFoundError:
        return None


def probe_copy(probe, kind, path, data, not_a_file):
    """Puts the copy (or the thing that is no file) at `path` and runs the
    probe on it: (what stood there before, (status, out, err)), or a verdict
    instead of the run when it hung, crashed or said too much."""
    if not_a_file:
        make_not_a_file(not_a_file, path)
    else:
        with open(path, "wb") as f:
            f.write(data)
    before = kind_of(path)
    ran = run(probe, kind, path)
    if ran is None:
        return before, "hang"
    status, _, err = ran
    if status != 0:
        return before, "crash"
    if len(err.splitlines()) > MOST_STDERR_LINES:
        return before, "noisy"
    return before, ran


def judge_settings(probe, scratch, data, not_a_file):
    folder = os.path.join(scratch, "config", "zirkulon")
    os.makedirs(folder, mode=0o700)
    os.chmod(os.path.dirname(folder), 0o700)
    path = os.path.join(folder, "settings.ini")
    before, ran = probe_copy(probe, "settings", path, data, not_a_file)
    if isinstance(ran, str):
        return ran
    status, out, err = ran
    if out.splitlines()[-1] == "saved":
        with open(path, "rb") as f:
            now = f.read()
        if len(now) > SETTINGS_LIMIT:
            return "bad write"
        again = run(probe, "read-settings", path)
        if again is None or again[0] != 0 or "too large" in again[2]:
            return "bad write"
        first = out.splitlines()[0].split()
        sound = 1 - int(first[5])
        if again[1].split() != ["scale", "3", "fullscreen", first[3], "sound", str(sound)]:
            return "silent"
        return "read"
    if not err.strip():
        return "silent"
    if not_a_file:
        return "default" if kind_of(path) == before else "lost"
    with open(path, "rb") as f:
        return "refused" if f.read() == data else "lost"


def judge_scores(probe, scratch, data, not_a_file):
    path = os.path.join(scratch, "hiscores.bin")
    before, ran = probe_copy(probe, "scores", path, data, not_a_file)
    if isinstance(ran, str):
        return ran
    status, out, err = ran
    lines = out.splitlines()
    loaded = lines[0] == "loaded -1"
    saved = lines[-1] == "saved"
    rows = [line.split(" ", 3) for line in lines[1:6]]
    asides = [n for n in os.listdir(scratch) if n.startswith("hiscores.bin.damaged-")]
    if saved and kind_of(path) == stat.S_IFREG:
        with open(path, "rb") as f:
            if not table_is_good(f.read()):
                return "bad write"
    if not saved and not err.strip():
        return "silent"
    if not_a_file:
        if loaded:
            return "silent"
        return "default" if kind_of(path) == before and not asides else "lost"
    if loaded:
        if not table_is_good(data):
            return "silent"
        return "read" if saved else "refused"
    if not table_is_good(data):
        if len(asides) != 1:
            return "lost"
        with open(os.path.join(scratch, asides[0]), "rb") as f:
            if f.read() != data:
                return "lost"
        if not err.strip():
            return "silent"
        if any(int(r[2]) != 10 or (len(r) > 3 and r[3] != "Gamer") for r in rows):
            return "silent"
        return "aside"
    return "lost"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--probe", default="build/tools/zirk-kept-probe")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--file", choices=["settings", "scores"])
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    probe = os.path.abspath(args.probe)
    files = [args.file] if args.file else ["settings", "scores"]
    held = {"read", "refused", "aside", "default"}
    fell_any = False
    for which in files:
        rng = random.Random(args.seed)
        copies = settings_copies(rng) if which == "settings" else score_copies(rng)
        copies += [("not a file", kind, None) for kind in NOT_FILES]
        judge = judge_settings if which == "settings" else judge_scores
        table = {}
        for kind, what, data in copies:
            scratch = tempfile.mkdtemp(prefix="zirk-kept-sweep-")
            try:
                outcome = judge(probe, scratch, data, what if data is None else None)
            finally:
                shutil.rmtree(scratch, ignore_errors=True)
            table.setdefault(kind, {}).setdefault(outcome, 0)
            table[kind][outcome] += 1
            if outcome not in held:
                fell_any = True
            if args.verbose or outcome not in held:
                print("%-9s %-10s %-26s %s" % (which, kind, what, outcome))
        outcomes = ["read", "refused", "aside", "default", "crash", "hang", "noisy", "silent", "lost", "bad write"]
        print("\n%s: %d copies" % (which, len(copies)))
        print("| damage | " + " | ".join(outcomes) + " |")
        print("|---" * (len(outcomes) + 1) + "|")
        for kind, counts in table.items():
            print("| %s | " % kind + " | ".join(str(counts.get(o, 0)) for o in outcomes) + " |")
    return 1 if fell_any else 0


if __name__ == "__main__":
    sys.exit(main())
