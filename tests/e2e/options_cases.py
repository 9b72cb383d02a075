"""The options screen from the title: every choice written to settings.ini
at once and there after a restart, the keys of a game bound on its
controls page, and a rebound key walking the figure."""

import os
import re
import time

from screens import (COLUMN_PITCH, CONTROLS_SCREEN, FIGURE_START_X, OPTIONS_SCREEN, PLAY, TITLE_OPTIONS, TITLE_PLAY,
                     capture_of, case_table, expect, figure_x_from_feet, press_to_leave, press_to_reach,
                     wait_for_screen)
from settings_cases import CHANGE_SECONDS, quit_from_title, settings_file, settings_text, start_at_title

OPTIONS_CASES, options_case = case_table()

# The rows of the options page, each OPTIONS_ROW_SPACING below the one
# before; a click left of the value's centre lowers a number.
FIRST_ROW_MIDDLE = 97
ROW_SPACING = 28
VALUE_CENTRE_X = 320
# The title's lines of keys, written as they are bound.
TITLE_KEYS_BOX = (0, 246, 400, 46)
# Where the figure's feet stand while it rests, and what a tap of a walk
# key does: a column, in two half-steps.
STEP_SECONDS = 1.0


def wait_for_line(s, line):
    deadline = time.time() + CHANGE_SECONDS
    while not re.search("^%s$" % re.escape(line), settings_text(s) or "", re.M):
        s.assert_running()
        expect(time.time() < deadline, "settings.ini never said %r: %r" % (line, settings_text(s)))
        time.sleep(0.1)


def open_options(s):
    press_to_reach(s, "Down", TITLE_OPTIONS)
    press_to_leave(s, "Return", TITLE_OPTIONS)
    return capture_of(s, [OPTIONS_SCREEN], 20)


def back_to_title(s, screen=OPTIONS_SCREEN):
    press_to_leave(s, "Escape", screen)
    wait_for_screen(s, TITLE_PLAY, 20)


def press(s, *keys):
    """Each key once, the page redrawn before the next."""
    for key in keys:
        before = s.pixels(0, 0, 400, 400)
        s.key(key)
        deadline = time.time() + CHANGE_SECONDS
        while s.pixels(0, 0, 400, 400) == before:
            s.assert_running()
            expect(time.time() < deadline, "%s changed nothing on the options screen" % key)
            time.sleep(0.05)


@options_case
def the_options_screen_keeps_every_choice_across_a_restart(s):
    """Volume by the keys and by a click, symbols, the demo and two keys of a
    game, each written the moment it changes; the title names the new keys;
    after a restart the options screen shows the same choices."""
    start_at_title(s)
    default_keys = s.pixels(*TITLE_KEYS_BOX)
    as_opened = open_options(s)
    s.screenshot("options_as_opened")
    press(s, "Left", "Left")
    wait_for_line(s, "volume = 8")
    # A click on the left half of the volume's value lowers it once more.
    s.xdotool("mousemove", "--window", s.window, str(VALUE_CENTRE_X - 20), str(FIRST_ROW_MIDDLE))
    time.sleep(0.3)
    s.xdotool("click", "1")
    wait_for_line(s, "volume = 7")
    press(s, "Down", "Down", "Down", "Return")
    wait_for_line(s, "symbols = on")
    press(s, "Down", "Return")
    wait_for_line(s, "demo = off")
    press(s, "Down")
    press_to_leave(s, "Return", OPTIONS_SCREEN)
    wait_for_screen(s, CONTROLS_SCREEN, 20)
    press(s, "Return", "a", "Down", "Return", "d")
    wait_for_line(s, "key_left = A")
    wait_for_line(s, "key_right = D")
    s.screenshot("controls_rebound")
    press_to_leave(s, "Escape", CONTROLS_SCREEN)
    wait_for_screen(s, OPTIONS_SCREEN, 20)
    back_to_title(s)
    rebound_keys = s.pixels(*TITLE_KEYS_BOX)
    expect(rebound_keys != default_keys, "the title's keys did not change with the bindings")
    changed = open_options(s)
    expect(changed != as_opened, "the options screen shows none of the changes")
    back_to_title(s)
    kept = settings_text(s)
    quit_from_title(s)

    start_at_title(s)
    expect(s.pixels(*TITLE_KEYS_BOX) == rebound_keys, "after a restart the title names other keys")
    expect(open_options(s) == changed, "after a restart the options screen shows other choices")
    s.screenshot("options_after_a_restart")
    back_to_title(s)
    quit_from_title(s)
    for line in ("volume = 7", "symbols = on", "demo = off", "key_left = A", "key_right = D", "key_fire = Space"):
        expect(re.search("^%s$" % line, kept, re.M), "settings.ini lacks %r: %r" % (line, kept))
    expect(settings_text(s) == kept, "the restart changed settings.ini: %r" % settings_text(s))


@options_case
def a_rebound_key_walks_the_figure_and_the_old_one_does_not(s):
    """With D and A bound to walk, a tap of D walks the figure one column to
    the right and A back; Right, no longer a walk key, leaves it standing."""
    os.makedirs(os.path.dirname(settings_file(s)), mode=0o700, exist_ok=True)
    with open(settings_file(s), "w") as f:
        f.write("key_left = A\nkey_right = D\n")
    start_at_title(s)
    press_to_leave(s, "space", TITLE_PLAY)
    wait_for_screen(s, PLAY, 20)
    x = FIGURE_START_X
    expect(figure_x_from_feet(s) == x, "the figure must start at %d, not %r" % (x, figure_x_from_feet(s)))
    for key, moves in (("d", 1), ("Right", 0), ("d", 1), ("a", -1), ("Left", 0)):
        s.key(key)
        wanted = x + moves * COLUMN_PITCH
        deadline = time.time() + STEP_SECONDS * 5
        while figure_x_from_feet(s) != wanted and time.time() < deadline:
            time.sleep(0.05)
        time.sleep(STEP_SECONDS)
        seen = figure_x_from_feet(s)
        expect(seen == wanted, "after %s the figure stands at %r, not %d" % (key, seen, wanted))
        x = wanted


@options_case
def full_screen_from_the_options_keeps_the_row_and_the_keys(s):
    """On a 1920 x 1080 screen without a window manager: F11 on the options
    screen, and its own Full screen row, make the window anew under a
    pointer that stays put; the row chosen stays chosen and the keys act on
    it at once."""
    from settings_cases import SCREEN, SCREEN_H, SCREEN_W, wait_for_size
    s.screen_size = SCREEN
    start_at_title(s)
    open_options(s)
    press(s, "Left")
    wait_for_line(s, "volume = 9")
    s.key("F11")
    wait_for_size(s, (SCREEN_W, SCREEN_H), "F11 on the options screen")
    time.sleep(1)
    s.key("Left")
    wait_for_line(s, "volume = 8")
    s.key("F11")
    wait_for_size(s, (400, 400), "F11 again")
    time.sleep(1)
    s.key("Down")
    time.sleep(0.5)
    s.key("Return")
    wait_for_size(s, (SCREEN_W, SCREEN_H), "Enter on the Full screen row")
    wait_for_line(s, "fullscreen = on")
    time.sleep(1)
    s.key("Return")
    wait_for_size(s, (400, 400), "Enter on it again")
    wait_for_line(s, "fullscreen = off")
    kept = settings_text(s)
    expect(re.search(r"^volume = 8$", kept, re.M) and re.search(r"^demo = on$", kept, re.M),
           "a row other than the chosen one changed: %r" % kept)
