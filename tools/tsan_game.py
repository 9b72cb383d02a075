#!/usr/bin/env python3
"""Plays the ThreadSanitizer build of the game under Xvfb for a few seconds:
title, a game with walks, grabs, throws, a pause and a called row, then the
close button. Fails on any race report or when the game does not end.

Usage: tsan_game.py BUILD_FOLDER
"""
import os
import sys
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from game_session import GameSession  # noqa: E402

PLAY_KEYS = ["Left", "space", "Right", "Right", "space", "0", "p", "p", "Left", "space"]


def main():
    build = os.path.abspath(sys.argv[1])
    run_dir = os.path.join(build, "run")
    tools = os.path.join(build, "tests", "e2e")
    report = os.path.join(os.path.abspath(build), "tsan-game")
    for name in os.listdir(build):
        if name.startswith("tsan-game"):
            os.remove(os.path.join(build, name))
    env = {"TSAN_OPTIONS": "halt_on_error=1 exitcode=66 suppressions=%s log_path=%s" %
                           (os.path.join(ROOT, "tools", "tsan.supp"), report)}
    with GameSession(run_dir, os.path.join(tools, "send_close"), os.path.join(build, "shots"),
                     game_env=env) as s:
        s.start_game()
        s.wait_for_window(timeout=60)
        s.note("window up; skipping the intro")
        time.sleep(2)
        s.key("Escape")
        time.sleep(3)
        s.key("Return")
        time.sleep(4)
        for k in PLAY_KEYS:
            s.key(k, hold=0.03)
            time.sleep(0.2)
        s.note("played; closing")
        s.click_close_button()
        status = s.wait_for_exit(30)
        races = [name for name in os.listdir(build) if name.startswith("tsan-game")]
        for name in races:
            with open(os.path.join(build, name)) as f:
                print(f.read())
        if races or status != 0:
            print("ThreadSanitizer game: status %s, %d report(s)" % (status, len(races)))
            return 1
    print("ThreadSanitizer game: no race in a played game")
    return 0


if __name__ == "__main__":
    sys.exit(main())
