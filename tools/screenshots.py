#!/usr/bin/env python3
"""Pictures of the running game for the README: the title, a game in
progress with a run of bubbles held, the score table and the options
screen. The game is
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

# Keep the source tree free of compiled helpers.
sys.dont_write_bytecode = True
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from game_session import GameSession  # noqa: E402
from screens import (OPTIONS_SCREEN, PLAY, SCORE_TABLE, SCREEN_SIZE, TITLE_OPTIONS, TITLE_PLAY, TITLE_QUIT,  # noqa: E402
                     capture_of, press_down_to_quit, press_to_leave, press_to_reach, wait_for_screen)

# More than the timer bar alone changes in half a second: bubbles leave
# their column for the figure's hands.
GRAB_CHANGES_PIXELS = 300
TABLE = [("ANNA", 4260), ("BORIS", 3180), ("CLEO", 2470), ("DMITRI", 1390), ("EMIL", 610)]


def score_file(rows):
    return b"".join(name.encode("ascii").ljust(16, b"\0") + struct.pack("<H", score) for name, score in rows)


def take(session, out, name):
    shot = session.screenshot(name)
    path = os.path.join(out, name + ".png")
    # Stripped of the capture time, so an unchanged picture stays unchanged.
    subprocess.run(["convert", shot, "-strip", path], check=True)
    print("wrote", os.path.relpath(path, ROOT))


def step(session, key):
    # The figure takes keys only between steps.
    session.key(key)
    time.sleep(0.5)


def differing_pixels(a, b):
    return sum(1 for i in range(SCREEN_SIZE * SCREEN_SIZE) if a[i] != b[i])


def grab_a_run(session):
    """Walks right until a grab takes bubbles: the column above may be empty."""
    for _ in range(12):
        before = capture_of(session, [PLAY], 5)
        step(session, "space")
        if differing_pixels(before, capture_of(session, [PLAY], 5)) > GRAB_CHANGES_PIXELS:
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
        with GameSession(None, None, os.path.join(scratch, "shots"),
                         read_pixels=os.path.join(args.build, "tests", "e2e", "read_pixels"),
                         command=os.path.join(prefix, "bin", "zirkulon"), cwd=scratch,
                         game_env={"HOME": scratch, "XDG_DATA_HOME": data_home}) as s:
            s.start_game()
            s.wait_for_window(timeout=30)
            wait_for_screen(s, TITLE_PLAY, 60)
            take(s, args.out, "title")
            press_to_leave(s, "space", TITLE_PLAY)
            wait_for_screen(s, PLAY, 20)
            grab_a_run(s)
            step(s, "Left")
            take(s, args.out, "game")
            press_to_leave(s, "Escape", PLAY)
            wait_for_screen(s, SCORE_TABLE, 20)
            take(s, args.out, "scores")
            press_to_leave(s, "x", SCORE_TABLE)
            wait_for_screen(s, TITLE_PLAY, 30)
            press_to_reach(s, "Down", TITLE_OPTIONS)
            press_to_leave(s, "Return", TITLE_OPTIONS)
            wait_for_screen(s, OPTIONS_SCREEN, 20)
            take(s, args.out, "options")
            press_to_leave(s, "Escape", OPTIONS_SCREEN)
            wait_for_screen(s, TITLE_PLAY, 30)
            press_down_to_quit(s)
            press_to_leave(s, "Return", TITLE_QUIT)
            s.wait_for_exit(20)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
