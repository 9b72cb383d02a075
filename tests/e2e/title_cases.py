"""The title as the player meets it: the mouse on its three panels, inside the
picture and around it in full screen, and its demo, once for each time it is
left alone."""

import ctypes
import os
import struct
import subprocess
import time

from screens import case_table, expect
from screens import (PLAY, SCREEN_SIZE, TITLE_OPTIONS, TITLE_OPTIONS_ROW, TITLE_PLAY, TITLE_PLAY_ROW, TITLE_QUIT,
                     TITLE_QUIT_ROW, press_to_reach, shows_within, wait_for_screen)
from settings_cases import (FULL_ORIGIN, FULL_SCALE, SCREEN, SCREEN_H, SCREEN_W, quit_from_title, settings_text,
                            start_at_title, wait_for_size)

TITLE_CASES, title_case = case_table()


# Long enough for a click to have started a game or ended this one.
CLICK_SETTLES_SECONDS = 3
# Columns of the title beside the panels, in the sky, and the middle.
SKY_LEFT_X = 30
SKY_RIGHT_X = 370
CENTRE_X = SCREEN_SIZE // 2
# The title waits this long for the player before its demo.
TITLE_IDLE_SECONDS = 30


def expect_title_stays(s, screen, what):
    """Nothing happened: after a while the game runs and the title shows
    `screen`."""
    expect(not shows_within(s, PLAY, CLICK_SETTLES_SECONDS), "%s started a game" % what)
    s.assert_running()
    expect(shows_within(s, screen, 1), "%s: the title does not show %s" % (what, screen.name))


def point_at(s, x, y, *then):
    """Moves the pointer to the picture's (x, y), in the window's pixels, and
    does `then` in the same run of xdotool."""
    s.xdotool("mousemove", "--window", s.window, str(x * s.scale), str(y * s.scale), *then)


@title_case
def a_click_in_the_sky_beside_an_item_chooses_nothing(s):
    """The items' pictures are as wide as the screen; only their panels take
    the pointer. A click beside PLAY, OPTIONS or QUIT lights and chooses
    nothing; the panel of OPTIONS lights, then QUIT's, and a click there
    quits."""
    start_at_title(s)
    for x, y, what in ((SKY_LEFT_X, TITLE_PLAY_ROW, "a click beside PLAY"),
                       (SKY_RIGHT_X, TITLE_OPTIONS_ROW, "a click beside OPTIONS"),
                       (SKY_RIGHT_X, TITLE_QUIT_ROW, "a click beside QUIT"),
                       (SKY_LEFT_X, TITLE_QUIT_ROW, "a click left of QUIT")):
        point_at(s, x, y)
        point_at(s, x, y, "click", "1")
        expect_title_stays(s, TITLE_PLAY, what)
    s.screenshot("title_after_clicks_in_the_sky")
    point_at(s, CENTRE_X, TITLE_OPTIONS_ROW)
    wait_for_screen(s, TITLE_OPTIONS, 10, "options_lit_by_its_panel")
    point_at(s, CENTRE_X, TITLE_QUIT_ROW)
    wait_for_screen(s, TITLE_QUIT, 10, "quit_lit_by_its_panel")
    s.xdotool("click", "1")
    expect(s.wait_for_exit(10) == 0, "a click on QUIT's panel did not quit")


@title_case
def in_full_screen_the_black_around_the_picture_lights_and_chooses_nothing(s):
    """On a 1920 x 1080 screen after F11, the pointer on the black at
    (60, 421) lights nothing and a click there chooses nothing; inside the
    picture QUIT still lights."""
    s.screen_size = SCREEN
    start_at_title(s)
    s.key("F11")
    wait_for_size(s, (SCREEN_W, SCREEN_H), "F11")
    s.scale, s.origin = FULL_SCALE, FULL_ORIGIN
    wait_for_screen(s, TITLE_PLAY, 10)
    # The screen's own pixels: the full-screen window stands at 0, 0.
    s.xdotool("mousemove", "60", "421")
    expect(not shows_within(s, TITLE_QUIT, CLICK_SETTLES_SECONDS), "the black beside the picture lit QUIT")
    s.xdotool("click", "1")
    expect_title_stays(s, TITLE_PLAY, "a click on the black")
    s.screenshot("full_screen_after_a_click_on_the_black")
    s.xdotool("mousemove", str(FULL_ORIGIN[0] + CENTRE_X * FULL_SCALE),
              str(FULL_ORIGIN[1] + TITLE_QUIT_ROW * FULL_SCALE))
    wait_for_screen(s, TITLE_QUIT, 10, "full_screen_quit_lit")
    # Off the picture again: the click there still chooses nothing.
    s.xdotool("mousemove", "60", "421", "click", "1")
    expect_title_stays(s, TITLE_QUIT, "a click on the black after QUIT was lit")
    quit_from_title(s)


def tap(s, x, y):
    """A touchpad's tap at the screen's (x, y): the move, the button's press
    and its release sent to the X server at once (XTest, the library under
    xdotool), so that the game reads them in one batch."""
    x11 = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(s.display.encode())
    expect(display, "cannot open %s" % s.display)
    try:
        # -1: the screen the pointer is on.
        xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
        xtst.XTestFakeButtonEvent(display, 1, 1, 0)
        xtst.XTestFakeButtonEvent(display, 1, 0, 0)
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


@title_case
def a_tap_on_quit_quits(s):
    """A touchpad's tap: the click comes in the same batch as the move that
    brought the pointer onto QUIT, and counts."""
    start_at_title(s)
    # The window stands at the screen's corner.
    tap(s, CENTRE_X, TITLE_QUIT_ROW)
    expect(s.wait_for_exit(10) == 0, "the tap on QUIT did not quit")


@title_case
def a_click_under_the_pointer_resting_on_quit_quits(s):
    """The pointer rests where QUIT will be as the game starts: the title
    does not take that for a choice, but a click there quits."""
    s.start_x()
    # The window opens at the screen's corner.
    s.xdotool("mousemove", str(CENTRE_X), str(TITLE_QUIT_ROW))
    start_at_title(s)
    s.screenshot("title_under_a_resting_pointer")
    s.xdotool("click", "1")
    expect(s.wait_for_exit(10) == 0, "the click on QUIT did not quit")


def expect_no_demo_until(s, until, what):
    left = until - time.time()
    expect(left > 0, "%s: too late to look" % what)
    expect(not shows_within(s, PLAY, left), "%s: the demo came" % what)


@title_case
def the_keys_of_every_screen_keep_the_demo_away(s):
    """M and Ctrl+minus (which at the smallest window changes nothing) are
    the player's too: each starts the title's 30 s again."""
    start_at_title(s)
    last = time.time()
    for wait, key in ((15, "m"), (20, "ctrl+minus")):
        expect_no_demo_until(s, last + wait, "before %s" % key)
        s.key(key)
        last = time.time()
        s.note("pressed %s" % key)
    expect_no_demo_until(s, last + TITLE_IDLE_SECONDS - 3, "after the last key")
    wait_for_screen(s, PLAY, 15, "demo_after_the_keys")
    press_to_reach(s, "x", TITLE_PLAY)
    quit_from_title(s)


@title_case
def m_during_the_demo_brings_the_title_back_and_switches_the_sound(s):
    """M is one of the keys that end the demo; it also switches the sound,
    as it does on every screen."""
    start_at_title(s)
    wait_for_screen(s, PLAY, TITLE_IDLE_SECONDS + 15, "demo")
    s.key("m")
    wait_for_screen(s, TITLE_PLAY, 5, "title_after_m")
    deadline = time.time() + 5
    while "sound = off" not in (settings_text(s) or "") and time.time() < deadline:
        time.sleep(0.1)
    expect("sound = off" in (settings_text(s) or ""), "settings: %r" % settings_text(s))
    quit_from_title(s)


# The demo for the next case: the bot's first seconds of a game, entered in
# the table with its score, so that it is the best row's game.
SHORT_DEMO_TICKS = 300
SHORT_DEMO_NAME = "BOT"
# A title at rest: at most this much of the processor, in clock ticks of
# 1/100 s, and this many wake-ups of all its threads, over REST_LOOK_SECONDS.
REST_LOOK_SECONDS = 5
REST_CPU_TICKS_AT_MOST = 3
REST_WAKE_UPS_AT_MOST = 25


def put_short_demo(s):
    replay = os.path.join(s.work, "hiscores.bin.replay-0000000000000001")
    subprocess.run([s.sim, "--games", "1", "--max-ticks", str(SHORT_DEMO_TICKS), "--save-replay", replay, "--name",
                    SHORT_DEMO_NAME], check=True, capture_output=True, timeout=60)
    said = subprocess.run([s.sim, "--replay", replay], check=True, capture_output=True, text=True, timeout=60).stdout
    score = int(said.split()[1].rstrip(","))
    rows = [(SHORT_DEMO_NAME, score)] + [("", 0)] * 4
    with open(s.hiscores_path, "wb") as f:
        f.write(b"".join(name.encode().ljust(16, b"\0") + struct.pack("<H", points) for name, points in rows))


def cpu_ticks_and_wake_ups(pid):
    """The process's processor time and its threads' context switches."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    switches = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except FileNotFoundError:
            pass
    return ticks, switches


@title_case
def the_demo_plays_once_then_the_title_rests_until_the_player_comes(s):
    """Left alone, the title plays its demo once: when it ends, the title
    rests, with no processor time and hardly a wake-up, and no other demo
    comes however long it is left. A move of the mouse starts the 30 s
    again, and then the demo comes back."""
    put_short_demo(s)
    start_at_title(s)
    wait_for_screen(s, PLAY, TITLE_IDLE_SECONDS + 15, "demo")
    wait_for_screen(s, TITLE_PLAY, SHORT_DEMO_TICKS / 60 + 20, "title_after_the_demo")
    back = time.time()
    # The fade and the last frames settle first.
    time.sleep(2)
    before = cpu_ticks_and_wake_ups(s.game.pid)
    time.sleep(REST_LOOK_SECONDS)
    after = cpu_ticks_and_wake_ups(s.game.pid)
    ticks, wake_ups = after[0] - before[0], after[1] - before[1]
    s.note("at rest: %d clock ticks, %d wake-ups in %d s" % (ticks, wake_ups, REST_LOOK_SECONDS))
    expect(ticks <= REST_CPU_TICKS_AT_MOST and wake_ups <= REST_WAKE_UPS_AT_MOST,
           "the title after its demo is not at rest: %d clock ticks, %d wake-ups in %d s" %
           (ticks, wake_ups, REST_LOOK_SECONDS))
    expect_no_demo_until(s, back + TITLE_IDLE_SECONDS + 10, "left alone after the demo")
    point_at(s, 20, 20)
    point_at(s, 30, 30)
    moved = time.time()
    expect_no_demo_until(s, moved + TITLE_IDLE_SECONDS - 3, "after the move")
    wait_for_screen(s, PLAY, 15, "demo_again")
    press_to_reach(s, "x", TITLE_PLAY)
    quit_from_title(s)
