"""The game as a player meets it, under Xvfb with real key events.

Usage: e2e_cases.py CASE --run-dir DIR --send-close PROGRAM --shots DIR --dat PROGRAM [--icons DIR]
                    [--sim PROGRAM]
"""

import argparse
import os
import random
import signal
import struct
import subprocess
import sys
import time

# Keep the source tree free of compiled helpers.
sys.dont_write_bytecode = True

from game_session import GameSession
from score_rows import read_rows
from screens import HALF_STEP, expect, figure_x_from_feet
from screens import (COLUMN_PITCH, FIGURE_LAST_X, FIGURE_START_X, GAME_OVER, INTRO_PICTURES, NAME_ENTRY, NAME_FIELD_BOX,
                     PLAY, PLAY_BACKGROUND, PLAY_BORDER, POLL_SECONDS, SCORE_TABLE, SCREEN_SIZE, TITLE_PLAY,
                     TITLE_OPTIONS, TITLE_PLAY_ROW, TITLE_QUIT, TITLE_QUIT_ROW,
                     TOP_BUBBLE_PROBE, WIPE_PAST_THE_MIDDLE, capture_of, coloured_pixels, column_under_figure_is_empty,
                     figure_box, hold_escape_from_the_intro, press_down_to_quit, press_to_leave, press_to_reach, press_until,
                     settled_pixels, showing, shows_within, wait_for_any, wait_for_screen)

# Typed characters go through the keyboard buffer: a short press is enough.
TYPING_HOLD_SECONDS = 0.08
# A tap with no hold at all: the press and its release often reach the game in
# one batch of window events.
TAP_SECONDS = 0
TAPS = 30
# A busy machine may hold the game up past a tap now and then; a game that
# drops folded taps misses about a third of them.
TAPS_MISSED_AT_MOST = 2
# How long a game may take to score by grabbing and throwing at random, and
# the pause after each of its key presses, for the figure to step.
POINTS_SECONDS = 90
POINTS_PAUSE_SECONDS = 0.3
# How long a seen tap may take to show.
TAP_SHOWS_WITHIN_SECONDS = 2
# The objects of gfx.dat, the lit options row last.
GFX_OBJECTS = 49

CASES = {}


def case(fn):
    CASES[fn.__name__] = fn
    return fn


def score_file(rows):
    """The 90-byte table: 16-byte name, 16-bit little-endian score, five times."""
    data = b""
    for name, score in rows:
        data += name.encode("ascii")[:16].ljust(16, b"\0") + struct.pack("<H", score)
    return data


def reach_title(s, shot="title"):
    s.start_game()
    s.wait_for_window()
    wait_for_any(s, INTRO_PICTURES, 20)
    coloured = coloured_pixels(capture_of(s, INTRO_PICTURES, 10))
    s.screenshot("intro")
    expect(coloured == 0, "the intro must be grey: %d pixels of a picture are in colour" % coloured)
    return wait_for_screen(s, TITLE_PLAY, 30, shot)


def choose_quit(s):
    press_down_to_quit(s)
    press_to_leave(s, "Return", TITLE_QUIT)


def figure_right_of(s, start, looks):
    """Where the figure, looking as it did at `start`, now stands to the right
    of it, or None. A game slowed down can take one press for two steps."""
    for x in range(start + COLUMN_PITCH, FIGURE_LAST_X + 1, COLUMN_PITCH):
        if s.pixels(*figure_box(x)) == looks:
            return x
    return None


def type_name(s, text):
    """Types one character at a time, each seen in the name field first."""
    for ch in text:
        before = s.pixels(*NAME_FIELD_BOX)
        press_until(s, ch, lambda: s.pixels(*NAME_FIELD_BOX) != before, "%r in the name field" % ch,
                    hold=TYPING_HOLD_SECONDS)


@case
def window_title_and_close_button(s):
    """The window is titled Zirkulon; its close button ends the game at once
    with status 0 and leaves the score file alone."""
    reach_title(s, "title_play")
    name = s.xdotool("getwindowname", s.window)
    expect(name == "Zirkulon", "window title is %r" % name)
    press_to_reach(s, "Down", TITLE_QUIT)
    s.screenshot("title_quit")
    s.click_close_button()
    status = s.wait_for_exit(5)
    expect(status == 0, "close button gave status %d" % status)
    expect(not os.path.exists(s.hiscores_path), "closing the window must not write the score file")


@case
def missing_datafile_is_a_failure(s):
    """Without gfx.dat the game says so and exits with status 1."""
    os.remove(os.path.join(s.work, "gfx.dat"))
    # No message-box program on the path: Allegro then writes the text out.
    s.start_game(PATH="/nonexistent")
    status = s.wait_for_exit(30)
    expect(status == 1, "status %d, output %r" % (status, s.output_text()))
    expect("Datafile gfx.dat not found." in s.output_text(), "output was %r" % s.output_text())


def unused_display():
    """A display number no X server answers on."""
    for number in range(990, 1100):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            return ":%d" % number
    raise AssertionError("no free display number")


@case
def a_display_that_cannot_be_opened_is_named_on_stderr(s):
    """With a display no server answers on, the game names the failure on
    stderr alone, stdout stays empty, and the status is 1; the message-box
    program on the path cannot show it either, and says nothing on stdout."""
    result = subprocess.run([s.command], cwd=s.work, env=dict(os.environ, DISPLAY=unused_display()),
                            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    expect(result.returncode == 1, "status %d, stdout %r, stderr %r" % (result.returncode, result.stdout, result.stderr))
    expect(result.stdout == "", "stdout %r" % result.stdout)
    expect(result.stderr == "zirkulon: Unable to set a graphics mode\n", "stderr %r" % result.stderr)


@case
def truncated_datafile_is_named_not_crashed_on(s):
    """A gfx.dat that lost its last object stops the game with a clear word."""
    last = GFX_OBJECTS - 1
    subprocess.run([s.dat_tool, os.path.join(s.work, "gfx.dat"), "-d", "O%02d*" % last, "-s1"], check=True,
                   stdout=subprocess.DEVNULL)
    s.start_game(PATH="/nonexistent")
    status = s.wait_for_exit(30)
    expected = "gfx.dat object %d (the lit options row) is missing: the file is truncated" % last
    expect(status == 1, "status %d, output %r" % (status, s.output_text()))
    expect(expected in s.output_text(), "output was %r" % s.output_text())


def refused_datafile(s):
    """Starts the game on the damaged gfx.dat in place; returns its output
    after checking that it ended with status 1."""
    s.start_game(PATH="/nonexistent")
    status = s.wait_for_exit(30)
    expect(status == 1, "status %d, output %r" % (status, s.output_text()))
    return s.output_text()


@case
def half_a_datafile_is_refused_as_truncated(s):
    """A gfx.dat cut off half-way, as a broken copy leaves it, is named as
    truncated; the library never gets to read it."""
    path = os.path.join(s.work, "gfx.dat")
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[:len(data) // 2])
    output = refused_datafile(s)
    expect("Datafile gfx.dat cannot be used: " in output and "truncated" in output, "output was %r" % output)


@case
def a_flipped_byte_in_the_datafile_is_named(s):
    """One flipped bit in gfx.dat's object count: the message says what the
    header announces and what the file holds."""
    path = os.path.join(s.work, "gfx.dat")
    # Stored without compression, so the flip lands on the count itself.
    subprocess.run([s.dat_tool, path, "-c0", "-s1"], check=True, stdout=subprocess.DEVNULL)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    expect(data[:12] == b"slh.ALL." + GFX_OBJECTS.to_bytes(4, "big"), "unexpected start %r" % bytes(data[:12]))
    data[8] ^= 0x01
    with open(path, "wb") as f:
        f.write(data)
    output = refused_datafile(s)
    expected = ("Datafile gfx.dat cannot be used: the file announces %d objects but ends after %d: "
                "it is truncated or the object count is damaged." % ((1 << 24) + GFX_OBJECTS, GFX_OBJECTS))
    expect(expected in output, "output was %r" % output)


@case
def intro_is_grey_and_quit_writes_defaults(s):
    """The intro is grey; quitting at the first title writes five default rows."""
    reach_title(s, "title_first")
    choose_quit(s)
    status = s.wait_for_exit(10)
    expect(status == 0, "quit gave status %d" % status)
    rows = read_rows(s.hiscores_path)
    expect(rows == [("Gamer", 10)] * 5, "rows %r" % rows)


@case
def quit_rewrites_the_table_as_loaded(s):
    rows = [("LEE", 65535), ("AMY", 900), ("BOB", 300), ("ZED", 50), ("KIM", 7)]
    original = score_file(rows)
    with open(s.hiscores_path, "wb") as f:
        f.write(original)
    reach_title(s)
    choose_quit(s)
    expect(s.wait_for_exit(10) == 0, "quit failed")
    expect(open(s.hiscores_path, "rb").read() == original, "the table must come back as it was")


@case
def esc_held_from_the_intro_quits(s):
    s.start_game()
    s.wait_for_window()
    status = hold_escape_from_the_intro(s, 20)
    expect(status == 0, "status %d" % status)
    expect(read_rows(s.hiscores_path) == [("Gamer", 10)] * 5, "defaults expected on disk")


@case
def taps_shorter_than_a_tick_count(s):
    """Each tap of Down and Up, however short, moves the title's selection."""
    reach_title(s)
    missed = 0
    for i in range(TAPS):
        key, lit = ("Down", TITLE_OPTIONS) if i % 2 == 0 else ("Up", TITLE_PLAY)
        s.note("tap %d: %s" % (i + 1, key))
        s.key(key, hold=TAP_SECONDS)
        if not shows_within(s, lit, TAP_SHOWS_WITHIN_SECONDS):
            missed += 1
            s.note("tap %d missed" % (i + 1))
            press_to_reach(s, key, lit)
    expect(missed <= TAPS_MISSED_AT_MOST, "%d of %d taps were missed" % (missed, TAPS))
    choose_quit(s)
    expect(s.wait_for_exit(10) == 0, "quit must end with status 0")


@case
def close_button_during_a_game(s):
    original = score_file([("AMY", 900), ("BOB", 300), ("KIM", 70), ("LEE", 20), ("ZED", 10)])
    with open(s.hiscores_path, "wb") as f:
        f.write(original)
    reach_title(s)
    press_to_leave(s, "space", TITLE_PLAY)
    wait_for_screen(s, PLAY, 20, "play_before_close")
    s.click_close_button()
    expect(s.wait_for_exit(5) == 0, "close during a game must exit 0")
    expect(open(s.hiscores_path, "rb").read() == original, "the score file must stay as it was")


@case
def a_whole_game_to_the_score_table(s):
    """Play, game over, name entry, score table, quit; with screenshots of each."""
    # Four rows on disk: the fifth row has no score, so any final score qualifies.
    four_rows = score_file([("ACE", 500), ("BEE", 400), ("CAT", 300), ("DOG", 200), ("", 0)])[:72]
    with open(s.hiscores_path, "wb") as f:
        f.write(four_rows)
    reach_title(s)
    press_to_leave(s, "space", TITLE_PLAY)
    wait_for_screen(s, WIPE_PAST_THE_MIDDLE, 20, "wipe_half_way")
    wait_for_screen(s, PLAY, 20)
    # Grab under the start column, step right, and look at the held run.
    start = FIGURE_START_X
    empty_handed = settled_pixels(s, figure_box(start))
    if column_under_figure_is_empty(s):
        print("nothing to grab under the figure: the deal left its column empty")
    else:
        press_until(s, "space", lambda: s.pixels(*figure_box(start)) != empty_handed, "bubbles in the figure's hands")
    in_hands = settled_pixels(s, figure_box(start))
    press_until(s, "Right", lambda: figure_right_of(s, start, in_hands), "the figure further right")
    where = figure_right_of(s, start, in_hands)
    s.screenshot("play_holding")
    if in_hands != empty_handed and where:
        press_until(s, "space", lambda: s.pixels(*figure_box(where)) != in_hands, "the held run thrown")
    s.screenshot("play_after_throw")
    # A throw may have lost the game already; Esc then skips the animation.
    press_to_leave(s, "Escape", PLAY)
    s.screenshot("game_over")
    if wait_for_any(s, [GAME_OVER, NAME_ENTRY], 20) is GAME_OVER:
        s.screenshot("game_over_hold")
    wait_for_screen(s, NAME_ENTRY, 20, "name_entry_empty")
    type_name(s, "abc")
    s.screenshot("name_entry")
    press_to_leave(s, "Return", NAME_ENTRY)
    wait_for_screen(s, SCORE_TABLE, 20, "score_table")
    rows = read_rows(s.hiscores_path)
    expect(any(name == "ABC" for name, _ in rows), "the new row must be on disk before quit: %r" % rows)
    press_to_leave(s, "x", SCORE_TABLE)
    wait_for_screen(s, TITLE_PLAY, 20, "title_again")
    choose_quit(s)
    expect(s.wait_for_exit(10) == 0, "quit failed")
    rows = read_rows(s.hiscores_path)
    expect(rows[:4] == [("ACE", 500), ("BEE", 400), ("CAT", 300), ("DOG", 200)], "rows %r" % rows)
    expect(rows[4][0] == "ABC", "rows %r" % rows)


@case
def directory_named_hiscores_gives_the_default_table(s):
    """A folder named hiscores.bin is no score file: the game starts from the
    default table, and the save at quit fails cleanly, leaving the folder as it
    was and nothing beside it."""
    os.mkdir(s.hiscores_path)
    kept = os.path.join(s.hiscores_path, "kept.txt")
    with open(kept, "w") as f:
        f.write("kept")
    reach_title(s)
    choose_quit(s)
    status = s.wait_for_exit(10)
    expect(status == 0, "quit gave status %d:\n%s" % (status, s.output_text()))
    expect(os.listdir(s.hiscores_path) == ["kept.txt"] and open(kept).read() == "kept",
           "the folder was changed: %r" % os.listdir(s.hiscores_path))
    litter = [name for name in os.listdir(s.work) if name.startswith("hiscores.bin") and name != "hiscores.bin"]
    expect(not litter, "the save left %r behind" % litter)
    # Once more, with the folder taken away while the title shows: the quit
    # then saves the table that the game started from.
    reach_title(s)
    os.remove(kept)
    os.rmdir(s.hiscores_path)
    choose_quit(s)
    status = s.wait_for_exit(10)
    expect(status == 0, "quit gave status %d:\n%s" % (status, s.output_text()))
    rows = read_rows(s.hiscores_path)
    expect(rows == [("Gamer", 10)] * 5, "rows %r" % rows)


def play_to_the_name_entry(s, shot):
    """A game ended at once with Esc: its score of 0 beats a row without one."""
    press_to_leave(s, "space", TITLE_PLAY)
    wait_for_screen(s, PLAY, 20)
    press_to_leave(s, "Escape", PLAY)
    wait_for_screen(s, NAME_ENTRY, 30, shot)


# Where the score table tells a failed save, in the text's colour (the one the
# play screen's borders share).
UNSAVED_LINE_BOX = (60, 277, 280, 16)
TEXT_COLOUR_RGB = PLAY_BORDER
ANOTHER_USER = 4321


@case
def a_save_that_fails_is_shown_on_the_table(s):
    """A score file reached through another user's link is never written: after
    the name entry the table says SCORES NOT SAVED, one line on stderr says
    why, and the game goes on to the title and quits as usual."""
    if os.geteuid() != 0:
        print("skipped: needs root to give the link to another user")
        return
    # Empty: every row is empty, so a score of 0 earns one.
    real = os.path.join(s.work, "scores-elsewhere.bin")
    open(real, "wb").close()
    os.symlink(real, s.hiscores_path)
    os.lchown(s.hiscores_path, ANOTHER_USER, ANOTHER_USER)
    reach_title(s)
    play_to_the_name_entry(s, "name_entry")
    press_to_leave(s, "Return", NAME_ENTRY)
    wait_for_screen(s, SCORE_TABLE, 30, "score_table_unsaved")
    line = settled_pixels(s, UNSAVED_LINE_BOX)
    text_pixels = sum(1 for p in line if p == TEXT_COLOUR_RGB)
    expect(text_pixels > 100, "the table shows %d text pixels where SCORES NOT SAVED belongs" % text_pixels)
    expected = ("zirkulon: the scores were not saved to hiscores.bin: a link on its way is not yours or cannot "
                "be read\n")
    expect(s.output_text() == expected, "output %r" % s.output_text())
    press_to_leave(s, "x", SCORE_TABLE)
    wait_for_screen(s, TITLE_PLAY, 30)
    choose_quit(s)
    expect(s.wait_for_exit(10) == 0, "quit failed")
    # The save at quit fails the same way, and says so once more.
    expect(s.output_text() == expected * 2, "output after quit %r" % s.output_text())
    expect(os.path.getsize(real) == 0, "the file behind the link was written")


# The board as drawn: column c's cells are 32 pixels apart from x 40, each
# column a few pixels lower than the next or not; bubbles are read left of
# the middle, clear of the column marker.
BOARD_LEFT = 40
CELL = 32
BOARD_READ_ROWS = 8


def read_board(s):
    """Each column's colours from the top, as the screen shows them."""
    columns = []
    for c in range(10):
        x = BOARD_LEFT + CELL * c + 8
        strip = s.pixels(x, 0, 1, 20 + CELL * BOARD_READ_ROWS)
        if not strip:
            return None
        top = next((y for y, p in enumerate(strip) if p != PLAY_BACKGROUND), None)
        colours = []
        if top is not None and top < 16:
            for r in range(BOARD_READ_ROWS):
                y = top + 14 + CELL * r
                if y >= len(strip) or strip[y] == PLAY_BACKGROUND:
                    break
                colours.append(strip[y])
        columns.append(colours)
    return columns


def foot_run(colours):
    run = 0
    while run < len(colours) and colours[-1 - run] == colours[-1]:
        run += 1
    return run


def next_throw(columns):
    """(from, to): a throw that bursts a run if there is one; else one that
    joins two runs of a colour; else the tallest column's run onto the
    shortest other column."""
    full = [c for c, colours in enumerate(columns) if colours]
    if not full:
        return None
    fits = [(c, d) for c in full for d in range(len(columns)) if c != d and len(columns[d]) + foot_run(columns[c]) < 8]
    same = [(c, d) for c, d in fits if columns[d] and columns[c][-1] == columns[d][-1]]
    bursts = [(c, d) for c, d in same if foot_run(columns[c]) + foot_run(columns[d]) >= 3]
    bursts += [(c, d) for c, d in fits if not columns[d] and foot_run(columns[c]) >= 3]
    if bursts:
        return bursts[0]
    if same:
        return min(same, key=lambda t: len(columns[t[1]]))
    tallest = max(full, key=lambda c: len(columns[c]))
    shortest = min((d for d in range(len(columns)) if d != tallest), key=lambda d: len(columns[d]))
    return tallest, shortest


def walk(s, where, to):
    for _ in range(abs(to - where)):
        s.key("Right" if to > where else "Left")
        time.sleep(POINTS_PAUSE_SECONDS)
    return to


def play_for_points(s, seconds):
    """Reads the board and throws runs onto runs of their colour until the
    score at the bottom of the play screen changes; whether it did before the
    game ended."""
    score_box = (0, 358, 200, 24)
    zero = settled_pixels(s, score_box)
    deadline = time.time() + seconds
    column = (FIGURE_START_X - 32) // CELL
    while time.time() < deadline and showing(s, PLAY):
        if s.pixels(*score_box) != zero:
            return showing(s, PLAY)
        columns = read_board(s)
        if columns is None or columns != read_board(s):
            continue
        throw = next_throw(columns)
        s.note("board %r, throw %r" % ([len(c) for c in columns], throw))
        if throw is None:
            return False
        column = walk(s, column, throw[0])
        s.key("space")
        time.sleep(POINTS_PAUSE_SECONDS)
        column = walk(s, column, throw[1])
        s.key("space")
        time.sleep(4 * POINTS_PAUSE_SECONDS)
    return False


@case
def two_games_in_one_folder_keep_both_names(s):
    """Two games run at once in one folder, each on its own X server, from a
    table with rows to spare. B plays, enters a name and quits while A stays
    at the title with the table it loaded. Then A, which has not seen B's
    row, plays for points and enters its own name; its quit keeps B's row,
    and both names stay. B's game ends at once with 0, so A's must score to
    stand above B's row."""
    two_rows = score_file([("ACE", 500), ("BEE", 400), ("", 0), ("", 0), ("", 0)])[:36]
    with open(s.hiscores_path, "wb") as f:
        f.write(two_rows)
    with GameSession(s.run_dir, s.send_close, s.shots_dir + "_b", cwd=s.work) as b:
        reach_title(s)
        reach_title(b)
        play_to_the_name_entry(b, "b_name_entry")
        type_name(b, "bbb")
        press_to_leave(b, "Return", NAME_ENTRY)
        wait_for_screen(b, SCORE_TABLE, 20, "b_score_table")
        press_to_leave(b, "x", SCORE_TABLE)
        wait_for_screen(b, TITLE_PLAY, 20)
        choose_quit(b)
        expect(b.wait_for_exit(10) == 0, "B's quit failed")
    rows = read_rows(s.hiscores_path)
    # The rows the short file left empty stay out of it.
    expect(rows == [("ACE", 500), ("BEE", 400), ("BBB", 0)], "after B: %r" % rows)

    # A's title may have been left alone long enough for its demo.
    wake_the_title(s)
    press_to_leave(s, "space", TITLE_PLAY)
    wait_for_screen(s, PLAY, 20)
    expect(play_for_points(s, POINTS_SECONDS), "A scored nothing in %d s" % POINTS_SECONDS)
    s.screenshot("a_scored")
    if showing(s, PLAY):
        press_to_leave(s, "Escape", PLAY)
    wait_for_screen(s, NAME_ENTRY, 30, "a_name_entry")
    type_name(s, "aaa")
    press_to_leave(s, "Return", NAME_ENTRY)
    wait_for_screen(s, SCORE_TABLE, 20, "a_score_table")
    rows = read_rows(s.hiscores_path)
    # A's score, whatever it came to, stands in its place among the others.
    scores = dict(rows)
    expect(sorted(scores) == ["AAA", "ACE", "BBB", "BEE"] and scores["AAA"] > 0 and
           rows == sorted(rows, key=lambda row: -row[1]), "after A's name: %r" % rows)
    press_to_leave(s, "x", SCORE_TABLE)
    wait_for_screen(s, TITLE_PLAY, 20)
    choose_quit(s)
    expect(s.wait_for_exit(10) == 0, "A's quit failed")
    expect(read_rows(s.hiscores_path) == rows, "A's quit changed the table: %r" % read_rows(s.hiscores_path))


def wake_the_title(s):
    """A move of the mouse: on the title it does nothing but keep the demo
    away; a demo that has started goes back to the title."""
    s.xdotool("mousemove", "--sync", "10", "10")
    s.xdotool("mousemove", "--sync", "20", "20")
    wait_for_screen(s, TITLE_PLAY, 20)


# The panel's score, and its right-hand end, where a replay says so; the
# line under them is where a replay names its keys.
SCORE_BOX = (0, 358, 200, 22)
LABEL_BOX = (300, 358, 98, 20)
# How long the watching may take: the game's own length, a quarter of it
# with Space held.
WATCH_SECONDS = 120


@case
def a_game_entered_in_the_table_is_watched_to_its_score(s):
    """A game played by key events and entered in the table keeps its
    recording beside the table. The score table opens on the new row; Enter
    plays the game again on the play screen with REPLAY shown, Space held
    playing it fast, and it ends on the score the game was entered with,
    then comes back to the table. zirk-sim --replay of the file prints that
    score."""
    two_rows = score_file([("ACE", 500), ("BEE", 400), ("", 0), ("", 0), ("", 0)])[:36]
    with open(s.hiscores_path, "wb") as f:
        f.write(two_rows)
    reach_title(s)
    press_to_leave(s, "space", TITLE_PLAY)
    wait_for_screen(s, PLAY, 20)
    live_label = s.pixels(*LABEL_BOX)
    expect(play_for_points(s, POINTS_SECONDS), "scored nothing in %d s" % POINTS_SECONDS)
    # The bursts and falls of the last throw are over once the score stands
    # still for a while; pushed rows score nothing.
    final = None
    for _ in range(20):
        final = settled_pixels(s, SCORE_BOX)
        time.sleep(1.5)
        if s.pixels(*SCORE_BOX) == final:
            break
    s.screenshot("final_score")
    if showing(s, PLAY):
        press_to_leave(s, "Escape", PLAY)
    wait_for_screen(s, NAME_ENTRY, 30)
    type_name(s, "rec")
    press_to_leave(s, "Return", NAME_ENTRY)
    wait_for_screen(s, SCORE_TABLE, 20, "table_on_the_new_row")
    rows = read_rows(s.hiscores_path)
    entered = [sc for name, sc in rows if name == "REC"]
    expect(len(entered) == 1 and entered[0] > 0, "rows %r" % rows)
    score = entered[0]
    replays = [n for n in os.listdir(s.work) if n.startswith("hiscores.bin.replay-")]
    expect(len(replays) == 1, "recordings beside the table: %r" % os.listdir(s.work))
    done = subprocess.run([s.sim, "--replay", os.path.join(s.work, replays[0])], capture_output=True,
                          text=True, timeout=60)
    expect(done.returncode == 0 and done.stdout.startswith("score %d, " % score),
           "zirk-sim --replay: status %d, %r %r" % (done.returncode, done.stdout, done.stderr))

    # Enter watches the chosen row, the new one.
    press_to_leave(s, "Return", SCORE_TABLE)
    wait_for_screen(s, PLAY, 20, "replay")
    replay_label = settled_pixels(s, LABEL_BOX)
    expect(replay_label != live_label, "the replay must say so")
    s.key_down("space")
    try:
        last = None
        deadline = time.time() + WATCH_SECONDS
        while time.time() < deadline and showing(s, PLAY):
            box = s.pixels(*SCORE_BOX)
            if s.pixels(*LABEL_BOX) == replay_label and showing(s, PLAY):
                last = box
            time.sleep(POLL_SECONDS)
    finally:
        s.key_up("space")
    s.screenshot("after_replay")
    expect(last == final, "the replay ended on another score than the game's")
    wait_for_screen(s, SCORE_TABLE, 20, "table_after_replay")
    press_to_leave(s, "x", SCORE_TABLE)
    wait_for_screen(s, TITLE_PLAY, 20)
    choose_quit(s)
    expect(s.wait_for_exit(10) == 0, "quit failed")


# Where the score table says a row has no game to watch.
NO_REPLAY_BOX = (150, 276, 100, 16)


@case
def a_damaged_replay_is_refused_and_shown_as_none(s):
    """A game's recording damaged on disk after the table has shown it: Enter
    on its row refuses it with one line on stderr and shows "no replay"; the
    game goes on and quits normally."""
    two_rows = score_file([("ACE", 500), ("BEE", 400), ("", 0), ("", 0), ("", 0)])[:36]
    with open(s.hiscores_path, "wb") as f:
        f.write(two_rows)
    reach_title(s)
    play_to_the_name_entry(s, "name_entry")
    type_name(s, "dmg")
    press_to_leave(s, "Return", NAME_ENTRY)
    wait_for_screen(s, SCORE_TABLE, 20, "table")
    replays = [n for n in os.listdir(s.work) if n.startswith("hiscores.bin.replay-")]
    expect(len(replays) == 1, "recordings beside the table: %r" % os.listdir(s.work))
    with_replay = s.pixels(*NO_REPLAY_BOX)
    path = os.path.join(s.work, replays[0])
    data = bytearray(open(path, "rb").read())
    data[len(data) // 2] ^= 0x40
    with open(path, "wb") as f:
        f.write(data)
    press_until(s, "Return", lambda: s.pixels(*NO_REPLAY_BOX) != with_replay, "no replay shown")
    s.screenshot("no_replay")
    expect(showing(s, SCORE_TABLE), "the table must stay")
    said = [line for line in s.output_text().splitlines() if "refused" in line]
    expect(len(said) == 1 and "damaged" in said[0], "stderr: %r" % s.output_text())
    press_to_leave(s, "x", SCORE_TABLE)
    wait_for_screen(s, TITLE_PLAY, 20)
    choose_quit(s)
    expect(s.wait_for_exit(10) == 0, "quit failed")


# The title waits this long for a key, a click or a move of the mouse.
TITLE_IDLE_SECONDS = 30


@case
def the_title_left_alone_plays_the_demo(s):
    """Left alone for 30 s, the title plays the bot's game recorded at build
    time on the play screen, silent, with DEMO shown; the figure moves with
    no key pressed. A key brings the title back at once, and Enter there does
    not start a game."""
    reach_title(s)
    left_alone = time.time()
    expect(not shows_within(s, PLAY, TITLE_IDLE_SECONDS - 5), "the demo came before its time")
    wait_for_screen(s, PLAY, 25, "demo")
    expect(time.time() - left_alone >= TITLE_IDLE_SECONDS - 1, "the demo came before its time")
    start = s.pixels(0, 0, SCREEN_SIZE, 350)
    deadline = time.time() + 10
    while time.time() < deadline and s.pixels(0, 0, SCREEN_SIZE, 350) == start:
        time.sleep(POLL_SECONDS)
    expect(s.pixels(0, 0, SCREEN_SIZE, 350) != start, "the demo does not play")
    s.screenshot("demo_playing")
    press_to_reach(s, "Return", TITLE_PLAY)
    s.screenshot("title_after_demo")
    expect(not shows_within(s, PLAY, 3), "the key that ended the demo started a game")
    # The title still answers as before.
    choose_quit(s)
    expect(s.wait_for_exit(10) == 0, "quit failed")


# Play-screen taps: a run of each kind, and how long an action may take to
# show before its tap counts as lost.
PLAY_TAPS = 20
PLAY_TAP_SHOWS_WITHIN_SECONDS = 3
# The play screen's row bar, and the left side piece's border, which a paused
# picture shows dimmed.
BAR_ROW = 355
BAR_LEFT = 4
BORDER_PROBE = (0, 100)
# Dimmed, a colour keeps at most this share of each component.
DIMMED_AT_MOST = 0.6
# A paused bar must not move over this long.
PAUSE_WATCH_SECONDS = 4
# The panel of the paused picture sits in the middle: its border, undimmed,
# crosses the middle row on both sides of the centre.
PAUSE_PANEL_ROW = 200


def start_a_game(s):
    reach_title(s)
    press_to_leave(s, "space", TITLE_PLAY)
    wait_for_screen(s, PLAY, 20)


def wait_until(s, condition, timeout):
    """Whether `condition()` comes to hold within `timeout` seconds."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        s.assert_running()
        if condition():
            return True
        time.sleep(POLL_SECONDS)
    return condition()


def column_top_is_empty(s, x):
    """Whether the column the figure at `x` acts on has nothing to grab."""
    return s.pixel(TOP_BUBBLE_PROBE[0] + x - FIGURE_START_X, TOP_BUBBLE_PROBE[1]) == PLAY_BACKGROUND


def tap_space_under_the_figure(s):
    """Taps Space PLAY_TAPS times; each must grab or throw once. Returns the
    number of taps that did not give exactly one action. Each tap is judged
    against the figure's look just before it: a grab or a throw changes what
    its hands hold, and a second action would take it back. (A row can make
    the figure worried meanwhile, so no look is kept from tap to tap.)"""
    x = FIGURE_START_X
    while column_top_is_empty(s, x):
        looks = settled_pixels(s, figure_box(x))
        press_until(s, "Right", lambda: figure_right_of(s, x, looks), "the figure under a column with bubbles")
        x = figure_right_of(s, x, looks)
    wrong = 0
    for i in range(PLAY_TAPS):
        before = settled_pixels(s, figure_box(x))
        s.key("space", hold=TAP_SECONDS)
        changed = wait_until(s, lambda: s.pixels(*figure_box(x)) != before, PLAY_TAP_SHOWS_WITHIN_SECONDS)
        # A doubled tap acts again three ticks later and takes the change back.
        one_action = changed and settled_pixels(s, figure_box(x)) != before
        if not one_action:
            if not wrong:
                s.screenshot("space_tap_%d_missed" % (i + 1))
            wrong += 1
        s.note("Space tap %d: %s" % (i + 1, "one action" if one_action else "NOT one action"))
    return wrong


def feet_box(figure_x):
    """The figure's feet: they stand apart from a step's and a worried
    figure's alike, and nothing the figure holds reaches them."""
    x, _, w, _ = figure_box(figure_x)
    return (x, 342, w, 4)


def tap_left_and_right(s):
    """Taps Left and Right by turns, PLAY_TAPS in all; each must walk one
    column. Returns the number of taps that did not."""
    x = FIGURE_START_X
    feet = settled_pixels(s, feet_box(x))
    wrong = 0
    for i in range(PLAY_TAPS):
        key, to = ("Left", x - COLUMN_PITCH) if i % 2 == 0 else ("Right", x + COLUMN_PITCH)
        s.key(key, hold=TAP_SECONDS)
        shown = wait_until(s, lambda: s.pixels(*feet_box(to)) == feet, PLAY_TAP_SHOWS_WITHIN_SECONDS)
        s.note("%s tap %d: %s" % (key, i + 1, "one step" if shown else "NOT one step"))
        if shown:
            x = to
        else:
            if not wrong:
                s.screenshot("%s_tap_%d_missed" % (key, i + 1))
            wrong += 1
            # Find the figure again, wherever it stands.
            for where in range(FIGURE_START_X - 3 * COLUMN_PITCH, FIGURE_START_X + 4 * COLUMN_PITCH, COLUMN_PITCH):
                if s.pixels(*feet_box(where)) == feet:
                    x = where
    # A late second step of the last tap would show by now.
    time.sleep(0.5)
    if s.pixels(*feet_box(x)) != feet:
        wrong += 1
    return wrong


def taps_on_the_play_screen(s):
    start_a_game(s)
    wrong_space = tap_space_under_the_figure(s)
    wrong_steps = tap_left_and_right(s)
    print("taps with exactly one action: Space %d of %d, Left/Right %d of %d"
          % (PLAY_TAPS - wrong_space, PLAY_TAPS, PLAY_TAPS - wrong_steps, PLAY_TAPS))
    expect(wrong_space == 0 and wrong_steps == 0, "taps lost or doubled: Space %d, Left/Right %d"
           % (wrong_space, wrong_steps))


@case
def taps_on_the_play_screen_each_act_once(s):
    """Zero-length taps of Space under a column each grab or throw once, and
    of Left and Right each walk one column: none lost, none doubled."""
    taps_on_the_play_screen(s)


@case
def taps_on_the_play_screen_each_act_once_on_busy_cores(s):
    """The same with both cores kept busy by two other processes."""
    busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(2)]
    try:
        taps_on_the_play_screen(s)
    finally:
        for process in busy:
            process.kill()
            process.wait()


# Seeded runs of zero-length Left and Right taps, mixed as a player mixes
# them, with gaps as a player leaves them; the figure is followed from the
# window's pixels, and every tap must walk it one column in two half-steps.
MIXED_RUNS = {"idle": [11, 12, 13, 14], "busy": [21, 22, 23]}
MIXED_TAPS = 12
MIXED_GAP_SECONDS = (0.010, 0.200)
# The figure counts as at rest once it has not moved for this long.
MIXED_REST_SECONDS = 1.0


def mixed_taps(seed, start_x):
    """The keys and gaps of one seeded run, walking no further than the
    board's first and last columns."""
    rng = random.Random(seed)
    column = (start_x - FIGURE_START_X) // COLUMN_PITCH + 4
    keys, gaps = [], []
    for _ in range(MIXED_TAPS):
        key = rng.choice(["Left", "Right"])
        if column == 0:
            key = "Right"
        elif column == 9:
            key = "Left"
        column += 1 if key == "Right" else -1
        keys.append(key)
        gaps.append(rng.uniform(*MIXED_GAP_SECONDS))
    return keys, gaps


def follow_the_figure(s, sender, start_x, timeout):
    """The figure's half-steps, as +1 and -1, from `start_x` until the taps
    are all sent and the figure has stood still for a while."""
    steps, x = [], start_x
    last_move = time.time()
    deadline = time.time() + timeout
    while time.time() < deadline:
        s.assert_running()
        now = figure_x_from_feet(s)
        if now is not None and now != x:
            steps += [1 if now > x else -1] * (abs(now - x) // HALF_STEP)
            x, last_move = now, time.time()
        if sender.poll() is not None and time.time() - last_move > MIXED_REST_SECONDS:
            break
    return steps, x


def mixed_left_right_taps(s, runs):
    """Plays the seeded runs; returns (taps sent, half-steps wanted, half-steps
    seen, runs that went wrong)."""
    start_a_game(s)
    x = FIGURE_START_X
    expect(figure_x_from_feet(s) == x, "the figure must start at %d, not %r" % (x, figure_x_from_feet(s)))
    sent = wanted_total = seen_total = 0
    wrong = []
    for seed in runs:
        keys, gaps = mixed_taps(seed, x)
        wanted = [step for key in keys for step in ([1, 1] if key == "Right" else [-1, -1])]
        args = ["xdotool"]
        for key, gap in zip(keys, gaps):
            args += ["keydown", key, "keyup", key, "sleep", "%.3f" % gap]
        s.focus()
        sender = subprocess.Popen(args, env=s.env())
        seen, x = follow_the_figure(s, sender, x, 30 + MIXED_TAPS)
        sender.wait()
        sent += len(keys)
        wanted_total += len(wanted)
        seen_total += len(seen)
        as_text = lambda steps: "".join(">" if step > 0 else "<" for step in steps)
        s.note("seed %d: %s sent, half-steps wanted %s, seen %s" % (seed, " ".join(keys), as_text(wanted),
                                                                    as_text(seen)))
        if seen != wanted:
            s.screenshot("mixed_taps_seed_%d" % seed)
            wrong.append(seed)
    return sent, wanted_total, seen_total, wrong


def mixed_taps_case(s, runs):
    sent, wanted, seen, wrong = mixed_left_right_taps(s, runs)
    print("mixed Left/Right taps: %d sent, %d half-steps wanted, %d seen" % (sent, wanted, seen))
    expect(not wrong, "seeds %r: taps lost, doubled or out of order" % wrong)


@case
def mixed_left_right_taps_each_walk_one_column(s):
    """Seeded runs of zero-length Left and Right taps, 10 to 200 ms apart:
    each tap walks the figure one column, in two half-steps, in the order of
    the taps; none lost, none doubled."""
    mixed_taps_case(s, MIXED_RUNS["idle"])


@case
def mixed_left_right_taps_each_walk_one_column_on_busy_cores(s):
    """The same with both cores kept busy by two other processes."""
    busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(2)]
    try:
        mixed_taps_case(s, MIXED_RUNS["busy"])
    finally:
        for process in busy:
            process.kill()
            process.wait()


def click_play_on_the_title(s):
    """Points at QUIT, which lights, then at PLAY and clicks it: a game
    starts. The mouse moves in the window's own pixels."""
    reach_title(s)
    centre_x = SCREEN_SIZE // 2 * s.scale
    s.xdotool("mousemove", "--window", s.window, str(centre_x), str(TITLE_QUIT_ROW * s.scale))
    wait_for_screen(s, TITLE_QUIT, 10, "title_quit_lit_by_the_mouse")
    s.xdotool("mousemove", "--window", s.window, str(centre_x), str(TITLE_PLAY_ROW * s.scale))
    wait_for_screen(s, TITLE_PLAY, 10, "title_play_lit_by_the_mouse")
    s.xdotool("click", "1")
    wait_for_screen(s, PLAY, 20, "play_after_the_click")


@case
def a_click_on_play_starts_a_game(s):
    """On the title the mouse lights the item it points at, and a click on
    PLAY starts a game."""
    click_play_on_the_title(s)


@case
def a_click_on_play_starts_a_game_in_a_window_twice_the_size(s):
    """The same in the 800 x 800 window of a 2160-line screen."""
    s.screen_size, s.scale = LARGE_SCREEN, LARGE_SCALE
    click_play_on_the_title(s)


def rgb(colour):
    return [int(colour[i:i + 2], 16) for i in (0, 2, 4)]


def paused_picture_shown(s):
    """The frame dimmed, with the pause panel's border in the middle."""
    border = s.pixel(*BORDER_PROBE)
    if border is None or any(seen > DIMMED_AT_MOST * full for seen, full in zip(rgb(border), rgb(PLAY_BORDER))):
        return False
    row = s.pixels(0, PAUSE_PANEL_ROW, SCREEN_SIZE, 1) or []
    return PLAY_BORDER in row[:200] and PLAY_BORDER in row[200:]


def bar_length(s):
    """The row bar's length in the live frame: the run of its colour from its
    left end, the colour of whose first pixel is always painted."""
    row = s.pixels(BAR_LEFT, BAR_ROW, SCREEN_SIZE - 2 * BAR_LEFT, 1)
    return next((i for i, colour in enumerate(row) if colour != row[0]), len(row))


def expect_standing_still(s, seconds, what):
    """The paused picture, and the bar row in it, stay exactly as they are."""
    expect(paused_picture_shown(s), "%s: no paused picture" % what)
    strip = s.pixels(0, BAR_ROW - 1, SCREEN_SIZE, 4)
    deadline = time.time() + seconds
    while time.time() < deadline:
        s.assert_running()
        expect(s.pixels(0, BAR_ROW - 1, SCREEN_SIZE, 4) == strip, "%s: the row bar moved" % what)
        time.sleep(0.2)
    expect(paused_picture_shown(s), "%s: the paused picture went" % what)


@case
def p_pauses_and_the_row_bar_stands_still(s):
    """P pauses: the frame dims under the pause panel and the row bar stands
    still for seconds; P goes on from there. The Pause key does the same, and
    Escape still ends a paused game."""
    start_a_game(s)
    start = bar_length(s)
    expect(wait_until(s, lambda: bar_length(s) > start + 2, 10), "the row bar must grow in play")
    for key in ("p", "Pause"):
        press_until(s, key, lambda: paused_picture_shown(s), "the paused picture")
        s.screenshot("paused_by_" + key)
        expect_standing_still(s, PAUSE_WATCH_SECONDS, key)
        s.focus()
        s.xdotool("keydown", key, "keyup", key)
        expect(wait_until(s, lambda: showing(s, PLAY), 5), "%s must go on" % key)
        before = bar_length(s)
        # Paused for seconds, the bar went on from where it stood: a second
        # of play would add about 24 pixels.
        s.note("bar after going on: %d pixels" % before)
        expect(wait_until(s, lambda: bar_length(s) > before, 5), "the bar must grow again")
    press_until(s, "p", lambda: paused_picture_shown(s), "the paused picture")
    press_to_leave(s, "Escape", PLAY)
    expect(wait_for_any(s, [GAME_OVER, NAME_ENTRY, SCORE_TABLE], 20) is not None, "Escape must end the game")


@case
def losing_the_focus_pauses_the_game(s):
    """Another window taking the focus pauses the game; getting the focus
    back does not go on, the Pause key does, and it pauses and goes on again
    after."""
    start_a_game(s)
    take_focus = os.path.join(os.path.dirname(s.send_close), "take_focus")
    taker = subprocess.Popen([take_focus], env=s.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        expect(taker.stdout.readline().strip() != "", "the other window did not take the focus")
        expect(wait_until(s, lambda: paused_picture_shown(s), 5), "a lost focus must pause the game")
        s.screenshot("paused_without_focus")
        expect_standing_still(s, 2, "without the focus")
    finally:
        taker.stdin.close()
        taker.wait()
    s.focus()
    expect_standing_still(s, 2, "with the focus back")
    # The Pause key counts again once the focus is back: it goes on, pauses
    # and goes on.
    press_until(s, "Pause", lambda: showing(s, PLAY), "the game going on by the Pause key")
    press_until(s, "Pause", lambda: paused_picture_shown(s), "the game paused again by the Pause key")
    press_until(s, "Pause", lambda: showing(s, PLAY), "the game going on again by the Pause key")


from window_cases import LARGE_SCALE, LARGE_SCREEN, WINDOW_CASES  # noqa: E402,F811
CASES.update(WINDOW_CASES)
from settings_cases import SETTINGS_CASES  # noqa: E402
CASES.update(SETTINGS_CASES)
from closing_cases import CLOSING_CASES  # noqa: E402
CASES.update(CLOSING_CASES)
from full_screen_cases import FULL_SCREEN_CASES  # noqa: E402
CASES.update(FULL_SCREEN_CASES)
from kept_file_cases import KEPT_FILE_CASES  # noqa: E402
CASES.update(KEPT_FILE_CASES)
from title_cases import TITLE_CASES  # noqa: E402
CASES.update(TITLE_CASES)
from symbols_cases import SYMBOLS_CASES  # noqa: E402
CASES.update(SYMBOLS_CASES)
from replay_store_cases import REPLAY_STORE_CASES  # noqa: E402
CASES.update(REPLAY_STORE_CASES)
from options_cases import OPTIONS_CASES  # noqa: E402
CASES.update(OPTIONS_CASES)
from pad_cases import PAD_CASES  # noqa: E402
CASES.update(PAD_CASES)
from sound_cases import SOUND_CASES  # noqa: E402
CASES.update(SOUND_CASES)


# -- what the world outside does to a running game ----------------------------

LOST_X_LINE = "Zirkulon: the connection to the X server was lost."
# Every way out, a signal's or a lost server's, is over well within this.
GONE_WITHIN_SECONDS = 2
ENDING_SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]
SIGNAL_THEN_X_ROUNDS = 20
SIGNAL_THEN_X_LONGEST_DELAY = 0.050


def damaged_tga(card):
    """The card with its colour map claiming 65535 entries: the library's
    loader overran its stack on that."""
    return card[:5] + struct.pack("<H", 65535) + card[7:]


def damaged_wav(sound):
    """The sound with its data length 0x80000000: the library's loader asked
    for 2 GiB on that."""
    at = sound.index(b"data") + 4
    return sound[:at] + struct.pack("<I", 0x80000000) + sound[at + 4:]


@case
def damaged_splash_and_sound_still_reach_the_title(s):
    """A damaged splash card and a damaged sound are as good as missing: one
    line each names the file and why, and the game runs on to its title."""
    for name, damage in (("allegro.tga", damaged_tga), ("orc.wav", damaged_wav), ("peng.wav", damaged_wav)):
        path = os.path.join(s.work, name)
        with open(path, "rb") as f:
            good = f.read()
        with open(path, "wb") as f:
            f.write(damage(good))
    reach_title(s, "title_after_damaged_files")
    s.assert_running()
    lines = s.output_text().splitlines()
    for name, reason in (("allegro.tga", "its colour map has 65535 entries"),
                         ("orc.wav", "its chunk \"data\" of 2147483648 bytes runs past the end of the file")):
        said = [line for line in lines if line.startswith("Zirkulon: %s is not used: " % name)]
        expect(len(said) == 1 and reason in said[0], "about %s the game said %r" % (name, said))
    # The play screen loads the other sound: silent, and still a game.
    press_to_leave(s, "space", TITLE_PLAY)
    wait_for_screen(s, PLAY, 20, "play_with_a_damaged_sound")
    s.click_close_button()
    expect(s.wait_for_exit(5) == 0, "the close button must still end the game with 0")
    said = [line for line in s.output_text().splitlines() if line.startswith("Zirkulon: peng.wav is not used: ")]
    expect(len(said) == 1, "about peng.wav the game said %r" % said)


@case
def ending_signals_take_the_close_buttons_way_out(s):
    """SIGTERM, SIGINT and SIGHUP at the title or in a game end the game as
    its close button does: at once, status 0, the score file left alone."""
    for number, sig in enumerate(ENDING_SIGNALS):
        reach_title(s, "title_before_%s" % sig.name)
        if number == 1:
            press_to_leave(s, "space", TITLE_PLAY)
            wait_for_screen(s, PLAY, 20)
        s.game.send_signal(sig)
        status = s.wait_for_exit(GONE_WITHIN_SECONDS)
        expect(status == 0, "%s: status %d, output %r" % (sig.name, status, s.output_text()))
        expect(not os.path.exists(s.hiscores_path), "%s: the score file was written" % sig.name)


def end_x(s):
    """Ends the game's X server as a logout does, and forgets it."""
    s.stop_pixel_reader()
    s.xvfb.terminate()
    s.xvfb.wait()
    s.xvfb = None


@case
def the_x_servers_end_ends_the_game_with_status_1(s):
    """A lost X connection ends the game at once with one line and status 1."""
    reach_title(s)
    end_x(s)
    status = s.wait_for_exit(GONE_WITHIN_SECONDS)
    output = s.output_text()
    expect(status == 1, "status %d, output %r" % (status, output))
    expect(output == LOST_X_LINE + "\n", "the game said %r" % output)


@case
def signals_then_the_x_servers_end_never_hang(s):
    """A signal to end, then the X server's end 0 to 50 ms later, as at a
    logout: in the intro or at the title, whichever comes first, the game is
    gone within 2 s every time, by its own way out, not killed."""
    for round_number in range(SIGNAL_THEN_X_ROUNDS):
        sig = ENDING_SIGNALS[round_number % len(ENDING_SIGNALS)]
        delay = SIGNAL_THEN_X_LONGEST_DELAY * round_number / (SIGNAL_THEN_X_ROUNDS - 1)
        where = "intro" if round_number % 2 else "title"
        what = "round %d: %s, the X server's end %.0f ms later, at the %s" % (round_number, sig.name, delay * 1000, where)
        s.start_game()
        s.wait_for_window()
        if where == "title":
            wait_for_screen(s, TITLE_PLAY, 30)
        s.stop_pixel_reader()
        s.game.send_signal(sig)
        time.sleep(delay)
        s.xvfb.terminate()
        try:
            status = s.game.wait(timeout=GONE_WITHIN_SECONDS)
        except subprocess.TimeoutExpired:
            raise AssertionError("%s: the game was still there after %d s" % (what, GONE_WITHIN_SECONDS))
        s.xvfb.wait()
        s.xvfb = None
        output = s.output_text()
        expect(status in (0, 1), "%s: status %d, output %r" % (what, status, output))
        expect(status == 0 or output == LOST_X_LINE + "\n", "%s: status 1, output %r" % (what, output))
        print("%s: status %d" % (what, status))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--run-dir", required=True)
    parser.add_argument("--send-close", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--dat", required=True, help="Allegro's datafile tool")
    parser.add_argument("--icons", help="the desktop icons, as the icon theme's folders")
    parser.add_argument("--sim", help="the headless simulator, zirk-sim")
    parser.add_argument("--pad-shim", help="the fake pad preloaded below the library (tests/pad)")
    args = parser.parse_args()
    with GameSession(args.run_dir, args.send_close, args.shots, dat_tool=args.dat) as session:
        session.icon_dir = args.icons
        session.sim = args.sim
        session.pad_shim = args.pad_shim
        try:
            CASES[args.case](session)
        except AssertionError as failure:
            print("FAILED: %s" % failure)
            if session.game is not None:
                print("game output:\n%s" % session.output_text())
            return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
