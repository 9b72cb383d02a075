"""The files the game keeps, damaged or in the way: a score table that is no
table is kept aside and named, and a settings file the game cannot write is
named at start and at the change it loses."""

import os
import struct
import time

from settings_cases import config_home, quit_from_title, settings_file, start_at_title
from screens import case_table, expect

KEPT_FILE_CASES, kept_file_case = case_table()
# How long a key's change may take to reach stderr.
SAID_WITHIN_SECONDS = 10


def table_of(rows):
    return b"".join(name.encode("ascii").ljust(16, b"\0") + struct.pack("<H", score) for name, score in rows)


def lines_naming(s, name):
    return [line for line in s.output_text().splitlines() if name in line]


@kept_file_case
def a_score_table_out_of_order_is_kept_aside_and_named(s):
    """Scores that are not from high to low are no table the game wrote: the
    file is renamed hiscores.bin.damaged-<time> byte for byte, one line says
    so, and the quit writes the default table in its place."""
    damaged = table_of([("ZED", 50), ("AMY", 900), ("BOB", 300), ("KIM", 7), ("LEE", 65535)])
    with open(s.hiscores_path, "wb") as f:
        f.write(damaged)
    start_at_title(s)
    quit_from_title(s)
    aside = [n for n in os.listdir(s.work) if n.startswith("hiscores.bin.damaged-")]
    expect(len(aside) == 1, "kept aside: %r" % os.listdir(s.work))
    expect(open(os.path.join(s.work, aside[0]), "rb").read() == damaged, "the copy kept aside changed")
    said = lines_naming(s, "hiscores.bin")
    expect(len(said) == 1 and aside[0] in said[0], "stderr: %r" % s.output_text())
    expect(open(s.hiscores_path, "rb").read() == table_of([("Gamer", 10)] * 5), "the default table expected")


@kept_file_case
def a_folder_at_the_settings_name_is_named_at_start_and_at_m(s):
    """A folder where settings.ini should be: one line at start, one when M
    cannot be kept, and the folder is left as it was."""
    os.makedirs(settings_file(s))
    os.chmod(config_home(s), 0o700)
    os.chmod(os.path.dirname(settings_file(s)), 0o700)
    start_at_title(s)
    expect(len(lines_naming(s, "settings.ini")) == 1, "at start: %r" % s.output_text())
    s.key("m")
    deadline = time.time() + SAID_WITHIN_SECONDS
    while len(lines_naming(s, "settings.ini")) < 2:
        expect(time.time() < deadline, "M was not named: %r" % s.output_text())
        time.sleep(0.1)
    quit_from_title(s)
    said = lines_naming(s, "settings.ini")
    expect(len(said) == 2 and all("folder" in line for line in said), "stderr: %r" % s.output_text())
    expect(os.path.isdir(settings_file(s)) and not os.listdir(settings_file(s)), "the folder changed")
