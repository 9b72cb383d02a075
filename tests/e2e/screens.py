"""Tells the game's screens apart. Each screen is known by a few probe pixels
whose colours only it shows, and only once its palette fade has ended, which
is when the screen starts to take keys. Presses are still checked on screen:
a busy machine can make the game miss one."""

import subprocess
import time



def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def case_table():
    """A table of cases by name, and the decorator that puts a case in it."""
    cases = {}

    def case(fn):
        cases[fn.__name__] = fn
        return fn
    return cases, case


# How often a wait looks at the window again.
POLL_SECONDS = 0.05
# How long a key press may take to show on screen before it counts as lost.
PRESS_TIMEOUT = 5
PRESS_ATTEMPTS = 3
# Held for a few logic ticks, so the game's loops see it even when slowed down.
HELD_KEY_SECONDS = 0.15


# The game window's size.
SCREEN_SIZE = 400


class Screen:
    """A screen as probe pixels: (x, y, "rrggbb", what is there)."""

    def __init__(self, name, probes):
        self.name = name
        self.probes = probes

    def shown_in(self, capture):
        """Whether a capture of the whole window shows this screen."""
        return all(capture[y * SCREEN_SIZE + x] == wanted for x, y, wanted, _ in self.probes)

    def mismatches(self, session):
        """The probes the window does not show: (what, x, y, wanted, seen)."""
        wrong = []
        for x, y, wanted, what in self.probes:
            seen = session.pixel(x, y)
            if seen != wanted:
                wrong.append((what, x, y, wanted, seen))
        return wrong


# The intro's first picture, a ball in a dark disc, in its grey palette.
INTRO_FIRST_PICTURE = Screen("the intro's first picture", [
    (200, 200, "a2a2a2", "the ball"),
    (150, 150, "141414", "the disc"),
    (200, 100, "101010", "the disc's rim"),
    (5, 5, "000000", "the top-left corner"),
    (395, 395, "000000", "the bottom-right corner"),
])

# The last, held longest: a ring of balls around the name.
INTRO_LAST_PICTURE = Screen("the intro's last picture", [
    (200, 60, "aeaeae", "the ring's top ball"),
    (100, 100, "242424", "the disc inside the ring"),
    (200, 140, "181818", "the disc above the name"),
    (5, 5, "000000", "the top-left corner"),
    (395, 395, "000000", "the bottom-right corner"),
])
INTRO_PICTURES = [INTRO_FIRST_PICTURE, INTRO_LAST_PICTURE]

_TITLE_BACKGROUND = [
    (30, 25, "ffef9a", "the Z of the headline"),
    (80, 45, "fbcf51", "the I of the headline"),
    (395, 200, "0c1434", "the sky at the right edge"),
    (5, 395, "9a65b6", "the heap's left bubble"),
    (200, 390, "69aaeb", "the heap's middle bubble"),
]
# Rows through the middle of the title's items, one under the other.
TITLE_PLAY_ROW = 129
TITLE_OPTIONS_ROW = 175
TITLE_QUIT_ROW = 221
# A highlighted item has a gold bubble at each end of its panel; beside the
# other items lies the sky, of its shade at their rows.
_BALL_LEFT_X = 97
_BALL_RIGHT_X = 303
_TITLE_ITEMS = [("PLAY", TITLE_PLAY_ROW, "0c1030"), ("OPTIONS", TITLE_OPTIONS_ROW, "0c1434"),
                ("QUIT", TITLE_QUIT_ROW, "0c183c")]


def _title_lit(word):
    row = next(r for w, r, _ in _TITLE_ITEMS if w == word)
    return Screen("the title with %s highlighted" % word, _TITLE_BACKGROUND + [
        (_BALL_LEFT_X, row, "fff310", "%s's left bubble" % word),
        (_BALL_RIGHT_X, row, "fff310", "%s's right bubble" % word),
    ] + [(_BALL_LEFT_X, r, sky, "the sky left of %s" % w) for w, r, sky in _TITLE_ITEMS if w != word])


TITLE_PLAY = _title_lit("PLAY")
TITLE_OPTIONS = _title_lit("OPTIONS")
TITLE_QUIT = _title_lit("QUIT")

# The options screen and its controls page: the game writes their rows from
# y 84 down to the keys line above the bubbles at the foot, so these probes
# keep to the headline, its two bubbles and the foot's outer bubbles.
_OPTIONS_FRAME = [
    (5, 5, "080c20", "the sky's top-left corner"),
    (64, 34, "fff310", "the headline's left bubble"),
    (336, 34, "fff310", "the headline's right bubble"),
    (5, 396, "962404", "the foot's left bubble"),
    (395, 396, "ff693c", "the foot's right bubble"),
]
OPTIONS_SCREEN = Screen("the options screen", _OPTIONS_FRAME + [
    (270, 34, "fbcf51", "the S of OPTIONS"),
    (130, 30, "080c24", "the sky inside the O of OPTIONS"),
])
CONTROLS_SCREEN = Screen("the controls page", _OPTIONS_FRAME + [
    (130, 30, "fbdb69", "the O of CONTROLS"),
    (270, 34, "080c24", "the sky between the L and the S of CONTROLS"),
])

_PLAY_BACKGROUND = "10183c"
_PLAY_BORDER = "fff3b6"
# For the cases that look at the play screen's colours themselves.
PLAY_BACKGROUND = _PLAY_BACKGROUND
PLAY_BORDER = _PLAY_BORDER
# The frame of the play screen; the board, the figure and the timer bar move.
PLAY = Screen("the play screen", [
    (0, 100, _PLAY_BORDER, "the left side piece's border"),
    (16, 100, _PLAY_BACKGROUND, "the left side piece's inside"),
    (399, 100, _PLAY_BORDER, "the right side piece's border"),
    (0, 260, _PLAY_BORDER, "the left side piece's lower border"),
    (200, 1, _PLAY_BACKGROUND, "the strip above the board"),
    (200, 351, _PLAY_BORDER, "the bottom panel's top border"),
    (390, 361, _PLAY_BORDER, "the bottom panel's lower border"),
    (395, 395, _PLAY_BACKGROUND, "below the bottom panel"),
])
# The page turning in from the right has passed the middle.
WIPE_PAST_THE_MIDDLE = Screen("the opening wipe past the middle", [
    (399, 100, _PLAY_BORDER, "the right side piece's border"),
    (200, 351, _PLAY_BORDER, "the bottom panel's top border"),
])

# The picture a lost game uncovers, uncovered to its bottom edge.
GAME_OVER = Screen("the game-over picture", [
    (5, 5, "2c0c45", "the violet sky's top-left"),
    (395, 5, "2c0c45", "the violet sky's top-right"),
    (108, 76, "e7514d", "the G of GAME"),
    (200, 300, "187d92", "the worried figure's shirt"),
    (5, 395, "006d51", "the heap's left bubble"),
    (395, 395, "fffb96", "the heap's right bubble"),
])

# The name field runs across the screen; the typed name sits in its middle.
NAME_FIELD_BOX = (140, 190, 120, 20)
NAME_ENTRY = Screen("the name entry", [
    (110, 46, "fbdb69", "the W of WELL DONE"),
    (4, 190, "71b6ff", "the name field's left rim"),
    (395, 190, "71b6ff", "the name field's right rim"),
    (20, 195, "080c24", "inside the name field"),
    (5, 395, "d33004", "the heap's left bubble"),
    (395, 395, "cb8aef", "the heap's right bubble"),
])

SCORE_TABLE = Screen("the score table", [
    (86, 52, "fbc338", "the H of HIGH SCORES"),
    (30, 108, "14285d", "the first row's panel, left"),
    (369, 108, "14285d", "the first row's panel, right"),
    (52, 256, "df9aff", "the fifth row's bubble"),
    (5, 395, "fff769", "the heap's left bubble"),
])

# The play screen's figure starts under column 4 and steps a column at a time;
# the last column is under it at FIGURE_LAST_X.
FIGURE_START_X = 160
FIGURE_LAST_X = 320
COLUMN_PITCH = 32
# The figure's feet row, and where the middle of the feet stands from the
# figure's x, alike standing and mid-step.
FEET_ROW = 343
FEET_MIDDLE_FROM_FIGURE_X = 24.5
HALF_STEP = COLUMN_PITCH // 2


def figure_x_from_feet(s):
    """The figure's x from the middle of its feet in one row of the window,
    which the game sends whole: the feet of a step stand apart, but about
    the same middle. None when the row cannot be read or shows no feet."""
    row = s.pixels(0, FEET_ROW, SCREEN_SIZE, 1)
    if not row:
        return None
    feet = [x for x, colour in enumerate(row) if colour != _PLAY_BACKGROUND]
    if not feet:
        return None
    middle = (feet[0] + feet[-1]) / 2 - FEET_MIDDLE_FROM_FIGURE_X
    return int(round(middle / HALF_STEP)) * HALF_STEP


# Left of the column guide, inside a top bubble whatever the column's offset.
TOP_BUBBLE_PROBE = (176, 24)


def figure_box(figure_x):
    """The figure and what it holds (the board stays above, the panel below)."""
    return (figure_x - 10, 280, 70, 66)


def settled_pixels(session, box, timeout=5):
    """The box's colours once two looks in a row agree: a look taken while the
    game is putting a changed frame on screen can catch half of it."""
    deadline = time.time() + timeout
    last = session.pixels(*box)
    while True:
        time.sleep(POLL_SECONDS)
        now = session.pixels(*box)
        if now == last:
            return now
        if time.time() > deadline:
            _give_up(session, "the box %r to settle" % (box,), timeout, [])
        last = now


def column_under_figure_is_empty(session):
    """Whether the start column has nothing to grab; the deal leaves one empty
    now and then."""
    return session.pixel(*TOP_BUBBLE_PROBE) == _PLAY_BACKGROUND


def showing(session, screen):
    return not screen.mismatches(session)


def _give_up(session, what, timeout, mismatches):
    try:
        shot = session.screenshot("timed_out")
    except (subprocess.CalledProcessError, TypeError):
        shot = "none (the window is gone)"
    detail = "".join("\n  %s at (%d, %d): wanted %s, seen %s" % m for m in mismatches)
    raise AssertionError("waited %g s for %s; last screenshot %s%s" % (timeout, what, shot, detail))


def wait_for_screen(session, screen, timeout, shot=None):
    """Waits until the window shows `screen`; saves a screenshot named `shot`
    and returns its path when asked for one."""
    deadline = time.time() + timeout
    while True:
        session.assert_running()
        wrong = screen.mismatches(session)
        if not wrong:
            session.note(screen.name)
            return session.screenshot(shot) if shot else None
        if time.time() > deadline:
            _give_up(session, screen.name, timeout, wrong)
        time.sleep(POLL_SECONDS)


def shows_within(session, screen, timeout):
    """Whether the window comes to show `screen` within `timeout` seconds."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        session.assert_running()
        if showing(session, screen):
            return True
        time.sleep(POLL_SECONDS)
    return showing(session, screen)


def wait_for_any(session, screens, timeout):
    """Waits until the window shows one of `screens`; returns that one."""
    deadline = time.time() + timeout
    while True:
        session.assert_running()
        for screen in screens:
            if showing(session, screen):
                session.note(screen.name)
                return screen
        if time.time() > deadline:
            _give_up(session, " or ".join(s.name for s in screens), timeout, [])
        time.sleep(POLL_SECONDS)


def capture_of(session, screens, timeout):
    """A capture of the whole window, one "rrggbb" per pixel row by row, taken
    while it shows one of `screens`."""
    deadline = time.time() + timeout
    while True:
        session.assert_running()
        capture = session.pixels(0, 0, SCREEN_SIZE, SCREEN_SIZE)
        if capture and any(screen.shown_in(capture) for screen in screens):
            return capture
        if time.time() > deadline:
            _give_up(session, "a capture of " + " or ".join(s.name for s in screens), timeout, [])
        time.sleep(POLL_SECONDS)


def coloured_pixels(capture):
    """How many pixels of a capture are not a shade of grey."""
    return sum(1 for p in capture if not p[0:2] == p[2:4] == p[4:6])


def press_until(session, key, done, what, hold=HELD_KEY_SECONDS):
    """Presses `key` until `done()` holds. A game slowed down by a busy
    machine can miss a short press altogether; a press it does see shows
    within PRESS_TIMEOUT, so pressing again after that is safe."""
    for attempt in range(1, PRESS_ATTEMPTS + 1):
        session.note("%s pressed%s" % (key, "" if attempt == 1 else " again, try %d" % attempt))
        session.key(key, hold=hold)
        deadline = time.time() + PRESS_TIMEOUT
        while time.time() < deadline:
            if done():
                return
            if session.game.poll() is not None:
                break
            time.sleep(POLL_SECONDS)
        if done():
            return
        session.assert_running()
    _give_up(session, "%s after pressing %s %d times" % (what, key, PRESS_ATTEMPTS), PRESS_TIMEOUT, [])


def press_to_reach(session, key, screen):
    press_until(session, key, lambda: showing(session, screen), screen.name)


def press_to_leave(session, key, screen):
    """Presses `key` until the window no longer shows `screen` (or the game
    has ended)."""
    press_until(session, key, lambda: session.game.poll() is not None or not showing(session, screen),
                "leaving " + screen.name)


def press_down_to_quit(session):
    """Down until QUIT, the title's last item, is lit: from PLAY by way of
    OPTIONS."""
    if showing(session, TITLE_PLAY):
        press_to_reach(session, "Down", TITLE_OPTIONS)
    press_to_reach(session, "Down", TITLE_QUIT)


def hold_escape_from_the_intro(session, timeout):
    """Holds ESC from the intro's first picture until the game exits (the
    intro ends, then the title quits); returns the exit status."""
    wait_for_any(session, INTRO_PICTURES, timeout)
    session.key_down("Escape")
    try:
        return session.wait_for_exit(timeout + 10)
    finally:
        session.key_up("Escape")
