"""Runs the real game under Xvfb and talks to it with real X key events."""

import os
import shutil
import subprocess
import tempfile
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xvfb import start_xvfb  # noqa: E402

DATA_FILES = ["gfx.dat", "peng.wav", "up.wav", "paper.wav", "orc.wav", "allegro.tga", "demo.replay"]


class GameSession:
    """One Xvfb server, one game process in a scratch working directory."""

    def __init__(self, run_dir, send_close, shots_dir, with_datafile=True, hiscores=None, dat_tool=None,
                 read_pixels=None, command=None, cwd=None, game_env=None, screen_size=None, scale=1):
        self.run_dir = run_dir
        # The X screen, and the whole factor by which the game's window
        # enlarges its 400 x 400 picture there.
        self.screen_size = screen_size
        self.scale = scale
        # Where the picture's top left corner lies in the window: off the
        # corner in full screen, which centres it.
        self.origin = (0, 0)
        # The desktop icons the build painted, for the cases that read the
        # window's own.
        self.icon_dir = None
        # An installed command instead of the build's game: it finds its own
        # data, so nothing is copied; it runs in `cwd` with `game_env` added.
        self.command = command or os.path.join(run_dir, "zirkulon")
        self.cwd = cwd
        self.game_env = dict(game_env or {})
        self.send_close = send_close
        # Built beside send_close unless named.
        self.read_pixels = read_pixels or os.path.join(os.path.dirname(send_close), "read_pixels")
        # Allegro's datafile tool, for cases that damage gfx.dat.
        self.dat_tool = dat_tool
        self.shots_dir = shots_dir
        self.work = tempfile.mkdtemp(prefix="zirk-e2e-")
        for name in DATA_FILES if command is None else []:
            if name == "gfx.dat" and not with_datafile:
                continue
            src = os.path.join(run_dir, name)
            if os.path.exists(src):
                shutil.copy(src, self.work)
        if hiscores is not None:
            with open(self.hiscores_path, "wb") as f:
                f.write(hiscores)
        self.xvfb = None
        self.game = None
        self.window = None
        self.display = None
        self.pixel_reader = None
        self.output = None
        self.started = time.time()

    @property
    def hiscores_path(self):
        return os.path.join(self.work, "hiscores.bin")

    # -- set-up and tear-down -------------------------------------------------

    def start_x(self):
        self.xvfb, self.display = (start_xvfb(self.screen_size) if self.screen_size else start_xvfb())

    def env(self, **extra):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.update(extra)
        return env

    def start_game(self, **extra_env):
        if self.xvfb is None:
            self.start_x()
        # A new game has a new window.
        self.stop_pixel_reader()
        self.window = None
        if self.output:
            self.output.close()
        self.output = open(os.path.join(self.work, "output.txt"), "w+")
        self.game = subprocess.Popen([self.command], cwd=self.cwd or self.work,
                                     env=self.env(**dict(self.game_env, **extra_env)), stdout=self.output,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

    def stop_pixel_reader(self):
        if self.pixel_reader:
            try:
                self.pixel_reader.stdin.close()
            except OSError:
                pass
            self.pixel_reader.wait()
            self.pixel_reader = None

    def close(self):
        self.stop_pixel_reader()
        if self.game and self.game.poll() is None:
            self.game.kill()
            self.game.wait()
        if self.xvfb:
            self.xvfb.kill()
            self.xvfb.wait()
        if self.output:
            self.output.close()
        if not os.environ.get("ZIRK_E2E_KEEP"):
            shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- observing ------------------------------------------------------------

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool"] + list(args), env=self.env(), capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (args, result.stderr))
        return result.stdout.strip()

    def wait_for_window(self, title="Zirkulon", timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.assert_running()
            found = self.xdotool("search", "--name", "^%s$" % title, check=False)
            # The search ignores case; the title proper is set after the splash.
            for window in found.split():
                if self.xdotool("getwindowname", window, check=False) == title:
                    self.window = window
                    return window
            time.sleep(0.1)
        raise AssertionError("no window titled %r within %d s" % (title, timeout))

    def note(self, text):
        """A line of the case's log, stamped with the seconds since set-up."""
        print("%6.2f s  %s" % (time.time() - self.started, text), flush=True)

    def assert_running(self):
        if self.game.poll() is not None:
            raise AssertionError("the game ended early with status %s:\n%s" % (self.game.returncode, self.output_text()))

    def output_text(self):
        self.output.flush()
        self.output.seek(0)
        return self.output.read()

    def wait_for_exit(self, timeout):
        try:
            return self.game.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the game did not end within %d s" % timeout)

    def screenshot(self, name):
        """Saves the game window as PNG in the shots folder; returns the path."""
        os.makedirs(self.shots_dir, exist_ok=True)
        path = os.path.join(self.shots_dir, name + ".png")
        subprocess.run(["import", "-window", self.window, path], env=self.env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def pixels(self, x, y, w=1, h=1):
        """Colours of a box of the game's picture as "rrggbb" strings, row by
        row; None when the window cannot be read. The box is in the picture's
        own pixels: in an enlarged window each is read as its whole block, and
        a block not all of one colour reads as "blend", which no probe wants."""
        n = self.scale
        window_pixels = self.window_pixels(self.origin[0] + x * n, self.origin[1] + y * n, w * n, h * n)
        if window_pixels is None or n == 1:
            return window_pixels
        colours = []
        for row in range(h):
            for col in range(w):
                block = {window_pixels[(row * n + dy) * w * n + col * n + dx] for dy in range(n) for dx in range(n)}
                colours.append(block.pop() if len(block) == 1 else "blend")
        return colours

    def window_pixels(self, x, y, w=1, h=1):
        """Colours of a box of the window itself, in its own pixels."""
        if self.pixel_reader is None:
            self.pixel_reader = subprocess.Popen([self.read_pixels, self.window], env=self.env(), text=True,
                                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            self.pixel_reader.stdin.write("%d %d %d %d\n" % (x, y, w, h))
            self.pixel_reader.stdin.flush()
        except OSError:
            return None
        answer = self.pixel_reader.stdout.readline().split()
        return None if answer in ([], ["error"]) else answer

    def pixel(self, x, y):
        colours = self.pixels(x, y)
        return colours[0] if colours else None

    # -- acting ---------------------------------------------------------------

    def focus(self):
        self.xdotool("windowfocus", "--sync", self.window, check=False)

    def key(self, *keys, hold=0.08):
        """Presses and releases each key in turn, holding it long enough for
        a 60 Hz game to see it down. One xdotool run does both, so a slow
        start of the release's process cannot stretch the hold."""
        self.focus()
        for k in keys:
            self.xdotool("keydown", k, "sleep", "%g" % hold, "keyup", k)
            time.sleep(0.05)

    def key_down(self, k):
        self.focus()
        self.xdotool("keydown", k)

    def key_up(self, k):
        self.xdotool("keyup", k)

    def click_close_button(self):
        subprocess.run([self.send_close, self.window], env=self.env(), check=True)
