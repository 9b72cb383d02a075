#!/usr/bin/env python3
"""Walks the real game under Xvfb through every screen and prints the game
process's own CPU use on each (user plus system time over wall time, in % of
one core), how often its threads woke, and its peak resident memory over the
whole walk.

Usage: tools/cpu_usage.py [--screen WIDTHxHEIGHT] [--full-screen] [--scale N] RUN_DIR [RUN_DIR ...]

RUN_DIR holds the game binary and its data (build/run). Give two, e.g. the
build of an older commit and the current one, to compare them in one run:
each walk starts its own Xvfb and a fresh score file. The screen is 640x480
unless given: --screen 3840x2160 opens the game's window at twice its size.
--full-screen starts the game in full screen, --scale N with a window N
times the picture's size (as far as the screen holds it), through a settings
file of the walk's own; without them the walk's settings file is empty.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from xvfb import DEFAULT_SIZE, start_xvfb

DATA_FILES = ["gfx.dat", "peng.wav", "up.wav", "paper.wav", "orc.wav", "allegro.tga", "demo.replay"]
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
SCREENS = ["intro", "title", "play", "paused", "game over", "name entry", "score table"]
# Seconds from the window's title to the intro's tick loop (fade-in and the
# first picture's one-second rest) and how long to measure within its 4.2 s.
INTRO_START_S = 1.5
INTRO_WINDOW_S = 3.0
# The game-over sequence runs about 3 s from the Escape key, then fades.
GAME_OVER_START_S = 0.2
GAME_OVER_WINDOW_S = 2.2
# Time for the fades, the intro's end and the opening wipe to be over.
SETTLE_S = 2.5
WINDOW_S = 4.0
KEY_HOLD_S = 0.08
GOAL_CPU_PERCENT = 2.0
GOAL_PEAK_MB = 40.0
NAME = "cpu"


def score_file():
    """Four rows: the fifth is empty, so any final score (even 0) gets a name."""
    data = b""
    for name, score in [("ACE", 500), ("BEE", 400), ("CAT", 300), ("DOG", 200)]:
        data += name.encode("ascii").ljust(16, b"\0") + struct.pack("<H", score)
    return data


def cpu_seconds(pid, tid=None):
    """CPU time of a whole process (all its threads) or of one thread. The
    scheduler's own count (schedstat) is exact to the nanosecond; user plus
    system time from the stat file counts in clock ticks of 10 ms, too coarse
    for a few seconds at 2 %."""
    tasks = [tid] if tid else [int(t) for t in os.listdir("/proc/%d/task" % pid)]
    total = 0.0
    for task in tasks:
        base = "/proc/%d/task/%d/" % (pid, task)
        try:
            with open(base + "schedstat") as f:
                total += int(f.read().split()[0]) / 1e9
        except FileNotFoundError:
            # A thread that ended meanwhile; a kernel without schedstat.
            if os.path.exists(base + "stat"):
                with open(base + "stat") as f:
                    # The command name may hold spaces: the fields follow ')'.
                    fields = f.read().rsplit(")", 1)[1].split()
                total += (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    return total


def wake_counts(pid):
    """{thread id: times it was switched in so far}: each voluntary switch is
    a sleep that ended, each involuntary one a wake-up the scheduler cut."""
    counts = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
        except FileNotFoundError:
            continue
        counts[int(task)] = (int(fields["voluntary_ctxt_switches"])
                             + int(fields["nonvoluntary_ctxt_switches"]))
    return counts


def peak_resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


class Walk:
    """One Xvfb, one game in a scratch directory, keys sent with xdotool."""

    def __init__(self, run_dir, screen_size, settings):
        self.work = tempfile.mkdtemp(prefix="zirk-cpu-")
        # The player's own settings never reach the walk, nor the walk's theirs.
        config = os.path.join(self.work, "config")
        os.makedirs(os.path.join(config, "zirkulon"), mode=0o700)
        with open(os.path.join(config, "zirkulon", "settings.ini"), "w") as f:
            f.write(settings)
        for name in DATA_FILES:
            if os.path.exists(os.path.join(run_dir, name)):
                shutil.copy(os.path.join(run_dir, name), self.work)
        with open(os.path.join(self.work, "hiscores.bin"), "wb") as f:
            f.write(score_file())
        self.xvfb, display = start_xvfb(screen_size)
        self.env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=config)
        self.game = subprocess.Popen([os.path.join(os.path.abspath(run_dir), "zirkulon")], cwd=self.work,
                                     env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.window = None

    def close(self):
        for process in (self.game, self.xvfb):
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True).stdout

    def wait_for_window(self, timeout=20):
        """The title is set right after the splash, as the data loads."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.check_running()
            for window in self.xdotool("search", "--name", "^Zirkulon$").split():
                if self.xdotool("getwindowname", window).strip() == "Zirkulon":
                    self.window = window
                    return
            time.sleep(0.05)
        raise RuntimeError("no window titled Zirkulon within %d s" % timeout)

    def key(self, *keys):
        self.xdotool("windowfocus", "--sync", self.window)
        for k in keys:
            self.xdotool("keydown", k)
            time.sleep(KEY_HOLD_S)
            self.xdotool("keyup", k)
            time.sleep(0.05)

    def check_running(self):
        if self.game.poll() is not None:
            raise RuntimeError("the game ended early with status %d" % self.game.returncode)

    def measure(self, seconds):
        """(% of one core the whole game used over the next `seconds` of wall
        time, the part of it spent on the main thread, what the X server
        spent meanwhile, the game's wake-ups a second, the main thread's).
        The rest of the game's is the library's own timer and window threads
        and our pad reader; the server's is the drawing the game asked for.
        A thread started meanwhile counts from nothing; one that ended loses
        its count."""
        pid, server = self.game.pid, self.xvfb.pid
        whole, main, x = cpu_seconds(pid), cpu_seconds(pid, pid), cpu_seconds(server)
        wakes = wake_counts(pid)
        wall = time.monotonic()
        time.sleep(seconds)
        whole, main = cpu_seconds(pid) - whole, cpu_seconds(pid, pid) - main
        x = cpu_seconds(server) - x
        now = wake_counts(pid)
        wall = time.monotonic() - wall
        self.check_running()
        woke = sum(count - wakes.get(task, 0) for task, count in now.items())
        main_woke = now.get(pid, 0) - wakes.get(pid, 0)
        return (100.0 * whole / wall, 100.0 * main / wall, 100.0 * x / wall, woke / wall,
                main_woke / wall)

    def score_names(self):
        data = open(os.path.join(self.work, "hiscores.bin"), "rb").read()
        return [data[i:i + 16].split(b"\0")[0].decode("ascii", "replace") for i in range(0, len(data), 18)]


def walk(run_dir, screen_size, settings):
    """Returns ({screen: cpu %}, peak resident MB) for one run of the game."""
    w = Walk(run_dir, screen_size, settings)
    figures = {}
    try:
        w.wait_for_window()
        time.sleep(INTRO_START_S)
        figures["intro"] = w.measure(INTRO_WINDOW_S)
        time.sleep(SETTLE_S)
        figures["title"] = w.measure(WINDOW_S)
        w.key("space")
        time.sleep(SETTLE_S)
        figures["play"] = w.measure(WINDOW_S)
        # P pauses and, pressed again, goes on; the pause's dimming is drawn
        # once, as it begins.
        w.key("p")
        time.sleep(SETTLE_S)
        figures["paused"] = w.measure(WINDOW_S)
        w.key("p")
        time.sleep(SETTLE_S)
        w.key("Escape")
        time.sleep(GAME_OVER_START_S)
        figures["game over"] = w.measure(GAME_OVER_WINDOW_S)
        time.sleep(SETTLE_S)
        figures["name entry"] = w.measure(WINDOW_S)
        w.key(*NAME, "Return")
        time.sleep(SETTLE_S)
        figures["score table"] = w.measure(WINDOW_S)
        # The name on disk shows the walk went through the screens it meant to.
        if NAME.upper() not in w.score_names():
            raise RuntimeError("the walk lost its way: no %s in the score table" % NAME.upper())
        w.key("x")
        time.sleep(SETTLE_S)
        peak = peak_resident_mb(w.game.pid)
        # Down past OPTIONS to QUIT.
        w.key("Down", "Down", "Return")
        if w.game.wait(timeout=10) != 0:
            raise RuntimeError("quit gave status %d" % w.game.returncode)
    finally:
        w.close()
    return figures, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--screen", default=DEFAULT_SIZE, metavar="WIDTHxHEIGHT",
                        help="the Xvfb screen's size (default %(default)s)")
    parser.add_argument("--full-screen", action="store_true", help="start the game in full screen")
    parser.add_argument("--scale", type=int, metavar="N", help="start the game with a window N times the picture")
    parser.add_argument("run_dirs", nargs="+", metavar="RUN_DIR")
    args = parser.parse_args()
    settings = ("fullscreen = on\n" if args.full_screen else "") + ("scale = %d\n" % args.scale if args.scale else "")
    results = []
    for run_dir in args.run_dirs:
        if not os.access(os.path.join(run_dir, "zirkulon"), os.X_OK):
            parser.error("no game binary in %s" % run_dir)
        print("walking %s ..." % run_dir, file=sys.stderr)
        results.append(walk(run_dir, args.screen, settings))

    print("Screen %s%s" % (args.screen, ", settings: " + settings.strip().replace("\n", ", ") if settings else ""))
    print("CPU in % of one core: the whole process (goal: at most {:.0f} %), in brackets"
          " its main thread, then the X server's meanwhile;".format(GOAL_CPU_PERCENT))
    print("then the game's wake-ups a second, all its threads and, in brackets, the main thread's")
    for i, run_dir in enumerate(args.run_dirs):
        print("  [%d] %s" % (i + 1, run_dir))
    print("%-12s" % "screen" + "".join("  %36s" % ("[%d]" % (i + 1)) for i in range(len(results))))
    for name in SCREENS:
        print("%-12s" % name + "".join("  %5.2f (%5.2f) X %5.2f  %5.0f (%4.0f)" % figures[name]
                                       for figures, _ in results))
    print("%-12s" % "peak RSS MB" + "".join("  %36.1f" % peak for _, peak in results)
          + "   (goal: under %.0f MB)" % GOAL_PEAK_MB)
    return 0


if __name__ == "__main__":
    sys.exit(main())
