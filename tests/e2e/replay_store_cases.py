"""The recordings kept beside the score table, as a run of the real game
leaves them: a damaged one is named before the save at quit removes it, and
one written by a newer version of the game is never touched."""

import os
import struct
import zlib

from screens import TITLE_PLAY, TITLE_QUIT, case_table, expect, press_down_to_quit, press_to_leave, wait_for_screen

REPLAY_STORE_CASES, replay_store_case = case_table()

# The recording's file, as the game writes it: name, version, seed, score,
# ticks, the row's name, the runs, and a CRC-32 of all before it.
MAGIC = b"ZIRKREPLAY"
VERSION = 1


def recording(name, score, version=VERSION, seed=7, ticks=30):
    body = MAGIC + struct.pack("<HIII", version, seed, score, ticks)
    body += name.encode("ascii").ljust(16, b"\0") + struct.pack("<I", 1) + struct.pack("<BH", 0, ticks)
    return body + struct.pack("<I", zlib.crc32(body))


def table(rows):
    return b"".join(n.encode("ascii").ljust(16, b"\0") + struct.pack("<H", v) for n, v in rows)


@replay_store_case
def quit_names_a_damaged_replay_and_keeps_a_newer_one(s):
    """The save at quit names the damaged recording on stderr in one line and
    removes it; the newer version's file, of a row of this table, stays byte
    for byte."""
    with open(s.hiscores_path, "wb") as f:
        f.write(table([("ACE", 500), ("BEE", 400), ("CAT", 300), ("DOG", 200), ("EMU", 100)]))
    damaged = bytearray(recording("BEE", 400))
    damaged[-1] ^= 0x01
    newer = recording("ACE", 500, version=VERSION + 1) + b"a newer game's fields"
    damaged_name = "hiscores.bin.replay-0000000000010000"
    newer_name = "hiscores.bin.replay-0000000000020000"
    for name, data in ((damaged_name, damaged), (newer_name, newer)):
        with open(os.path.join(s.work, name), "wb") as f:
            f.write(data)

    s.start_game()
    s.wait_for_window()
    wait_for_screen(s, TITLE_PLAY, 60, "title")
    press_down_to_quit(s)
    press_to_leave(s, "Return", TITLE_QUIT)
    expect(s.wait_for_exit(10) == 0, "quit failed")

    left = sorted(n for n in os.listdir(s.work) if n.startswith("hiscores.bin.replay-"))
    expect(left == [newer_name], "recordings left: %r" % left)
    with open(os.path.join(s.work, newer_name), "rb") as f:
        expect(f.read() == newer, "the newer game's recording was changed")
    said = [line for line in s.output_text().splitlines() if "refused" in line]
    expect(len(said) == 1 and damaged_name in said[0] and "check sum" in said[0] and "removes it" in said[0],
           "stderr: %r" % s.output_text())
