"""The whole game from a pad faked below the library (tests/pad): its own
Linux joystick driver reads the events the case writes. Button 0 starts a
game, flicks of the stick and the d-pad walk a column each in turn with the
keys, Start pauses and goes on, B gives up from the pause, the pad picks a
name's letters and watches the game it entered; a pad plugged in later is
found at the next pause and title."""

import os
import random
import sys
import time

from score_rows import read_rows
from screens import (COLUMN_PITCH, FIGURE_LAST_X, FIGURE_START_X, NAME_ENTRY, NAME_FIELD_BOX, PLAY, PRESS_ATTEMPTS,
                     SCORE_TABLE, TITLE_OPTIONS, TITLE_PLAY, TITLE_QUIT, case_table, expect, figure_x_from_feet, showing,
                     wait_for_screen)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pad"))
from pad import FakePad  # noqa: E402

PAD_CASES, pad_case = case_table()

A, B, START = 0, 1, 7
STICK_X, STICK_Y, DPAD_X = 0, 1, 6
FIRST_X = FIGURE_START_X - 4 * COLUMN_PITCH
# How long a press may take to show, and how long a figure that reached its
# column must stand there for the step to count as one.
SHOWS_WITHIN = 5
STANDS_FOR = 0.6
FLICK_MS = (20, 60)
FLICK_SEEDS = [31, 32]
FLICKS_A_SEED = 10


def with_pad(s, present=True):
    pad = FakePad(s.work, s.pad_shim, present=present)
    s.game_env.update(pad.env())
    return pad


def wait_until(s, condition, what, timeout=SHOWS_WITHIN):
    deadline = time.time() + timeout
    while not condition():
        s.assert_running()
        expect(time.time() < deadline, "waited %g s for %s" % (timeout, what))
        time.sleep(0.03)


def pad_press_shows(s, press, condition, what):
    """A press, then what it must show. As with the keys (press_until), a
    game slowed down by a busy machine can be late to take a short press; one
    it does take shows within SHOWS_WITHIN, so pressing again after that is
    safe."""
    for attempt in range(1, PRESS_ATTEMPTS + 1):
        if attempt > 1:
            s.note("the pad's press for %s again, try %d" % (what, attempt))
        press()
        deadline = time.time() + SHOWS_WITHIN
        while time.time() < deadline:
            s.assert_running()
            if condition():
                return
            time.sleep(0.03)
    s.screenshot("pad_timed_out")
    expect(False, "after %d presses of the pad, no %s" % (PRESS_ATTEMPTS, what))


def field_changes(s, press, what):
    before = s.pixels(*NAME_FIELD_BOX)
    pad_press_shows(s, press, lambda: s.pixels(*NAME_FIELD_BOX) != before, what)


def empty_table(s):
    """A table of no rows: every row is empty, and a score of 0 takes one."""
    with open(s.hiscores_path, "wb"):
        pass


def walk_by_flicks(s, pad, seed):
    """Seeded flicks of the stick and the d-pad, 20 to 60 ms each, mixed with
    taps of the arrow keys: each walks the figure one column, no more."""
    rng = random.Random(seed)
    x = figure_x_from_feet(s)
    expect(x is not None, "no figure on the play screen")
    for _ in range(FLICKS_A_SEED):
        way = rng.choice([-1, 1])
        if x - COLUMN_PITCH < FIRST_X:
            way = 1
        if x + COLUMN_PITCH > FIGURE_LAST_X:
            way = -1
        device = rng.choice(["stick", "d-pad", "key"])
        ms = rng.randint(*FLICK_MS)
        if device == "key":
            s.key("Right" if way > 0 else "Left")
        else:
            pad.flick(STICK_X if device == "stick" else DPAD_X, way, ms)
        wanted = x + way * COLUMN_PITCH
        what = "seed %d: a %s %s of %d ms to %d" % (seed, device, "right" if way > 0 else "left", ms, wanted)
        wait_until(s, lambda: figure_x_from_feet(s) == wanted, what)
        time.sleep(STANDS_FOR)
        seen = figure_x_from_feet(s)
        expect(seen == wanted, "%s: the figure went on to %r" % (what, seen))
        s.note(what)
        x = wanted


@pad_case
def the_pad_alone_plays_pauses_names_and_watches(s):
    pad = with_pad(s)
    empty_table(s)
    s.start_game()
    s.wait_for_window()
    # The keys come later: the focus they take must not pause the game.
    s.focus()
    wait_for_screen(s, TITLE_PLAY, 30)
    pad_press_shows(s, lambda: pad.tap(A, 60), lambda: showing(s, PLAY), "game after button 0")
    for seed in FLICK_SEEDS:
        walk_by_flicks(s, pad, seed)
    # Start pauses and goes on; B in play does nothing.
    pad.tap(B, 60)
    time.sleep(1)
    expect(showing(s, PLAY), "B in play changed the screen")
    pad_press_shows(s, lambda: pad.tap(START, 60), lambda: not showing(s, PLAY), "pause after Start")
    time.sleep(0.5)
    expect(not showing(s, PLAY), "the pause went by itself")
    pad_press_shows(s, lambda: pad.tap(START, 60), lambda: showing(s, PLAY), "game going on after Start")
    # B gives up from a pause.
    pad_press_shows(s, lambda: pad.tap(START, 60), lambda: not showing(s, PLAY), "pause before giving up")
    pad.tap(B, 60)
    wait_for_screen(s, NAME_ENTRY, 30, "name_entry_by_pad")
    # C, A, B: Up shows A, then on; A places; Down goes back; Right places.
    up = lambda: pad.flick(STICK_Y, -1, 50)  # noqa: E731
    down = lambda: pad.flick(DPAD_X + 1, 1, 50)  # noqa: E731
    for press, what in [(up, "A shown"), (up, "B shown"), (up, "C shown"), (lambda: pad.tap(A, 50), "C placed"),
                        (down, "B shown"), (down, "A shown"), (lambda: pad.tap(A, 50), "A placed"),
                        (up, "B shown"), (lambda: pad.flick(STICK_X, 1, 50), "B placed"),
                        (up, "C shown"), (lambda: pad.tap(B, 50), "B taken back"),
                        (down, "B shown"), (lambda: pad.flick(DPAD_X, 1, 50), "B placed again")]:
        field_changes(s, press, what)
    s.screenshot("name_by_pad")
    pad_press_shows(s, lambda: pad.tap(START, 60), lambda: showing(s, SCORE_TABLE), "table after Start")
    rows = read_rows(s.hiscores_path)
    expect(rows == [("CAB", 0)], "the table on disk: %r" % rows)
    # A watches the new row's game, B leaves it, B leaves the table.
    pad_press_shows(s, lambda: pad.tap(A, 60), lambda: showing(s, PLAY), "the replay after button 0")
    s.screenshot("replay_by_pad")
    pad_press_shows(s, lambda: pad.tap(B, 60), lambda: showing(s, SCORE_TABLE), "the table after B")
    pad_press_shows(s, lambda: pad.tap(B, 60), lambda: showing(s, TITLE_PLAY), "the title after B")
    pad_press_shows(s, lambda: pad.flick(DPAD_X + 1, 1, 40), lambda: showing(s, TITLE_OPTIONS), "OPTIONS lit")
    pad_press_shows(s, lambda: pad.flick(STICK_Y, 1, 40), lambda: showing(s, TITLE_QUIT), "QUIT lit")
    pad.tap(A, 60)
    expect(s.wait_for_exit(10) == 0, "quit by the pad failed")


@pad_case
def a_pad_plugged_in_later_is_found_at_the_next_pause_and_title(s):
    pad = with_pad(s, present=False)
    s.start_game()
    s.wait_for_window()
    wait_for_screen(s, TITLE_PLAY, 30)
    s.key("space")
    wait_for_screen(s, PLAY, 20)
    pad.plug_in()
    # Not looked for in play: the pad's Start does nothing yet.
    pad.tap(START, 60)
    time.sleep(1)
    expect(showing(s, PLAY), "a pad was found in play")
    s.key("p")
    wait_until(s, lambda: not showing(s, PLAY), "the pause after P")
    pad_press_shows(s, lambda: pad.tap(START, 60), lambda: showing(s, PLAY), "the game going on after Start")
    pad.unplug()
    s.key("Escape")
    wait_for_screen(s, SCORE_TABLE, 30)
    s.key("x")
    wait_for_screen(s, TITLE_PLAY, 30)
    # Gone, and back before the next title.
    pad.plug_in()
    s.key("Down")
    wait_for_screen(s, TITLE_OPTIONS, 10)
    s.key("Return")
    time.sleep(2)
    s.key("Escape")
    wait_for_screen(s, TITLE_PLAY, 30)
    pad_press_shows(s, lambda: pad.tap(A, 60), lambda: not showing(s, TITLE_PLAY), "a game after button 0")
    wait_for_screen(s, PLAY, 20)


# The title's time alone before its demo.
TITLE_IDLE_SECONDS = 30


@pad_case
def the_pads_presses_keep_the_demo_away_and_end_it(s):
    """A press of the pad on the title is the player's activity: the demo
    waits 30 s from it. During the demo any press of the pad brings the
    title back, and does nothing there."""
    pad = with_pad(s)
    s.start_game()
    s.wait_for_window()
    s.focus()
    wait_for_screen(s, TITLE_PLAY, 30)
    time.sleep(TITLE_IDLE_SECONDS - 10)
    # B on the title does nothing but count as the player's.
    pad.tap(B, 60)
    pressed = time.time()
    while time.time() - pressed < 20:
        expect(not showing(s, PLAY), "the demo came %.1f s after the pad's press" % (time.time() - pressed))
        time.sleep(0.2)
    wait_for_screen(s, PLAY, 25, "demo_after_the_pad")
    expect(time.time() - pressed >= TITLE_IDLE_SECONDS - 1, "the demo came before its time")
    time.sleep(1)
    pad_press_shows(s, lambda: pad.flick(STICK_X, 1, 40), lambda: showing(s, TITLE_PLAY), "the title after a flick")
    time.sleep(2)
    expect(showing(s, TITLE_PLAY), "the flick that ended the demo did more on the title")
