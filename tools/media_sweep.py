#!/usr/bin/env python3
"""Runs the real game under Xvfb on damaged copies of the splash card
(allegro.tga) and of the sounds, and prints what became of each kind of
damage.

Usage: tools/media_sweep.py [--run-dir build/run] [--seed 26] [--file tga|wav] [--kind K]
                            [--limit N] [--verbose]

The copies are made with a fixed seed, so every run tries the same files:
  truncated   the file cut at offsets from 1 byte up to its size
  header      one byte of the header (TGA: its 18 bytes; WAV: its 44) changed
  flip8       8 random bytes of the first 64 changed
  sizes       the size fields set to extremes: colour-map lengths and entry
              sizes, width, height, depth and type (TGA); chunk lengths, data
              length, channels, bits, rate and format (WAV)
  rle         the TGA's type changed to its RLE form (the pixels stay plain)
A damaged sound is put at the names of all four sounds, and the game is led
from the intro (orc.wav) into a game (peng.wav, up.wav) and its game over
(paper.wav), so that every one of them is loaded.

Outcomes:
  refused  the game said "<file> is not used: ..." and ran on
  accepted the game said nothing about the file and ran on
  crash    it ended by itself (a signal or any exit status) before we stopped it
  hang     no picture on screen by the deadline (the splash counts)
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

DATA_FILES = ["gfx.dat", "peng.wav", "up.wav", "paper.wav", "orc.wav", "allegro.tga"]
SOUNDS = ["peng.wav", "up.wav", "paper.wav", "orc.wav"]
DEADLINE_SECONDS = 15
POLL_SECONDS = 0.25
BLANK_SCREEN_COLOURS = 2
# Pauses for the screens the keys lead through, so that each loads its sounds.
SCREEN_SECONDS = 1.5
# The splash is held a second and faded in and out before the intro.
SPLASH_SECONDS = 3
TRUNCATIONS = 8
HEADER_CASES = 12
FLIP_CASES = 8
TGA_HEADER = 18
WAV_HEADER = 44


class Copy:
    def __init__(self, kind, what, data):
        self.kind, self.what, self.data = kind, what, data


def patched(data, at, fmt, value):
    out = bytearray(data)
    struct.pack_into(fmt, out, at, value)
    return bytes(out)


def common_copies(data, header, rng):
    cases = []
    size = len(data)
    for i in range(TRUNCATIONS):
        cut = 1 + (size - 1) * i // TRUNCATIONS
        cases.append(Copy("truncated", "first %d bytes" % cut, data[:cut]))
    for _ in range(HEADER_CASES):
        at = rng.randrange(header)
        out = bytearray(data)
        out[at] ^= rng.randrange(1, 256)
        cases.append(Copy("header", "byte %d" % at, bytes(out)))
    for _ in range(FLIP_CASES):
        out = bytearray(data)
        positions = rng.sample(range(min(64, size)), 8)
        for at in positions:
            out[at] ^= rng.randrange(1, 256)
        cases.append(Copy("flip8", "bytes %s" % sorted(positions)[:3], bytes(out)))
    return cases


def tga_copies(card, rng):
    cases = common_copies(card, TGA_HEADER, rng)
    sizes = [("colour-map length %d" % n, patched(card, 5, "<H", n)) for n in (0, 255, 257, 1024, 65535)]
    sizes += [("colour-map from %d" % n, patched(card, 3, "<H", n)) for n in (1, 255)]
    sizes += [("entry size %d" % n, patched(card, 7, "B", n)) for n in (0, 8, 15, 255)]
    sizes += [("width %d" % n, patched(card, 12, "<H", n)) for n in (0, 201, 401, 65535)]
    sizes += [("height %d" % n, patched(card, 14, "<H", n)) for n in (0, 101, 65535)]
    sizes += [("depth %d" % n, patched(card, 16, "B", n)) for n in (0, 16, 24, 32, 255)]
    sizes += [("type %d" % n, patched(card, 2, "B", n)) for n in (0, 2, 3, 4, 32, 255)]
    big = patched(patched(patched(patched(card, 2, "B", 2), 1, "B", 0), 12, "<H", 65535), 14, "<H", 65535)
    sizes.append(("65535 x 65535 true colour of 32 bits", patched(big, 16, "B", 32)))
    cases += [Copy("sizes", what, data) for what, data in sizes]
    cases.append(Copy("rle", "type 9", patched(card, 2, "B", 9)))
    return cases


def wav_copies(sound, rng):
    cases = common_copies(sound, WAV_HEADER, rng)
    sizes = [("data length 0x%x" % n, patched(sound, 40, "<I", n))
             for n in (0, 1, 0x7fffffff, 0x80000000, 0xffffffff, len(sound) - 43)]
    sizes += [("RIFF length 0x%x" % n, patched(sound, 4, "<I", n)) for n in (0, 0xffffffff)]
    sizes += [("fmt length %d" % n, patched(sound, 16, "<I", n)) for n in (0, 14, 18, 0xffffffff)]
    sizes += [("format %d" % n, patched(sound, 20, "<H", n)) for n in (0, 2, 3, 0xfffe)]
    sizes += [("channels %d" % n, patched(sound, 22, "<H", n)) for n in (0, 2, 3, 65535)]
    sizes += [("rate %d" % n, patched(sound, 24, "<I", n)) for n in (0, 1, 192000, 0xffffffff)]
    sizes += [("bits %d" % n, patched(sound, 34, "<H", n)) for n in (0, 8, 12, 24, 32, 65535)]
    cases += [Copy("sizes", what, data) for what, data in sizes]
    return cases


def run_game(game, work, display, file_names, through_a_game):
    """Outcome and detail of one run on the files in `work`."""
    with open(os.path.join(work, "output.txt"), "w+", errors="replace") as output:
        process = subprocess.Popen([game], cwd=work, env=display.env(), stdout=output,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.time() + DEADLINE_SECONDS
        shown = False
        while time.time() < deadline and process.poll() is None:
            if display.screen_colours() > BLANK_SCREEN_COLOURS:
                shown = True
                break
            time.sleep(POLL_SECONDS)
        if shown and process.poll() is None:
            time.sleep(SPLASH_SECONDS)
        if shown and through_a_game and process.poll() is None:
            # Past the intro, into a game, and out of it through its game over.
            display.keys("Escape", "Return", "Escape", "Escape", pause=SCREEN_SECONDS)
        alive = process.poll() is None
        if alive:
            process.kill()
            process.wait()
        output.seek(0)
        text = output.read()
    said = [line for line in text.splitlines()
            if any(line.startswith("Zirkulon: %s is not used: " % name) for name in file_names)]
    if not alive:
        status = process.returncode
        if status < 0:
            return ("crash", "signal %s" % signal.Signals(-status).name)
        return ("crash", "status %d, output %r" % (status, text[-200:]))
    if not shown:
        return ("hang", "blank window after %d s" % DEADLINE_SECONDS)
    if said:
        return ("refused", said[0])
    return ("accepted", "")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--run-dir", default=os.path.join(here, "..", "build", "run"))
    parser.add_argument("--seed", type=int, default=26)
    parser.add_argument("--file", choices=["tga", "wav"], help="damage only this kind of file")
    parser.add_argument("--kind", help="try only copies of this kind of damage")
    parser.add_argument("--limit", type=int, default=0, help="try only the first N copies of each file")
    parser.add_argument("--verbose", action="store_true", help="print every case")
    args = parser.parse_args()

    run_dir = os.path.abspath(args.run_dir)
    game = os.path.join(run_dir, "zirkulon")
    for needed in [game] + [os.path.join(run_dir, name) for name in DATA_FILES]:
        if not os.path.exists(needed):
            sys.exit("%s is missing: build the game first (tools/build.sh)" % needed)

    rng = random.Random(args.seed)
    with open(os.path.join(run_dir, "allegro.tga"), "rb") as f:
        card = f.read()
    with open(os.path.join(run_dir, "peng.wav"), "rb") as f:
        sound = f.read()
    plans = []
    if args.file in (None, "tga"):
        plans.append(("allegro.tga", ["allegro.tga"], tga_copies(card, rng), False))
    if args.file in (None, "wav"):
        plans.append(("sounds", SOUNDS, wav_copies(sound, rng), True))

    scratch = tempfile.mkdtemp(prefix="zirk-media-sweep-")
    display = None
    table = {}
    bad = []
    try:
        display = SweepDisplay()
        for label, names, cases, through_a_game in plans:
            if args.kind:
                cases = [c for c in cases if c.kind == args.kind]
            if args.limit:
                cases = cases[:args.limit]
            for number, copy in enumerate(cases, 1):
                for name in DATA_FILES:
                    shutil.copy(os.path.join(run_dir, name), scratch)
                for name in names:
                    with open(os.path.join(scratch, name), "wb") as f:
                        f.write(copy.data)
                started = time.time()
                outcome, detail = run_game(game, scratch, display, names, through_a_game)
                row = table.setdefault((label, copy.kind), {})
                row[outcome] = row.get(outcome, 0) + 1
                if outcome in ("crash", "hang"):
                    bad.append((label, copy.kind, copy.what, outcome, detail))
                if args.verbose:
                    print("%-11s %3d %-9s %-36s %4.1fs %-8s %s" % (label, number, copy.kind, copy.what,
                                                                  time.time() - started, outcome, detail), flush=True)
    finally:
        if display:
            display.close()
        shutil.rmtree(scratch, ignore_errors=True)

    outcomes = ["refused", "accepted", "crash", "hang"]
    print("%-12s %-10s %6s" % ("file", "damage", "copies") + "".join(" %9s" % o for o in outcomes))
    totals = {}
    for (label, kind), row in table.items():
        print("%-12s %-10s %6d" % (label, kind, sum(row.values())) + "".join(" %9d" % row.get(o, 0) for o in outcomes))
        total = totals.setdefault(label, {})
        for o in outcomes:
            total[o] = total.get(o, 0) + row.get(o, 0)
    for label, total in totals.items():
        print("%-12s %-10s %6d" % (label, "all", sum(total.values())) + "".join(" %9d" % total[o] for o in outcomes))
    for label, kind, what, outcome, detail in bad:
        print("%s: %s %s %s: %s" % (outcome.upper(), label, kind, what, detail))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
