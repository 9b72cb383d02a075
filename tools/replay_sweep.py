#!/usr/bin/env python3
"""Plays a few hundred damaged copies of a recorded game with
`zirk-sim --replay` and prints what became of each kind of damage.

Usage: tools/replay_sweep.py [--sim build/tools/sim/zirk-sim] [--seed 10] [--kind K]
                             [--limit N] [--verbose]

The recording is a bot's game the simulator records first; the copies are
made with a fixed seed, so every run tries the same files:
  truncated   the file cut at every offset up to 200 bytes, then at 60 more
  flip1/8/64  1, 8 or 64 random bytes changed
  header      each byte of the 44-byte header changed
  oversized   bytes added after the end, up to past the largest replay
  foreign     another file altogether: empty, the score file, text, zeros

Outcomes:
  refused  exit status 1 with one line on stderr that says "refused"
  played   exit status 0: the copy replayed its game to its score
  crash    ended by a signal, any other exit status, or more or less than
           one line on stderr
  hang     still running at the deadline
Goal: no crash and no hang. The exit status is 1 when there was either.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile

DEADLINE_SECONDS = 20
HEADER_BYTES = 44
CUT_EVERY_UP_TO = 200
CUTS_SPREAD = 60
FLIPS_PER_SIZE = 40
LARGEST_REPLAY = 1 << 20


def copies(original, rng):
    size = len(original)
    out = []
    spread = range(CUT_EVERY_UP_TO, size)
    cuts = list(range(min(size, CUT_EVERY_UP_TO))) + sorted(rng.sample(spread, min(CUTS_SPREAD, len(spread))))
    for cut in cuts:
        out.append(("truncated", "cut at %d" % cut, original[:cut]))
    for flips in (1, 8, 64):
        for _ in range(FLIPS_PER_SIZE):
            data = bytearray(original)
            for at in rng.sample(range(size), flips):
                data[at] ^= rng.randrange(1, 256)
            out.append(("flip%d" % flips, "%d bytes" % flips, bytes(data)))
    for at in range(HEADER_BYTES):
        data = bytearray(original)
        data[at] ^= rng.randrange(1, 256)
        out.append(("header", "byte %d" % at, bytes(data)))
    for extra in (1, 3, 4096, LARGEST_REPLAY - size + 1, 4 * LARGEST_REPLAY):
        tail = bytes(rng.randrange(256) for _ in range(min(extra, 64))) + bytes(max(0, extra - 64))
        out.append(("oversized", "%d bytes more" % extra, original + tail))
    for what, data in (("empty", b""), ("score file", b"Gamer" + bytes(13) * 5),
                       ("text", b"ZIRKREPLAY is a game\n"), ("zeros", bytes(4096))):
        out.append(("foreign", what, data))
    return out


def outcome(sim, path):
    try:
        done = subprocess.run([sim, "--replay", path], capture_output=True, timeout=DEADLINE_SECONDS)
    except subprocess.TimeoutExpired:
        return "hang", ""
    err = done.stderr.decode(errors="replace")
    if done.returncode == 0:
        return "played", err
    if done.returncode == 1 and err.count("\n") == 1 and "refused" in err:
        return "refused", err
    return "crash", "status %d: %s" % (done.returncode, err)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", default="build/tools/sim/zirk-sim")
    parser.add_argument("--seed", type=int, default=10)
    parser.add_argument("--kind")
    parser.add_argument("--limit", type=int)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    with tempfile.TemporaryDirectory() as work:
        original_path = os.path.join(work, "original.replay")
        subprocess.run([args.sim, "--seed", str(args.seed), "--games", "1", "--save-replay",
                        original_path], check=True, capture_output=True)
        with open(original_path, "rb") as f:
            original = f.read()
        tally = {}
        bad = 0
        cases = [c for c in copies(original, rng) if not args.kind or c[0] == args.kind]
        for kind, what, data in cases[:args.limit]:
            path = os.path.join(work, "copy.replay")
            with open(path, "wb") as f:
                f.write(data)
            result, said = outcome(args.sim, path)
            tally.setdefault(kind, {}).setdefault(result, 0)
            tally[kind][result] += 1
            if result in ("crash", "hang"):
                bad += 1
            if args.verbose or result in ("crash", "hang"):
                print("%-10s %-22s %-8s %s" % (kind, what, result, said.strip()))
        print("original: %d bytes" % len(original))
        for kind in sorted(tally):
            print("%-10s %s" % (kind, ", ".join("%s %d" % kv for kv in sorted(tally[kind].items()))))
        return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
