"""The game's window on the desktop: its size on a large screen, its name and
its icon."""

import os
import re
import socket
import struct
import subprocess
import zlib

from game_session import GameSession
from screens import case_table, expect
from screens import (GAME_OVER, PLAY, SCORE_TABLE, SCREEN_SIZE, TITLE_PLAY, capture_of, press_down_to_quit,
                     press_to_leave, wait_for_any, wait_for_screen)

# A 2160-line screen enlarges the window twice; 480 lines leave it as it is.
LARGE_SCREEN = "3840x2160"
LARGE_SCALE = 2
# The sizes the window's own icon carries, and the one of the older picture.
WINDOW_ICON_SIZES = [16, 22, 24, 32, 48, 64, 128]
ICON_PICTURE_SIZE = 48
# The older picture shows the pixels at least this opaque.
ICON_PICTURE_OPAQUE_FROM = 128

WINDOW_CASES, window_case = case_table()


def read_png(path):
    """(size, [(r, g, b, a), ...] row by row) of a square 8-bit RGBA PNG, as
    make_icons writes them."""
    data = open(path, "rb").read()
    expect(data[:8] == b"\x89PNG\r\n\x1a\n", "%s is no PNG" % path)
    pos, packed, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            expect((depth, colour, interlace) == (8, 6, 0), "%s is not plain 8-bit RGBA" % path)
        elif kind == b"IDAT":
            packed += body
        pos += 12 + length
    raw = zlib.decompress(packed)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, [tuple(row[x * 4:x * 4 + 4]) for row in rows for x in range(width)]


def xprop(session, *args):
    return subprocess.run(["xprop", "-id", session.window] + list(args), env=session.env(), capture_output=True,
                          text=True, check=True).stdout


def net_wm_icons(session):
    """{size: [(r, g, b, a), ...]} of the window's _NET_WM_ICON."""
    text = xprop(session, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON")
    expect("=" in text, "the window has no _NET_WM_ICON: %r" % text)
    values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
    icons, pos = {}, 0
    while pos + 2 <= len(values):
        w, h = values[pos], values[pos + 1]
        expect(w == h and w > 0 and pos + 2 + w * h <= len(values), "a broken icon at %d: %d x %d" % (pos, w, h))
        icons[w] = [((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24) for p in values[pos + 2:pos + 2 + w * h]]
        pos += 2 + w * h
    expect(pos == len(values), "%d values left over after the icons" % (len(values) - pos))
    return icons


def window_size(session):
    geometry = session.xdotool("getwindowgeometry", session.window)
    found = re.search(r"Geometry: (\d+)x(\d+)", geometry)
    expect(found, "no geometry in %r" % geometry)
    return int(found.group(1)), int(found.group(2))


@window_case
def window_carries_our_name_and_icon(s):
    """The window's class is zirkulon (the desktop entry's StartupWMClass), it
    names itself, its process and its machine, and its icons are the desktop icon's own pictures at each size, also the one
    in the window's hints for older window managers."""
    expect(s.icon_dir, "no --icons folder given")
    s.start_game()
    s.wait_for_window()
    wait_for_screen(s, TITLE_PLAY, 30)
    wm_class = xprop(s, "WM_CLASS").strip()
    expect(wm_class == 'WM_CLASS(STRING) = "Zirkulon", "zirkulon"', "the window's class: %r" % wm_class)
    # The name today's desktops read, and the process and machine by which a
    # window manager can offer to end a game that stopped answering.
    identity = {
        "_NET_WM_NAME": '_NET_WM_NAME(UTF8_STRING) = "Zirkulon"',
        "_NET_WM_PID": "_NET_WM_PID(CARDINAL) = %d" % s.game.pid,
        "WM_CLIENT_MACHINE": 'WM_CLIENT_MACHINE(STRING) = "%s"' % socket.gethostname(),
    }
    for name, wanted in identity.items():
        seen = xprop(s, name).strip()
        expect(seen == wanted, "the window's %s: %r, not %r" % (name, seen, wanted))

    icons = net_wm_icons(s)
    expect(sorted(icons) == WINDOW_ICON_SIZES, "icon sizes %r" % sorted(icons))
    for size in WINDOW_ICON_SIZES:
        png_size, art = read_png(os.path.join(s.icon_dir, "%dx%d" % (size, size), "apps", "zirkulon.png"))
        expect(png_size == size, "the %d px PNG is %d px" % (size, png_size))
        wrong = sum(1 for a, b in zip(icons[size], art) if a != b)
        expect(wrong == 0, "%d of the %d px icon's pixels differ from the desktop icon's" % (wrong, size))

    hints = xprop(s, "WM_HINTS")
    found = re.search(r"bitmap id # to use for icon: (0x[0-9a-f]+)", hints)
    expect(found, "no icon picture in the window's hints: %r" % hints)
    _, art = read_png(os.path.join(s.icon_dir, "%dx%d" % ((ICON_PICTURE_SIZE,) * 2), "apps", "zirkulon.png"))
    reader = subprocess.run([s.read_pixels, found.group(1)], env=s.env(), capture_output=True, text=True, check=True,
                            input="0 0 %d %d\n" % ((ICON_PICTURE_SIZE,) * 2))
    picture = reader.stdout.split()
    expect(len(picture) == ICON_PICTURE_SIZE ** 2, "the icon picture reads as %r" % reader.stdout[:80])
    opaque = [(seen, "%02x%02x%02x" % pixel[:3]) for seen, pixel in zip(picture, art)
              if pixel[3] >= ICON_PICTURE_OPAQUE_FROM]
    wrong = [(seen, wanted) for seen, wanted in opaque if seen != wanted]
    expect(opaque and not wrong, "%d of the icon picture's %d opaque pixels differ, e.g. (seen, wanted) %r"
           % (len(wrong), len(opaque), wrong[:5]))


def title_and_score_table(s):
    """Whole captures of the title and of the score table after a game left at
    once, from a game started in `s` (no score file: the default table, and a
    score of 0 goes straight to it)."""
    s.start_game()
    s.wait_for_window()
    wait_for_screen(s, TITLE_PLAY, 30, "title")
    title = capture_of(s, [TITLE_PLAY], 10)
    press_to_leave(s, "space", TITLE_PLAY)
    wait_for_screen(s, PLAY, 20, "play")
    play = capture_of(s, [PLAY], 10)
    press_to_leave(s, "Escape", PLAY)
    wait_for_any(s, [GAME_OVER, SCORE_TABLE], 20)
    wait_for_screen(s, SCORE_TABLE, 20, "score_table")
    return title, play, capture_of(s, [SCORE_TABLE], 10)


@window_case
def a_2160_line_screen_gets_the_pictures_twice_the_size(s):
    """On a 3840 x 2160 screen the window is 800 x 800 and shows the title, a
    game and the score table as on a small screen, every pixel a 2 x 2 block:
    each probe is read as its whole block, which must be all of one colour."""
    with GameSession(s.run_dir, s.send_close, s.shots_dir + "_small") as small:
        small_title, _, small_table = title_and_score_table(small)
    s.screen_size, s.scale = LARGE_SCREEN, LARGE_SCALE
    s.start_game()
    s.wait_for_window()
    size = window_size(s)
    expect(size == (800, 800), "the window is %d x %d" % size)
    s.game.kill()
    s.game.wait()

    title, play, table = title_and_score_table(s)
    for name, capture in [("title", title), ("play screen", play), ("score table", table)]:
        blends = capture.count("blend")
        expect(len(capture) == SCREEN_SIZE ** 2 and blends == 0,
               "%d of the %s's blocks are not of one colour" % (blends, name))
    for name, large, small_capture in [("title", title, small_title), ("score table", table, small_table)]:
        wrong = sum(1 for a, b in zip(large, small_capture) if a != b)
        expect(wrong == 0, "%d pixels of the %s differ from the small screen's" % (wrong, name))
    press_to_leave(s, "x", SCORE_TABLE)
    wait_for_screen(s, TITLE_PLAY, 20)
    press_down_to_quit(s)
    s.key("Return")
    expect(s.wait_for_exit(10) == 0, "quit failed")


@window_case
def a_fifo_splash_card_is_skipped(s):
    """A FIFO at the splash card's name is no card: the game goes on to the
    title as without one, instead of waiting on it for good."""
    card = os.path.join(s.work, "allegro.tga")
    if os.path.exists(card):
        os.remove(card)
    os.mkfifo(card)
    s.start_game()
    s.wait_for_window()
    wait_for_screen(s, TITLE_PLAY, 30, "title")
