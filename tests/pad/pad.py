"""A game pad for the tests that run the real game or an Allegro program: the
shim (fake_pad.c, preloaded) plays /dev/input/js0 for Allegro's own joystick
driver, and a FakePad writes the pad's events to it as the kernel's
struct js_event records.

    pad = FakePad(folder, library)
    game = subprocess.Popen(command, env=dict(os.environ, **pad.env()))
    pad.press(0); pad.release(0); pad.flick(0, -1, 150)
    pad.hold(2); ...; pad.let_go(2)

The events go through a FIFO in `folder`. This side opens it read-write and
non-blocking, and so does the shim: neither ever waits for the other to open
it, events written before the program has the pad open wait in the FIFO (the
shim takes them into the pad's state at the open), and a write never blocks
the test. Once the pad is open, a thread of the shim's takes each record in
as it comes, so a program's thread waiting on the pad wakes for it at once;
so tap() and flick() of a millisecond or two are seen by such a reader as
two events.
"""

import errno
import os
import select
import struct
import time

# struct js_event: u32 time in ms, s16 value, u8 type, u8 number.
EVENT = struct.Struct("<IhBB")
BUTTON = 0x01
AXIS = 0x02
INIT = 0x80
AXIS_MOST = 32767

# How long a write may wait for room in a full FIFO: the program reads it on
# every poll, so a full one means a program that stopped reading.
WRITE_SECONDS = 5


def now_ms():
    """CLOCK_MONOTONIC in whole milliseconds, the clock the shim stamps its
    own events from."""
    return time.monotonic_ns() // 1_000_000


def timestamp_ms(when=None):
    """The time field of a record: `when` (now_ms()) cut to 32 bits."""
    return (now_ms() if when is None else when) & 0xFFFFFFFF


def event(kind, number, value, when=None):
    """One struct js_event record."""
    return EVENT.pack(timestamp_ms() if when is None else when, value, kind, number)


def decode(data):
    """(time, value, type, number) for each whole record in `data`."""
    return [EVENT.unpack_from(data, at) for at in range(0, len(data) - EVENT.size + 1, EVENT.size)]


def check_hold(ms):
    # Before the first record: a refused hold leaves nothing pressed.
    if ms < 0:
        raise ValueError("a hold of %r ms" % ms)


def wait_from(start, ms):
    """Until `ms` milliseconds after `start` (now_ms()) by the same clock, so
    two records stamped around it lie at least `ms` apart however coarse the
    sleep is."""
    while True:
        left = start + ms - now_ms()
        if left <= 0:
            return
        time.sleep(left / 1000)


class FakePad:
    """One pad, its FIFO and its plugged-in flag in `folder`.

    `library` is the built shim (libzirk_fake_pad.so). With `present` false
    the pad is not plugged in until plug_in(): the program's opens of
    /dev/input/js0 fail as for a missing device until then."""

    def __init__(self, folder, library, axes=8, buttons=11, name=None, present=True):
        self.library = os.path.abspath(library)
        self.axes = axes
        self.buttons = buttons
        self.name = name
        self.fifo_path = os.path.join(folder, "pad.fifo")
        self.present_path = os.path.join(folder, "pad.present")
        os.mkfifo(self.fifo_path)
        self.fifo = os.open(self.fifo_path, os.O_RDWR | os.O_NONBLOCK)
        if present:
            self.plug_in()

    def env(self):
        """The variables to add to the program's environment."""
        preload = ":".join(part for part in (self.library, os.environ.get("LD_PRELOAD", "")) if part)
        env = {
            "LD_PRELOAD": preload,
            "ZIRK_FAKE_PAD_FIFO": self.fifo_path,
            "ZIRK_FAKE_PAD_PRESENT": self.present_path,
            "ZIRK_FAKE_PAD_AXES": str(self.axes),
            "ZIRK_FAKE_PAD_BUTTONS": str(self.buttons),
        }
        if self.name is not None:
            env["ZIRK_FAKE_PAD_NAME"] = self.name
        # A sanitized program wants its runtime first among the libraries;
        # the shim before it is harmless.
        asan = os.environ.get("ASAN_OPTIONS", "")
        env["ASAN_OPTIONS"] = ":".join(part for part in (asan, "verify_asan_link_order=0") if part)
        return env

    # -- the player's hands ---------------------------------------------------

    def press(self, button):
        self.send(BUTTON, button, 1)

    def release(self, button):
        self.send(BUTTON, button, 0)

    def hold(self, button):
        """Presses `button` and leaves it down until let_go()."""
        self.press(button)

    def let_go(self, button):
        self.release(button)

    def tap(self, button, ms=100):
        """`button` pressed, held for `ms` milliseconds (0, or from 1 up), then
        let go."""
        check_hold(ms)
        pressed = self.send(BUTTON, button, 1)
        wait_from(pressed, ms)
        self.send(BUTTON, button, 0)

    def axis(self, number, value):
        """Moves the axis to `value`, -32767 (left, up) to 32767."""
        if not -AXIS_MOST <= value <= AXIS_MOST:
            raise ValueError("axis value %d out of range" % value)
        self.send(AXIS, number, value)

    def flick(self, axis, direction, ms=100):
        """The axis all the way to one side (`direction` -1 or 1), held for
        `ms` milliseconds (0, or from 1 up), then back to the middle."""
        if direction not in (-1, 1):
            raise ValueError("direction is -1 or 1")
        check_hold(ms)
        moved = self.send(AXIS, axis, direction * AXIS_MOST)
        wait_from(moved, ms)
        self.send(AXIS, axis, 0)

    def send(self, kind, number, value):
        """One record, stamped now; returns the stamp as now_ms() gave it."""
        when = now_ms()
        self.write(event(kind, number, value, timestamp_ms(when)))
        return when

    def plug_in(self):
        with open(self.present_path, "w"):
            pass

    def unplug(self):
        """Later opens fail, and reads of an open pad answer ENODEV."""
        if os.path.exists(self.present_path):
            os.unlink(self.present_path)

    # -- the FIFO -------------------------------------------------------------

    def write(self, record):
        deadline = time.monotonic() + WRITE_SECONDS
        while True:
            try:
                # One record is far under PIPE_BUF: it goes in whole or not at all.
                os.write(self.fifo, record)
                return
            except OSError as error:
                if error.errno != errno.EAGAIN:
                    raise
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("the pad's FIFO stayed full for %d s: is the program reading it?" %
                                   WRITE_SECONDS)
            select.select([], [self.fifo], [], left)

    def close(self):
        if self.fifo is not None:
            os.close(self.fifo)
            self.fifo = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
