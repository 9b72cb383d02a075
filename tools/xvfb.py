"""Starts an Xvfb server for the scripts and tests that run the real game."""

import os
import subprocess


# A screen under 1080 lines: the game's window keeps its own size there.
DEFAULT_SIZE = "640x480"


def start_xvfb(size=DEFAULT_SIZE):
    """Returns the server's process and its display name (":N"). `size` is
    the screen's "WIDTHxHEIGHT"."""
    # Xvfb picks a free display itself and tells us which, so runs side by
    # side never share a server.
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reply:
        number = reply.readline().strip()
    if not number:
        server.kill()
        server.wait()
        raise RuntimeError("could not start Xvfb")
    return server, ":" + number
