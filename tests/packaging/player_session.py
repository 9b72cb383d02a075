"""The installed `zirkulon` command as a player starts it: under its own Xvfb,
with HOME and XDG_DATA_HOME in a scratch folder and the current directory
somewhere else, driven by real X key events."""

import os
import subprocess
import tempfile
import time


class PlayerSession:
    def __init__(self, command, home, data_home, cwd, shots_dir):
        self.command = command
        self.home = home
        self.data_home = data_home
        self.cwd = cwd
        self.shots_dir = shots_dir
        self.xvfb = None
        self.display = None
        self.game = None
        self.window = None
        self.output = tempfile.TemporaryFile(mode="w+")

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24",
                                      "-nolisten", "tcp"], pass_fds=(write_end,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reply:
            number = reply.readline().strip()
        if not number:
            raise RuntimeError("could not start Xvfb")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        if self.game and self.game.poll() is None:
            self.game.kill()
            self.game.wait()
        self.xvfb.kill()
        self.xvfb.wait()
        self.output.close()

    def env(self):
        env = dict(os.environ)
        env.update(DISPLAY=self.display, HOME=self.home, XDG_DATA_HOME=self.data_home)
        return env

    def start(self):
        self.output.seek(0)
        self.output.truncate()
        self.window = None
        self.game = subprocess.Popen([self.command], cwd=self.cwd, env=self.env(), stdout=self.output,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

    def output_text(self):
        self.output.flush()
        self.output.seek(0)
        return self.output.read()

    def assert_running(self):
        if self.game.poll() is not None:
            raise AssertionError("the game ended early with status %s:\n%s" % (self.game.returncode, self.output_text()))

    def wait_for_exit(self, timeout):
        try:
            return self.game.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the game did not end within %d s" % timeout)

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool"] + list(args), env=self.env(), capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (args, result.stderr))
        return result.stdout.strip()

    def wait_for_window(self, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.assert_running()
            # The search ignores case; the title proper is set after the splash.
            for window in self.xdotool("search", "--name", "^Zirkulon$", check=False).split():
                if self.xdotool("getwindowname", window, check=False) == "Zirkulon":
                    self.window = window
                    return
            time.sleep(0.1)
        raise AssertionError("no Zirkulon window within %d s" % timeout)

    def key(self, *keys):
        """Presses and releases each key, held long enough for 60 Hz."""
        self.xdotool("windowfocus", "--sync", self.window, check=False)
        for k in keys:
            self.xdotool("keydown", k)
            time.sleep(0.08)
            self.xdotool("keyup", k)
            time.sleep(0.05)

    def hold_key(self, k):
        self.xdotool("windowfocus", "--sync", self.window, check=False)
        self.xdotool("keydown", k)

    def release_key(self, k):
        self.xdotool("keyup", k)

    def screenshot(self, name):
        os.makedirs(self.shots_dir, exist_ok=True)
        path = os.path.join(self.shots_dir, name + ".png")
        subprocess.run(["import", "-window", self.window, path], env=self.env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path


def saturation_and_lightness(path):
    out = subprocess.run(["convert", path, "-colorspace", "HSL", "-format", "%[fx:maxima.g] %[fx:mean.b]", "info:"],
                         capture_output=True, text=True, check=True)
    saturation, lightness = out.stdout.split()
    return float(saturation), float(lightness)


def differing_pixels(a, b, crop=None):
    """Pixels that differ between two screenshots, within `crop` (WxH+X+Y)."""
    if crop:
        cropped = []
        for path in (a, b):
            out = path + ".crop.png"
            subprocess.run(["convert", path, "-crop", crop, "+repage", out], check=True)
            cropped.append(out)
        a, b = cropped
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return int(float(result.stderr.split()[0]))


def wait_for_still_colour_screen(session, name, timeout=30, unlike=None):
    """The next screenshot that is in colour (not the grey intro nor the white
    hand-over), holds still between two shots and differs from `unlike`."""
    deadline = time.time() + timeout
    previous = None
    while True:
        session.assert_running()
        shot = session.screenshot(name)
        saturation, lightness = saturation_and_lightness(shot)
        if saturation > 0.3 and lightness < 0.97:
            if previous is not None and differing_pixels(previous, shot) == 0:
                if unlike is None or differing_pixels(unlike, shot) > 20:
                    return shot
            previous = shot + ".previous.png"
            os.replace(shot, previous)
            shot = previous
        else:
            previous = None
        if time.time() > deadline:
            raise AssertionError("waited %d s for a still screen; last screenshot %s" % (timeout, shot))
        time.sleep(0.25)


def wait_for_lasting_screen(session, name, lasting, timeout=40):
    """The next colour screen that stays unchanged for `lasting` seconds: a
    screen that waits for a key, not an animation's pause."""
    deadline = time.time() + timeout
    first = None
    since = None
    while True:
        session.assert_running()
        shot = session.screenshot(name)
        saturation, lightness = saturation_and_lightness(shot)
        if saturation > 0.3 and lightness < 0.97 and first is not None and differing_pixels(first, shot) == 0:
            if time.time() - since >= lasting:
                return shot
        elif saturation > 0.3 and lightness < 0.97:
            first = shot + ".first.png"
            os.replace(shot, first)
            since = time.time()
        else:
            first = None
        if time.time() > deadline:
            raise AssertionError("waited %d s for a screen to last %d s; last screenshot %s" % (timeout, lasting, shot))
        time.sleep(0.25)
