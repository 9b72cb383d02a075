"""Tells the game's screens apart from screenshots: the intro is grey, the
hand-over between screens is white, every other screen is in colour."""

import os
import shutil
import subprocess
import time


def stats(path):
    """(most saturated pixel 0-1, mean brightness 0-1) of a screenshot."""
    out = subprocess.run(
        ["convert", path, "-colorspace", "HSL", "-format", "%[fx:maxima.g] %[fx:mean.b]", "info:"],
        capture_output=True, text=True, check=True)
    saturation, lightness = out.stdout.split()
    return float(saturation), float(lightness)


def is_colourful(path):
    saturation, lightness = stats(path)
    return saturation > 0.3 and lightness < 0.97


def is_grey_picture(path):
    saturation, lightness = stats(path)
    return saturation < 0.05 and lightness < 0.97


def wait_for(session, predicate, name, timeout, what):
    """Screenshots the window until `predicate` holds; returns the last shot."""
    deadline = time.time() + timeout
    while True:
        session.assert_running()
        shot = session.screenshot(name)
        if predicate(shot):
            return shot
        if time.time() > deadline:
            raise AssertionError("waited %d s for %s; last screenshot %s" % (timeout, what, shot))
        time.sleep(0.1)


def differing_pixels(a, b):
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return int(float(result.stderr.split()[0]))


def wait_for_still_screen(session, name, timeout=30, unlike=None):
    """Waits for a colour screen that holds still for a moment (a fade or an
    animation has ended) and, when `unlike` is given, differs from that shot."""
    deadline = time.time() + timeout
    previous = None
    while True:
        session.assert_running()
        shot = session.screenshot(name)
        if is_colourful(shot):
            if previous is not None and differing_pixels(previous, shot) == 0:
                if unlike is None or differing_pixels(unlike, shot) > 20:
                    return shot
            previous = os.path.join(session.work, "previous.png")
            shutil.copy(shot, previous)
        else:
            previous = None
        if time.time() > deadline:
            raise AssertionError("waited %d s for a still screen; last screenshot %s" % (timeout, shot))
        time.sleep(0.25)
