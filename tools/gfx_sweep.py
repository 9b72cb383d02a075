#!/usr/bin/env python3
"""Runs the real game on a few hundred damaged copies of the built gfx.dat
under Xvfb and prints what became of each kind of damage.

Usage: tools/gfx_sweep.py [--run-dir build/run] [--seed 10] [--kind K] [--limit N] [--verbose]

The copies are made with a fixed seed, so every run tries the same files:
  truncated   the file cut at offsets from 12 bytes up to its size
  flip1/8/64  1, 8 or 64 random bytes of the packed file changed
  packed-head each of the first 64 bytes of the packed file changed
  object-head one byte of each object's header, in the uncompressed form
  pixels      pixel bytes changed in the uncompressed form: a whole file

Outcomes:
  clean failure  exit status 1 with the game's "Datafile gfx.dat ..." message
  ran            still running with the intro on screen (the screen shows
                 more than the black root and the white window, which only
                 happens once the file has been accepted); stopped by us
  crash          ended by a signal, or any other exit status or silent exit
  hang           still running at the deadline with a blank window
The splash image is left out, so nothing but the intro draws a picture.
Goal: no crash and no hang. The exit status is 1 when there was either.
"""

import argparse
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

from xvfb import SweepDisplay

DATA_FILES = ["peng.wav", "up.wav", "paper.wav", "orc.wav"]
MESSAGE = "Datafile gfx.dat"
# A refused file ends within a second or two of start-up; an accepted one
# shows the intro about as soon. Anything still blank by then is stuck.
DEADLINE_SECONDS = 15
POLL_SECONDS = 0.25
BLANK_SCREEN_COLOURS = 2
TRUNCATIONS_EVEN = 60
FLIPS_PER_SIZE = 40
PACKED_HEAD_BYTES = 64
PIXEL_CASES = 10


def object_headers(plain):
    """Offsets of each root object's 12-byte header in an uncompressed
    datafile ("slh.ALL." first), behind its properties."""
    at = 12
    headers = []
    for _ in range(struct.unpack(">I", plain[8:12])[0]):
        while plain[at:at + 4] == b"prop":
            at += 12 + struct.unpack(">I", plain[at + 8:at + 12])[0]
        headers.append(at)
        at += 12 + struct.unpack(">I", plain[at + 4:at + 8])[0]
    return headers


class Copy:
    """One damaged copy, kept as the changes to make so that a few hundred of
    them need no more memory than one."""

    def __init__(self, kind, what, base, cut=None, changes=()):
        self.kind, self.what, self.base, self.cut, self.changes = kind, what, base, cut, list(changes)

    def data(self, forms):
        data = bytearray(forms[self.base][:self.cut])
        for at, xor in self.changes:
            data[at] ^= xor
        return bytes(data)


def changes_at(positions, rng):
    return [(at, rng.randrange(1, 256)) for at in positions]


def damaged_copies(packed, plain, seed):
    """Every copy to try, the same ones on every run with the same seed."""
    rng = random.Random(seed)
    cases = []
    size = len(packed)
    cuts = {12, size - 1}
    at = 16
    while at < size:
        cuts.add(at)
        at *= 2
    cuts.update(12 + (size - 12) * i // TRUNCATIONS_EVEN for i in range(TRUNCATIONS_EVEN))
    for cut in sorted(cuts):
        cases.append(Copy("truncated", "first %d bytes" % cut, "packed", cut=cut))
    for count in (1, 8, 64):
        for _ in range(FLIPS_PER_SIZE):
            positions = rng.sample(range(size), count)
            cases.append(Copy("flip%d" % count, "bytes %s" % sorted(positions)[:3], "packed",
                              changes=changes_at(positions, rng)))
    for at in range(PACKED_HEAD_BYTES):
        cases.append(Copy("packed-head", "byte %d" % at, "packed", changes=changes_at([at], rng)))
    headers = object_headers(plain)
    for index, header in enumerate(headers):
        at = header + rng.randrange(12)
        cases.append(Copy("object-head", "object %d byte %d" % (index, at - header), "plain",
                          changes=changes_at([at], rng)))
    first_picture = headers[3] + 12 + 6  # the game-over picture's pixels
    for _ in range(PIXEL_CASES):
        positions = [first_picture + rng.randrange(160000) for _ in range(8)]
        cases.append(Copy("pixels", "8 pixels of object 3", "plain", changes=changes_at(positions, rng)))
    return cases


class Display(SweepDisplay):
    def game_env(self):
        env = self.env()
        # No message-box program: Allegro writes the message out instead.
        env["PATH"] = "/nonexistent"
        return env


def run_game(game, work, display):
    """Outcome and detail of one run on whatever gfx.dat is in `work`."""
    with open(os.path.join(work, "output.txt"), "w+") as output:
        process = subprocess.Popen([game], cwd=work, env=display.game_env(), stdout=output,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.time() + DEADLINE_SECONDS
        outcome = None
        while time.time() < deadline:
            if process.poll() is not None:
                break
            if display.screen_colours() > BLANK_SCREEN_COLOURS and process.poll() is None:
                outcome = ("ran", "intro on screen")
                break
            time.sleep(POLL_SECONDS)
        if process.poll() is None:
            process.kill()
            process.wait()
            if outcome is None:
                outcome = ("hang", "blank window after %d s" % DEADLINE_SECONDS)
        output.seek(0)
        text = output.read()
    if outcome:
        return outcome
    status = process.returncode
    message = next((line for line in text.splitlines() if MESSAGE in line), "")
    if status == 1 and message:
        return ("clean failure", message)
    if status < 0:
        return ("crash", "signal %s" % signal.Signals(-status).name)
    return ("crash", "status %d, output %r" % (status, text[-200:]))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--run-dir", default=os.path.join(here, "..", "build", "run"))
    parser.add_argument("--seed", type=int, default=10)
    parser.add_argument("--dat", default="/usr/bin/dat",
                        help="Allegro's dat tool, the one the build packs gfx.dat with")
    parser.add_argument("--kind", help="try only copies of this kind of damage")
    parser.add_argument("--limit", type=int, default=0, help="try only the first N copies")
    parser.add_argument("--verbose", action="store_true", help="print every case")
    args = parser.parse_args()

    run_dir = os.path.abspath(args.run_dir)
    game = os.path.join(run_dir, "zirkulon")
    for needed in (game, os.path.join(run_dir, "gfx.dat")):
        if not os.path.exists(needed):
            sys.exit("%s is missing: build the game first (tools/build.sh)" % needed)

    scratch = tempfile.mkdtemp(prefix="zirk-gfx-sweep-")
    display = None
    try:
        for name in DATA_FILES:
            if os.path.exists(os.path.join(run_dir, name)):
                shutil.copy(os.path.join(run_dir, name), scratch)
        with open(os.path.join(run_dir, "gfx.dat"), "rb") as f:
            packed = f.read()
        plain_path = os.path.join(scratch, "plain.dat")
        shutil.copy(os.path.join(run_dir, "gfx.dat"), plain_path)
        subprocess.run([args.dat, plain_path, "-c0", "-s1"], check=True, stdout=subprocess.DEVNULL)
        with open(plain_path, "rb") as f:
            plain = f.read()
        os.remove(plain_path)

        cases = damaged_copies(packed, plain, args.seed)
        if args.kind:
            cases = [c for c in cases if c.kind == args.kind]
        if args.limit:
            cases = cases[:args.limit]
        display = Display()
        table = {}
        bad = []
        forms = {"packed": packed, "plain": plain}
        for number, copy in enumerate(cases, 1):
            kind, what = copy.kind, copy.what
            with open(os.path.join(scratch, "gfx.dat"), "wb") as f:
                f.write(copy.data(forms))
            started = time.time()
            outcome, detail = run_game(game, scratch, display)
            table.setdefault(kind, {}).setdefault(outcome, 0)
            table[kind][outcome] += 1
            if outcome in ("crash", "hang"):
                bad.append((kind, what, outcome, detail))
            if args.verbose:
                print("%3d %-11s %-28s %4.1fs %-13s %s" % (number, kind, what, time.time() - started, outcome,
                                                           detail), flush=True)
    finally:
        if display:
            display.close()
        shutil.rmtree(scratch, ignore_errors=True)

    outcomes = ["clean failure", "ran", "crash", "hang"]
    print("%-12s %6s" % ("damage", "copies") + "".join(" %14s" % o for o in outcomes))
    totals = {o: 0 for o in outcomes}
    for kind in table:
        row = table[kind]
        print("%-12s %6d" % (kind, sum(row.values())) + "".join(" %14d" % row.get(o, 0) for o in outcomes))
        for o in outcomes:
            totals[o] += row.get(o, 0)
    print("%-12s %6d" % ("all", sum(totals.values())) + "".join(" %14d" % totals[o] for o in outcomes))
    for kind, what, outcome, detail in bad:
        print("%s: %s %s: %s" % (outcome.upper(), kind, what, detail))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
