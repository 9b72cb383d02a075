"""Starts an Xvfb server for the scripts and tests that run the real game."""

import os
import socket
import subprocess
import time


# A screen under 1080 lines: the game's window keeps its own size there.
DEFAULT_SIZE = "640x480"


# Tries at a server that answers, and how long one may take to.
START_ATTEMPTS = 3
ANSWER_SECONDS = 5


def start_xvfb(size=DEFAULT_SIZE):
    """Returns the server's process and its display name (":N"). `size` is
    the screen's "WIDTHxHEIGHT"."""
    for _ in range(START_ATTEMPTS):
        server, number = start_one_xvfb(size)
        if number and answers(server, number):
            return server, ":" + number
        server.kill()
        server.wait()
    raise RuntimeError("could not start Xvfb")


def start_one_xvfb(size):
    # Xvfb picks a free display itself and tells us which, so runs side by
    # side never share a server.
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reply:
        return server, reply.readline().strip()


def answers(server, number):
    """True once the server takes a connection on its socket. Seen on a busy
    suite: a server that named its display and then went away, so that the
    first client of the case could not open it."""
    path = "/tmp/.X11-unix/X" + number
    deadline = time.time() + ANSWER_SECONDS
    while server.poll() is None and time.time() < deadline:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            try:
                probe.connect(path)
                return server.poll() is None
            except OSError:
                time.sleep(0.05)
    return False


class SweepDisplay:
    """One Xvfb server for a whole sweep of damaged files, and what the
    sweeps do on it."""

    TOOL_SECONDS = 10

    def __init__(self):
        self.server, self.name = start_xvfb()

    def env(self):
        return dict(os.environ, DISPLAY=self.name)

    def screen_colours(self):
        """Distinct colours on the whole screen. The game's window alone on a
        black root shows two (black and white) until a picture is drawn."""
        try:
            shot = subprocess.run(["import", "-window", "root", "png:-"], env=self.env(),
                                  capture_output=True, timeout=self.TOOL_SECONDS)
            count = subprocess.run(["identify", "-format", "%k", "png:-"], input=shot.stdout,
                                   capture_output=True, timeout=self.TOOL_SECONDS)
            return int(count.stdout.strip() or 0)
        except (subprocess.TimeoutExpired, ValueError):
            return 0

    def keys(self, *names, pause):
        """Each key pressed and released in the game's window, `pause`
        seconds apart."""
        found = subprocess.run(["xdotool", "search", "--name", "^Zirkulon$"], env=self.env(),
                               capture_output=True, text=True, timeout=self.TOOL_SECONDS).stdout.split()
        for window in found[:1]:
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env(),
                           capture_output=True, timeout=self.TOOL_SECONDS)
        for name in names:
            subprocess.run(["xdotool", "keydown", name, "sleep", "0.1", "keyup", name], env=self.env(),
                           capture_output=True, timeout=self.TOOL_SECONDS)
            time.sleep(pause)

    def close(self):
        self.server.kill()
        self.server.wait()
