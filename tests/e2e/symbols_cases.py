"""The symbols on the bubbles and the sound's volume as the settings file
gives them: with the symbols on, the title's bubbles carry their shapes; M
switches the sound and keeps both lines as they were."""

import os
import re
import time

from screens import TITLE_PLAY, case_table, wait_for_screen
from settings_cases import CHANGE_SECONDS, expect, quit_from_title, settings_file, settings_text, start_at_title

SYMBOLS_CASES, symbols_case = case_table()

# The bubbles under the title's keys: the ring around the figure and the heap.
BUBBLES_BOX = (0, 290, 400, 110)
WHITE = "ffffff"
# Ten bubbles of the ring and those of the heap, a shape on each.
MARKED_BUBBLES_SEEN = 12
SHAPE_PIXELS = 20


def write_settings(s, text):
    os.makedirs(os.path.dirname(settings_file(s)), mode=0o700, exist_ok=True)
    with open(settings_file(s), "w") as f:
        f.write(text)


def title_bubbles(s):
    wait_for_screen(s, TITLE_PLAY, 30)
    pixels = s.pixels(*BUBBLES_BOX)
    expect(pixels is not None, "the window could not be read")
    return pixels


@symbols_case
def symbols_on_in_the_settings_mark_the_titles_bubbles(s):
    write_settings(s, "symbols = off\nvolume = 3\n")
    start_at_title(s)
    plain = title_bubbles(s)
    quit_from_title(s)
    write_settings(s, "symbols = on\nvolume = 3\n")
    start_at_title(s)
    marked = title_bubbles(s)
    s.screenshot("title_with_symbols")
    changed = [(a, b) for a, b in zip(plain, marked) if a != b]
    expect(len(changed) >= MARKED_BUBBLES_SEEN * SHAPE_PIXELS,
           "only %d pixels of the bubbles changed with the symbols on" % len(changed))
    expect(sum(b == WHITE for _, b in changed) >= MARKED_BUBBLES_SEEN * SHAPE_PIXELS // 2,
           "the symbols are not white on the bubbles: %r" % changed[:20])
    # The sound's switch keeps the volume and the symbols.
    s.key("m")
    deadline = time.time() + CHANGE_SECONDS
    while not re.search(r"^sound = off$", settings_text(s) or "", re.M):
        expect(time.time() < deadline, "M did not write the file: %r" % settings_text(s))
        time.sleep(0.1)
    text = settings_text(s)
    expect(re.search(r"^volume = 3$", text, re.M) and re.search(r"^symbols = on$", text, re.M),
           "M lost the volume or the symbols: %r" % text)
    quit_from_title(s)
