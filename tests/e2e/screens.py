"""Tells the game's screens apart from screenshots: the intro is grey, the
hand-over between screens is white, every other screen is in colour."""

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


def is_white(path):
    saturation, lightness = stats(path)
    return lightness > 0.995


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


def wait_for_next_colour_screen(session, name, timeout=30):
    """Waits through a white hand-over, then for the next screen in colour."""
    wait_for(session, is_white, name, timeout, "a white hand-over")
    return wait_for(session, is_colourful, name, timeout, "the next screen")
