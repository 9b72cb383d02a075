"""Full screen and back as the player meets it, on a 1920 x 1080 screen: the
keys go to the game without the window being given the focus first, as a
player's would; only the pointer is where the player left it."""

import re
import time

from screens import SCREEN_SIZE, TITLE_OPTIONS, TITLE_QUIT, case_table, wait_for_screen
from settings_cases import (CHANGE_SECONDS, FULL_ORIGIN, FULL_SCALE, SCREEN, SCREEN_H, SCREEN_W, expect,
                            settings_text, start_at_title, wait_for_size, window_manager, window_place)
from window_cases import window_size

FULL_SCREEN_CASES, full_screen_case = case_table()


WINDOW = (SCREEN_SIZE, SCREEN_SIZE)
FULL = (SCREEN_W, SCREEN_H)
# A spot of the title away from its items, where a pointer lights nothing.
QUIET_SPOT = (380, 20)
# How long a size must hold to count as where a run of presses ended.
SETTLED_SECONDS = 3
SETTLE_TIMEOUT_SECONDS = 30
# Between quick presses of one key, and how long each is held.
QUICK_GAP_SECONDS = 0.05
QUICK_HOLD_SECONDS = 0.05


def press(s, *keys):
    """Each key down and up where the X server sends it, with no focus given."""
    for k in keys:
        s.xdotool("keydown", k, "sleep", "0.08", "keyup", k)
        time.sleep(0.05)


def pointer(s):
    found = re.search(r"x:(-?\d+) y:(-?\d+)", s.xdotool("getmouselocation"))
    expect(found, "no pointer")
    return int(found.group(1)), int(found.group(2))


def pointer_comes_to(s, spot, what):
    """Waits for the pointer to stand on `spot` of the window: the window
    takes its new size before the game puts the pointer back."""
    deadline = time.time() + CHANGE_SECONDS
    while True:
        x, y, _, _ = window_place(s)
        px, py = pointer(s)
        if (px - x, py - y) == spot:
            return
        expect(time.time() < deadline, "%s: the pointer is at %d, %d, the window at %r, not on its %r"
               % (what, px, py, window_place(s), spot))
        time.sleep(0.1)


def wait_for_place(s, place, what):
    """Waits for the window to stand at `place`: a window manager moves it
    only after it has taken its new size."""
    deadline = time.time() + CHANGE_SECONDS
    while window_place(s) != place:
        s.assert_running()
        expect(time.time() < deadline, "%s put the window at %r, not %r" % (what, window_place(s), place))
        time.sleep(0.1)


def settled_size(s, size, what):
    """Waits for the window to be `size` and to stay so: what a run of
    presses ended in, not a step on the way there."""
    deadline = time.time() + SETTLE_TIMEOUT_SECONDS
    since = None
    while True:
        now = window_size(s)
        if now != size:
            since = None
        elif since is None:
            since = time.time()
        elif time.time() - since >= SETTLED_SECONDS:
            return
        s.assert_running()
        expect(time.time() < deadline, "%s: the window is %d x %d" % ((what,) + now))
        time.sleep(0.1)


def quick_presses(s, key, count):
    """`count` presses of `key` in one run of xdotool, as fast as fingers."""
    steps = []
    for _ in range(count):
        steps += ["keydown", key, "sleep", "%g" % QUICK_HOLD_SECONDS, "keyup", key,
                  "sleep", "%g" % QUICK_GAP_SECONDS]
    s.xdotool(*steps)


def screen_spot(picture_spot):
    """Where a spot of the picture lies on the screen in full screen."""
    return tuple(origin + at * FULL_SCALE for origin, at in zip(FULL_ORIGIN, picture_spot))


@full_screen_case
def one_f11_leaves_full_screen_and_the_title_takes_keys_at_once(s):
    """Without a window manager one press of F11, or of Alt+Enter, leaves
    full screen, wherever the pointer is: over the picture it stays on the
    same spot of it, over the black it lands on the picture's edge, never
    off the window. Down and Return then work on the title straight away."""
    s.screen_size = SCREEN
    start_at_title(s)
    # The player's mouse rests on the window, which gives it the keys.
    s.xdotool("mousemove", str(QUIET_SPOT[0]), str(QUIET_SPOT[1]))
    # (key, where the pointer is on the screen when full screen is left,
    #  where it must be in the window after)
    rounds = [("F11", screen_spot(QUIET_SPOT), QUIET_SPOT),
              ("alt+Return", (FULL_ORIGIN[0] // 2, FULL_ORIGIN[1] // 2), (0, 0))]
    for key, at, back_at in rounds:
        press(s, key)
        wait_for_size(s, FULL, key)
        s.xdotool("mousemove", str(at[0]), str(at[1]))
        press(s, key)
        wait_for_size(s, WINDOW, "one %s in full screen" % key)
        pointer_comes_to(s, back_at, "after %s" % key)
    press(s, "Down")
    wait_for_screen(s, TITLE_OPTIONS, 10)
    press(s, "Down")
    wait_for_screen(s, TITLE_QUIT, 10, "quit_lit_after_full_screen")
    press(s, "Return")
    expect(s.wait_for_exit(10) == 0, "Return on QUIT did not quit")


@full_screen_case
def quick_presses_of_f11_each_count(s):
    """Four quick presses of F11 leave the window as it was; three more make
    it full screen."""
    s.screen_size = SCREEN
    start_at_title(s)
    s.xdotool("mousemove", "200", "300")
    place = window_place(s)
    quick_presses(s, "F11", 4)
    settled_size(s, WINDOW, "four presses")
    expect(window_place(s) == place, "after four presses the window is at %r, not %r" % (window_place(s), place))
    quick_presses(s, "F11", 3)
    settled_size(s, FULL, "three presses")
    expect(re.search(r"^fullscreen = on$", settings_text(s) or "", re.M), "settings: %r" % settings_text(s))


@full_screen_case
def under_a_window_manager_the_window_keeps_its_place(s):
    """Under openbox, which places every window it sees mapped anew, the
    window comes back where the player moved it after full screen, and a
    step of its size keeps its centre."""
    s.screen_size = SCREEN
    with window_manager(s):
        start_at_title(s)
        s.xdotool("windowmove", s.window, "300", "200")
        deadline = time.time() + CHANGE_SECONDS
        while window_place(s)[:2] == (0, 0) or abs(window_place(s)[0] - 300) > 50:
            expect(time.time() < deadline, "the window did not move: %r" % (window_place(s),))
            time.sleep(0.1)
        place = window_place(s)
        x, y, width, height = place
        press(s, "F11")
        wait_for_size(s, FULL, "F11")
        press(s, "F11")
        wait_for_place(s, place, "F11 again")
        press(s, "ctrl+plus")
        wait_for_place(s, (x - width // 2, y - height // 2, 2 * width, 2 * height), "Ctrl+plus")
        press(s, "ctrl+minus")
        wait_for_place(s, place, "Ctrl+minus")
