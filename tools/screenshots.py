#!/usr/bin/env python3
"""Pictures of the running game for the README: the title, a game in
progress with a run of bubbles held, and the score table. The game is
installed from a built tree into a scratch prefix and started through its
zirkulon command under Xvfb, with a score table of its own.

Usage: tools/screenshots.py [--build build] [--out docs]
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "packaging"))
from player_session import PlayerSession, differing_pixels, wait_for_lasting_screen, wait_for_still_colour_screen  # noqa: E402

# More than the timer bar alone changes in half a second: bubbles leave
# their column for the figure's hands.
GRAB_CHANGES_PIXELS = 300
TABLE = [("ANNA", 4260), ("BORIS", 3180), ("CLEO", 2470), ("DMITRI", 1390), ("EMIL", 610)]


def score_file(rows):
    return b"".join(name.encode("ascii").ljust(16, b"\0") + struct.pack("<H", score) for name, score in rows)


def take(session, out, name, shot):
    path = os.path.join(out, name + ".png")
    # Stripped of the capture time, so an unchanged picture stays unchanged.
    subprocess.run(["convert", shot, "-strip", path], check=True)
    print("wrote", os.path.relpath(path, ROOT))


def step(session, key):
    # The figure takes keys only between steps.
    session.key(key)
    time.sleep(0.5)


def grab_a_run(session):
    """Walks right until a grab takes bubbles: the column above may be empty."""
    for _ in range(12):
        before = session.screenshot("before_grab")
        step(session, "space")
        if differing_pixels(before, session.screenshot("after_grab")) > GRAB_CHANGES_PIXELS:
            return
        step(session, "Right")
    raise RuntimeError("no grab took any bubbles")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="zirk-shots-")
    try:
        prefix = os.path.join(scratch, "prefix")
        subprocess.run(["cmake", "--install", args.build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        data_home = os.path.join(scratch, "data")
        os.makedirs(os.path.join(data_home, "zirkulon"))
        with open(os.path.join(data_home, "zirkulon", "hiscores.bin"), "wb") as f:
            f.write(score_file(TABLE))
        shots = os.path.join(scratch, "shots")
        with PlayerSession(os.path.join(prefix, "bin", "zirkulon"), scratch, data_home, scratch, shots) as s:
            s.start()
            s.wait_for_window()
            take(s, args.out, "title", wait_for_still_colour_screen(s, "title", 40))
            s.key("space")
            time.sleep(3)
            grab_a_run(s)
            step(s, "Left")
            take(s, args.out, "game", s.screenshot("game"))
            s.key("Escape")
            # Past the game-over picture's 2 s pause: the table waits for a key.
            take(s, args.out, "scores", wait_for_lasting_screen(s, "scores", 3.5))
            s.key("x")
            time.sleep(2)
            s.key("Down", "Return")
            s.wait_for_exit(20)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
