"""The player's own display and sound: full screen, the window's size and the
sound switch, on a 1920 x 1080 screen, and the settings file that keeps them
across a restart."""

import contextlib
import os
import re
import subprocess
import time

from screens import case_table, expect
from screens import (PLAY, SCORE_TABLE, SCREEN_SIZE, TITLE_PLAY, TITLE_PLAY_ROW, TITLE_QUIT, TITLE_QUIT_ROW, capture_of,
                     press_down_to_quit, press_to_leave, wait_for_screen)
from window_cases import window_size

SCREEN = "1920x1080"
SCREEN_W, SCREEN_H = 1920, 1080
# The largest whole scale a 1920 x 1080 screen holds, and where that picture
# lies centred on it.
FULL_SCALE = 2
FULL_ORIGIN = ((SCREEN_W - SCREEN_SIZE * FULL_SCALE) // 2, (SCREEN_H - SCREEN_SIZE * FULL_SCALE) // 2)
CHANGE_SECONDS = 10
MANAGER_START_SECONDS = 60
BLACK = "000000"
# Within the note at the picture's foot: "SOUND OFF" / "SOUND ON" on a box.
NOTE_BOX = (150, 372, 100, 16)

SETTINGS_CASES, settings_case = case_table()


def config_home(s):
    return os.path.join(s.work, "config")


def settings_file(s):
    return os.path.join(config_home(s), "zirkulon", "settings.ini")


def settings_text(s):
    try:
        with open(settings_file(s)) as f:
            return f.read()
    except FileNotFoundError:
        return None


def start_at_title(s):
    s.game_env["XDG_CONFIG_HOME"] = config_home(s)
    s.start_game()
    s.wait_for_window()
    wait_for_screen(s, TITLE_PLAY, 30)


def window_place(s):
    """(x, y, width, height) of the game's window on the screen."""
    geometry = s.xdotool("getwindowgeometry", s.window)
    found = re.search(r"Position: (-?\d+),(-?\d+).*Geometry: (\d+)x(\d+)", geometry, re.S)
    expect(found, "no geometry in %r" % geometry)
    return tuple(int(v) for v in found.groups())


def wait_for_size(s, size, what):
    deadline = time.time() + CHANGE_SECONDS
    while window_size(s) != size:
        s.assert_running()
        expect(time.time() < deadline, "%s: the window is %d x %d, not %d x %d" % ((what,) + window_size(s) + size))
        time.sleep(0.1)
    s.note("%s: %d x %d" % ((what,) + size))


def expect_size_kept(s, key, size, what):
    """`key` changes nothing: the window is still `size` a second later."""
    s.key(key)
    time.sleep(1)
    expect(window_size(s) == size, "%s: %d x %d" % ((what,) + window_size(s)))


def title_capture(s):
    return capture_of(s, [TITLE_PLAY], 10)


def expect_full_screen(s, small_title, key, manager=False):
    """After `key` the window covers the screen, black around the title at
    twice its size, centred, each pixel a 2 x 2 block of the small one's
    colour; the same key again gives the 400 x 400 window back in its place."""
    place = window_place(s)
    s.key(key)
    wait_for_size(s, (SCREEN_W, SCREEN_H), key)
    x, y, _, _ = window_place(s)
    expect((x, y) == (0, 0), "the full screen window stands at %d, %d" % (x, y))
    if manager:
        state = subprocess.run(["xprop", "-id", s.window, "_NET_WM_STATE"], env=s.env(), capture_output=True,
                               text=True).stdout
        expect("_NET_WM_STATE_FULLSCREEN" in state, "the window's state: %r" % state)
    corners = [s.window_pixels(0, 0)[0], s.window_pixels(SCREEN_W - 1, SCREEN_H - 1)[0],
               s.window_pixels(FULL_ORIGIN[0] - 1, SCREEN_H // 2)[0],
               s.window_pixels(FULL_ORIGIN[0] + SCREEN_SIZE * FULL_SCALE, SCREEN_H // 2)[0]]
    expect(corners == [BLACK] * 4, "around the picture: %r" % corners)
    s.scale, s.origin = FULL_SCALE, FULL_ORIGIN
    large = title_capture(s)
    blends = large.count("blend")
    wrong = sum(1 for a, b in zip(large, small_title) if a != b)
    expect(blends == 0 and wrong == 0, "full screen: %d blocks not of one colour, %d pixels unlike the window's title"
           % (blends, wrong))
    s.screenshot("full_screen_" + key.replace("+", "_"))
    s.key(key)
    wait_for_size(s, (SCREEN_SIZE, SCREEN_SIZE), key + " again")
    s.scale, s.origin = 1, (0, 0)
    expect(window_place(s) == place, "the window came back at %r, not %r" % (window_place(s), place))
    back = title_capture(s)
    expect(back == small_title, "the title after full screen differs")


def quit_from_title(s):
    press_down_to_quit(s)
    press_to_leave(s, "Return", TITLE_QUIT)
    expect(s.wait_for_exit(10) == 0, "quit failed")


@contextlib.contextmanager
def window_manager(s):
    """openbox on the session's X server while the block runs."""
    s.start_x()
    log = os.path.join(s.work, "openbox.log")
    with open(log, "w") as out:
        manager = subprocess.Popen(["openbox"], env=s.env(), stdout=out, stderr=subprocess.STDOUT)
    try:
        # Slow on a machine busy with the rest of the suite.
        deadline = time.time() + MANAGER_START_SECONDS
        while "_NET_SUPPORTING_WM_CHECK(WINDOW)" not in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=s.env(), capture_output=True,
                text=True).stdout:
            if manager.poll() is not None or time.time() >= deadline:
                with open(log) as said:
                    expect(False, "openbox did not start (status %r): %r" % (manager.poll(), said.read()))
            time.sleep(0.1)
        yield
    finally:
        manager.kill()
        manager.wait()


def full_screen_and_back(s, manager=False):
    start_at_title(s)
    small_title = title_capture(s)
    expect_full_screen(s, small_title, "F11", manager)
    expect(re.search(r"^fullscreen = off$", settings_text(s) or "", re.M), "settings: %r" % settings_text(s))
    expect_full_screen(s, small_title, "alt+Return", manager)
    # Full screen is kept: the next start opens in it.
    s.key("F11")
    wait_for_size(s, (SCREEN_W, SCREEN_H), "F11 before the restart")
    s.scale, s.origin = FULL_SCALE, FULL_ORIGIN
    quit_from_title(s)
    expect(re.search(r"^fullscreen = on$", settings_text(s) or "", re.M), "settings: %r" % settings_text(s))
    start_at_title(s)
    expect(window_size(s) == (SCREEN_W, SCREEN_H), "restarted in %d x %d" % window_size(s))
    quit_from_title(s)


@settings_case
def f11_shows_the_title_centred_twice_the_size_on_black(s):
    """On a 1920 x 1080 screen without a window manager, F11 and Alt+Enter
    make a window that covers the screen by itself."""
    s.screen_size = SCREEN
    full_screen_and_back(s)


@settings_case
def f11_under_a_window_manager(s):
    """The same under openbox, which is asked for full screen
    (_NET_WM_STATE_FULLSCREEN) and takes the frame away."""
    s.screen_size = SCREEN
    with window_manager(s):
        full_screen_and_back(s, manager=True)


@settings_case
def a_click_in_full_screen_starts_a_game(s):
    """Started in full screen, the pointer lights the item under it through
    the scale and the centring, and a click on PLAY starts a game."""
    s.screen_size = SCREEN
    os.makedirs(os.path.dirname(settings_file(s)), mode=0o700, exist_ok=True)
    with open(settings_file(s), "w") as f:
        f.write("fullscreen = on\n")
    s.scale, s.origin = FULL_SCALE, FULL_ORIGIN
    start_at_title(s)
    expect(window_size(s) == (SCREEN_W, SCREEN_H), "started in %d x %d" % window_size(s))
    centre_x = FULL_ORIGIN[0] + SCREEN_SIZE // 2 * FULL_SCALE
    # The screen's own pixels: the full-screen window stands at 0, 0.
    s.xdotool("mousemove", str(centre_x), str(FULL_ORIGIN[1] + TITLE_QUIT_ROW * FULL_SCALE))
    wait_for_screen(s, TITLE_QUIT, 10, "full_screen_quit_lit_by_the_mouse")
    s.xdotool("mousemove", str(centre_x), str(FULL_ORIGIN[1] + TITLE_PLAY_ROW * FULL_SCALE))
    wait_for_screen(s, TITLE_PLAY, 10, "full_screen_play_lit_by_the_mouse")
    s.xdotool("click", "1")
    wait_for_screen(s, PLAY, 20, "full_screen_play_after_the_click")


@settings_case
def ctrl_plus_and_minus_step_the_window_and_a_restart_keeps_it(s):
    s.screen_size = SCREEN
    start_at_title(s)
    expect(window_size(s) == (400, 400), "a 1080-line screen starts at %d x %d" % window_size(s))
    small_title = title_capture(s)
    s.key("ctrl+plus")
    wait_for_size(s, (800, 800), "Ctrl+plus")
    expect_size_kept(s, "ctrl+KP_Add", (800, 800), "a window larger than the screen")
    s.scale = 2
    wide = title_capture(s)
    expect(wide == small_title, "the title at 800 x 800 is not the small one twice the size")
    s.key("ctrl+minus")
    wait_for_size(s, (400, 400), "Ctrl+minus")
    expect_size_kept(s, "ctrl+minus", (400, 400), "a window smaller than 400")
    s.scale = 1
    s.key("ctrl+equal")
    wait_for_size(s, (800, 800), "Ctrl+=")
    expect(re.search(r"^scale = 2$", settings_text(s) or "", re.M), "settings: %r" % settings_text(s))
    s.scale = 2
    quit_from_title(s)
    start_at_title(s)
    expect(window_size(s) == (800, 800), "restarted at %d x %d" % window_size(s))
    quit_from_title(s)


def note_shown(s, plain):
    """Whether the box of the note differs from `plain`, the screen without it."""
    box = s.pixels(*NOTE_BOX)
    return box is not None and box != plain


@settings_case
def m_switches_the_sound_and_the_file_keeps_it(s):
    """M writes the sound's switch into the settings file at once, with a
    note on the screen for about a second; the next start reads it back, so
    M then turns the sound on again. On the score table M is no key to
    leave it."""
    start_at_title(s)
    expect(settings_text(s) is None, "a settings file before any change: %r" % settings_text(s))
    plain = s.pixels(*NOTE_BOX)
    s.key("m")
    deadline = time.time() + CHANGE_SECONDS
    while not re.search(r"^sound = off$", settings_text(s) or "", re.M):
        expect(time.time() < deadline, "M did not write the file: %r" % settings_text(s))
        time.sleep(0.1)
    expect(os.stat(os.path.dirname(settings_file(s))).st_mode & 0o777 == 0o700, "the folder is not private")
    expect(note_shown(s, plain), "no note over the title")
    s.screenshot("sound_off_note")
    time.sleep(2)
    expect(not note_shown(s, plain), "the note is still there after 2 s")
    quit_from_title(s)
    with open(settings_file(s), "a") as f:
        f.write("colour = 11\n")
    start_at_title(s)
    expect(re.search(r"settings.ini: line \d+ ignored: unknown key", s.output_text()),
           "no word on the line it ignored: %r" % s.output_text())
    s.key("m")
    deadline = time.time() + CHANGE_SECONDS
    while not re.search(r"^sound = on$", settings_text(s) or "", re.M):
        expect(time.time() < deadline, "M after the restart did not turn the sound on: %r" % settings_text(s))
        time.sleep(0.1)
    expect("colour = 11\n" in settings_text(s), "the line the game does not know is gone: %r" % settings_text(s))
    # A game given up at once reaches the score table, which any key leaves.
    press_to_leave(s, "space", TITLE_PLAY)
    time.sleep(2)
    s.key("Escape")
    wait_for_screen(s, SCORE_TABLE, 30)
    s.key("m")
    time.sleep(1.5)
    wait_for_screen(s, SCORE_TABLE, 1)
    expect(re.search(r"^sound = off$", settings_text(s) or "", re.M), "M on the score table: %r" % settings_text(s))
    press_to_leave(s, "x", SCORE_TABLE)
    wait_for_screen(s, TITLE_PLAY, 20)
    quit_from_title(s)
