"""How a game that is closed or told to end leaves: with the rows a failed
save left waiting saved on its way out, as a quit saves them."""

import fcntl
import os
import signal

from screens import NAME_ENTRY, PLAY, SCORE_TABLE, TITLE_PLAY, case_table, expect, press_to_leave, wait_for_screen

# One row of the score file, and the way out of a signal's.
ROW_BYTES = 18
GONE_WITHIN_SECONDS = 5

CLOSING_CASES, closing_case = case_table()


@closing_case
def a_signal_at_the_unsaved_table_saves_the_row(s):
    """Another game holds the folder's lock through the save after the name
    entry: the table says the scores were not saved. Once the lock is let go,
    SIGTERM at the table ends the game with status 0, and the row is on disk."""
    # Empty: every row is empty, so a score of 0 earns one, and the file
    # then holds that row alone.
    open(s.hiscores_path, "wb").close()
    s.start_game()
    s.wait_for_window()
    wait_for_screen(s, TITLE_PLAY, 30, "title")
    press_to_leave(s, "space", TITLE_PLAY)
    wait_for_screen(s, PLAY, 20)
    press_to_leave(s, "Escape", PLAY)
    wait_for_screen(s, NAME_ENTRY, 30, "name_entry")
    folder = os.open(os.path.dirname(s.hiscores_path), os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(folder, fcntl.LOCK_EX)
        press_to_leave(s, "Return", NAME_ENTRY)
        wait_for_screen(s, SCORE_TABLE, 30, "score_table_unsaved")
    finally:
        os.close(folder)
    expect(os.path.getsize(s.hiscores_path) == 0, "the save went through the lock")
    s.game.send_signal(signal.SIGTERM)
    status = s.wait_for_exit(GONE_WITHIN_SECONDS)
    expect(status == 0, "status %d, output %r" % (status, s.output_text()))
    size = os.path.getsize(s.hiscores_path)
    expect(size == ROW_BYTES, "the score file holds %d bytes after the signal" % size)
