"""The fake pad under Allegro's own Linux joystick driver: pad_probe runs the
driver with the shim preloaded, under Xvfb (the X system driver is the one
that brings the joystick drivers), and a FakePad plays the player's hands.

Usage: pad_probe_case.py --probe PROGRAM --shim LIBRARY
"""

import argparse
import os
import select
import selectors
import shutil
import subprocess
import sys
import tempfile
import time

# Keep the source tree free of compiled helpers.
sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from pad import AXIS, AXIS_MOST, BUTTON, INIT, FakePad, decode, event, now_ms  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

# How long the probe may take to answer one command, and a change written to
# the pad to show in the driver's state.
ANSWER_SECONDS = 10
SHOWS_WITHIN_SECONDS = 10
POLL_PAUSE_SECONDS = 0.02
# A thread of the program's own blocked on the pad: how long it is left
# waiting before anything is written, and how soon it must wake after.
SETTLE_SECONDS = 0.3
WAKES_WITHIN_SECONDS = 2
# With the pad at rest a probe whose threads all wait takes about 0.02 s of
# CPU a second; a thread that spins takes all it gets.
IDLE_SECONDS = 1
IDLE_CPU_MOST = 0.25

# What Allegro's driver makes of the pad: its axes in pairs as sticks, an odd
# last one a stick of its own.
LINUX_DRIVER = "LNXA"
LAYOUTS = [
    # axes, buttons, axes of each stick
    (8, 11, [2, 2, 2, 2]),
    (3, 4, [2, 1]),
    (2, 16, [2]),
]


class Failure(AssertionError):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def parse(line):
    """("word", {key: value}) from one answer of the probe."""
    words = line.split()
    expect(words, "the probe answered an empty line")
    fields = {}
    for item in words[1:]:
        key, _, value = item.partition("=")
        fields[key] = value
    return words[0], fields


class Probe:
    """pad_probe, one command at a time, each answer awaited for a limited
    time."""

    def __init__(self, program, display, pad, folder):
        env = dict(os.environ, DISPLAY=display, **pad.env())
        self.errors = tempfile.TemporaryFile(dir=folder)
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self.errors, env=env)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.process.stdout, selectors.EVENT_READ)
        self.pending = b""
        self.wakes = []
        try:
            kind, self.first_info = self.answer("start")
            expect(kind == "info", "the probe started with %r %r" % (kind, self.first_info))
        except Failure:
            self.close()
            raise

    def line(self, deadline, what):
        """The next line, or None once `deadline` (time.monotonic()) passes."""
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not self.selector.select(left):
                return None
            data = os.read(self.process.stdout.fileno(), 65536)
            expect(data, "the probe ended at %r: %s" % (what, self.stderr()))
            self.pending += data
        line, _, self.pending = self.pending.partition(b"\n")
        return parse(line.decode())

    def answer(self, what):
        """The answer to `what`; the waiting thread's lines go aside."""
        deadline = time.monotonic() + ANSWER_SECONDS
        while True:
            got = self.line(deadline, what)
            if got is None:
                raise Failure("the probe did not answer %r within %d s" % (what, ANSWER_SECONDS))
            if got[0] != "woke":
                return got
            self.wakes.append(got[1])

    def woke(self, seconds):
        """The waiting thread's next line within `seconds`, or None."""
        if not self.wakes:
            got = self.line(time.monotonic() + seconds, "the waiting thread")
            if got is None:
                return None
            expect(got[0] == "woke", "the probe said %r %r unasked" % got)
            self.wakes.append(got[1])
        return self.wakes.pop(0)

    def ask(self, command):
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        return self.answer(command)

    def info(self, command="info"):
        kind, fields = self.ask(command)
        expect(kind == "info", "%s answered %s %r" % (command, kind, fields))
        return fields

    def poll(self):
        kind, fields = self.ask("poll")
        expect(kind == "state", "poll answered %s %r" % (kind, fields))
        return fields

    def wait_for(self, wanted, what):
        """Polls until the state holds every key and value of `wanted`."""
        deadline = time.monotonic() + SHOWS_WITHIN_SECONDS
        while True:
            state = self.poll()
            wrong = {key: state.get(key) for key, value in wanted.items() if state.get(key) != value}
            if not wrong:
                return state
            if time.monotonic() > deadline:
                raise Failure("%s: after %d s still %r, wanted %r" % (what, SHOWS_WITHIN_SECONDS, wrong,
                                                                      {k: wanted[k] for k in wrong}))
            time.sleep(POLL_PAUSE_SECONDS)

    def stderr(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")

    def close(self):
        if self.process.poll() is None:
            try:
                self.ask("quit")
            except (Failure, OSError):
                pass
        try:
            self.process.wait(timeout=ANSWER_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.selector.close()
        self.process.stdin.close()
        self.process.stdout.close()
        self.errors.close()


class Pad:
    """What the driver should show for a pad with `axes` axes and `buttons`
    buttons, the whole state at once, so an event that lands on the wrong
    button or axis shows too."""

    def __init__(self, axes, buttons):
        self.buttons = [0] * buttons
        self.axes = [0] * axes

    def set(self, kind, number, value):
        (self.buttons if kind == BUTTON else self.axes)[number] = value

    def wrong(self, state):
        """What in the driver's `state` differs from the pad."""
        wanted = self.state()
        return {key: state.get(key) for key in wanted if state.get(key) != wanted[key]}

    def state(self):
        wanted = {"j0.b%d" % b: str(down) for b, down in enumerate(self.buttons)}
        for number, value in enumerate(self.axes):
            where = "j0.s%d.a%d" % (number // 2, number % 2)
            wanted[where + ".d1"] = str(int(value < 0))
            wanted[where + ".d2"] = str(int(value > 0))
        return wanted


def one_pad(folder, shim, **layout):
    work = tempfile.mkdtemp(dir=folder)
    return FakePad(work, shim, **layout)


def move(pad, kind, number, value):
    if kind == BUTTON:
        (pad.press if value else pad.release)(number)
    else:
        pad.axis(number, value)


def record(kind, number, value):
    """One event as the probe writes it."""
    return "%#x:%d:%d" % (kind, number, value)


def start_waiting(probe, pad, how):
    kind, fields = probe.ask("wait " + how)
    expect(kind == "wait" and fields.get("init") == str(pad.axes + pad.buttons),
           "wait %s answered %s %r" % (how, kind, fields))


def stop_waiting(probe, how, ended):
    kind, fields = probe.ask("unwait")
    expect(kind == "unwait" and fields.get("ended") == ended,
           "%s: unwait answered %s %r, wanted ended=%s" % (how, kind, fields, ended))


def cpu_seconds(pid):
    # utime and stime, after the command's name (which may hold spaces).
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def each_layout_is_one_pad_of_its_size(probe_program, shim, display, folder):
    """The driver finds exactly the one pad, with the axes and buttons the
    shim was told to give it, and no second pad at js1."""
    for axes, buttons, sticks in LAYOUTS:
        with one_pad(folder, shim, axes=axes, buttons=buttons) as pad:
            probe = Probe(probe_program, display, pad, folder)
            try:
                info = probe.first_info
                what = "%d axes, %d buttons" % (axes, buttons)
                expect(info["driver"] == LINUX_DRIVER, "%s: the driver is %s" % (what, info["driver"]))
                expect(info["rc"] == "0", "%s: install_joystick gave %s" % (what, info["rc"]))
                expect(info["joysticks"] == "1", "%s: %s joysticks" % (what, info["joysticks"]))
                expect(info["j0.buttons"] == str(buttons), "%s: %s buttons" % (what, info["j0.buttons"]))
                found = [int(info["j0.s%d.axes" % s]) for s in range(int(info["j0.sticks"]))]
                expect(found == sticks, "%s: sticks of %r axes, wanted %r" % (what, found, sticks))
                start = probe.poll()
                wanted = Pad(axes, buttons).state()
                wrong = {k: start.get(k) for k in wanted if start.get(k) != wanted[k]}
                expect(not wrong, "%s: at rest the driver shows %r" % (what, wrong))
            finally:
                probe.close()


# The player's moves on an X-Box-like pad and what each leaves the pad at:
# (what the FakePad is told, the button or axis, its value after).
MOVES = [
    ("press", 0, 1),
    ("release", 0, 0),
    ("press", 10, 1),
    ("axis", 0, -AXIS_MOST),
    ("axis", 0, 0),
    ("axis", 1, AXIS_MOST),
    ("press", 3, 1),
    ("release", 10, 0),
    ("axis", 1, 0),
    ("axis", 6, -AXIS_MOST),
    ("axis", 7, AXIS_MOST),
    ("axis", 6, 0),
    ("release", 3, 0),
    ("axis", 7, 0),
]


def buttons_and_axes_reach_the_driver(probe_program, shim, display, folder):
    """Each press, release and axis move shows in joy[0], and nothing else
    changes with it."""
    with one_pad(folder, shim) as pad:
        probe = Probe(probe_program, display, pad, folder)
        try:
            model = Pad(pad.axes, pad.buttons)
            for move, number, value in MOVES:
                what = "%s %d %d" % (move, number, value)
                if move == "axis":
                    pad.axis(number, value)
                    model.axes[number] = value
                else:
                    getattr(pad, move)(number)
                    model.buttons[number] = value
                state = probe.wait_for(model.state(), what)
                if move == "axis" and number == 0:
                    position = int(state["j0.s0.a0.pos"])
                    expect((position < 0) == (value < 0) and (position == 0) == (value == 0),
                           "%s: axis 0 stands at %d" % (what, position))
        finally:
            probe.close()


def the_pad_as_the_kernel_opens_it(probe_program, shim, display, folder):
    """Each open starts with the pad's state as it is, as JS_EVENT_INIT
    events, buttons first: a driver installed again sees a button held
    across it at once. Each open has its events: one beside the driver's
    gets them as well. Only js0 exists; other files open as ever."""
    name = "Zirkulon pad number one"
    with one_pad(folder, shim, axes=3, buttons=4, name=name) as pad:
        probe = Probe(probe_program, display, pad, folder)
        try:
            pad.press(2)
            pad.axis(0, -AXIS_MOST)
            probe.wait_for({"j0.b2": "1", "j0.s0.a0.d1": "1"}, "button 2 and axis 0 held")
            probe.info("reinstall")
            # No waiting: the new driver has read the open's first events.
            state = probe.poll()
            expect(state.get("j0.b2") == "1" and state.get("j0.s0.a0.d1") == "1",
                   "after the reinstall the held button and axis show %r" % state)
            kind, device = probe.ask("device /dev/input/js0")
            expect(kind == "device" and "error" not in device, "a second open of js0: %r" % device)
            expect(device["version"] == "0x20100", "JSIOCGVERSION gave %s" % device["version"])
            expect((device["axes"], device["buttons"]) == ("3", "4"),
                   "JSIOCGAXES and JSIOCGBUTTONS gave %s and %s" % (device["axes"], device["buttons"]))
            expect(device["name"] == name.replace(" ", "_") and device["name_length"] == str(len(name) + 1),
                   "JSIOCGNAME gave %r, %s bytes" % (device["name"], device["name_length"]))
            init = ["%#x:%d:%d" % (BUTTON | INIT, b, 1 if b == 2 else 0) for b in range(4)]
            init += ["%#x:%d:%d" % (AXIS | INIT, a, -AXIS_MOST if a == 0 else 0) for a in range(3)]
            expect(device["events"] == ",".join(init), "the open's first events: %s" % device["events"])
            expect(device["read_error"] == "EAGAIN", "an empty pad reads as %s" % device["read_error"])
            pad.release(2)
            pad.axis(0, 0)
            probe.wait_for({"j0.b2": "0", "j0.s0.a0.d1": "0"}, "button 2 and axis 0 let go")
            kind, later = probe.ask("events")
            let_go = "%#x:2:0,%#x:0:0" % (BUTTON, AXIS)
            expect(later.get("events") == let_go, "the open beside the driver's got %r" % later)
            for path, answer in [("/dev/input/js0", "ok"), ("/dev/input/js1", "ENOENT"),
                                 ("/dev/input/js7", "ENOENT"), ("/dev/js0", "ENOENT"),
                                 ("/dev/js1", "ENOENT"), ("/dev/null", "ok")]:
                kind, fields = probe.ask("open " + path)
                got = next(iter(fields), None)
                expect(got == answer, "open %s: %s, wanted %s" % (path, got, answer))
        finally:
            probe.close()


def a_pad_plugged_in_later(probe_program, shim, display, folder):
    """Not plugged in, there is no pad; plugged in, the next install finds it
    and its buttons work; pulled out, reads of it fail and the next install
    finds none again."""
    with one_pad(folder, shim, present=False) as pad:
        probe = Probe(probe_program, display, pad, folder)
        try:
            expect(probe.first_info["joysticks"] == "0",
                   "with no pad plugged in: %r" % probe.first_info)
            expect(probe.ask("open /dev/input/js0")[1] == {"ENOENT": ""}, "js0 opened before the pad was there")
            pad.plug_in()
            info = probe.info("reinstall")
            expect(info["joysticks"] == "1" and info["driver"] == LINUX_DRIVER,
                   "after plugging in: %r" % info)
            pad.press(0)
            probe.wait_for({"j0.b0": "1"}, "button 0 pressed after plugging in")
            pad.unplug()
            pad.press(1)
            # The one poll reads the FIFO, so a pad still read shows the press.
            state = probe.poll()
            expect(state.get("j0.b1") == "0", "a press reached the driver from a pad pulled out")
            info = probe.info("reinstall")
            expect(info["joysticks"] == "0", "after pulling out: %r" % info)
        finally:
            probe.close()


# What the FakePad writes for each of the player's moves: the call, its
# records (type, number, value), and the least time between the two.
RECORDS = [
    ("tap", (4, 60), [(BUTTON, 4, 1), (BUTTON, 4, 0)], 60),
    ("flick", (1, -1, 80), [(AXIS, 1, -AXIS_MOST), (AXIS, 1, 0)], 80),
    ("flick", (6, 1, 0), [(AXIS, 6, AXIS_MOST), (AXIS, 6, 0)], 0),
    ("tap", (2, 1), [(BUTTON, 2, 1), (BUTTON, 2, 0)], 1),
    ("tap", (8, 3), [(BUTTON, 8, 1), (BUTTON, 8, 0)], 3),
    ("flick", (0, 1, 1), [(AXIS, 0, AXIS_MOST), (AXIS, 0, 0)], 1),
    ("flick", (7, -1, 2), [(AXIS, 7, -AXIS_MOST), (AXIS, 7, 0)], 2),
    ("hold", (5,), [(BUTTON, 5, 1)], None),
    ("let_go", (5,), [(BUTTON, 5, 0)], None),
]
# More than this past the hold asked for means a hold in the wrong unit.
HOLD_SLACK_MS = 2000
# Calls refused before anything is written.
REFUSED = [
    ("tap", (4, -1)),
    ("flick", (1, 1, -5)),
    ("flick", (1, 0, 10)),
    ("axis", (0, AXIS_MOST + 1)),
]


def taps_and_flicks_are_kernel_records(probe_program, shim, display, folder):
    """What the FakePad writes, read back from its FIFO: struct js_event
    records of the right kind, number and value, stamped at least the hold
    apart, from 1 ms up; a call it refuses writes nothing."""
    with one_pad(folder, shim) as pad:
        reader = os.open(pad.fifo_path, os.O_RDONLY | os.O_NONBLOCK)
        try:
            for call, args, wanted, hold in RECORDS:
                what = "%s%r" % (call, args)
                start = now_ms()
                getattr(pad, call)(*args)
                took = now_ms() - start
                records = decode(os.read(reader, 4096))
                got = [(kind, number, value) for _, value, kind, number in records]
                expect(got == wanted, "%s: the records %r, wanted %r" % (what, got, wanted))
                if hold is not None:
                    # The time field wraps at 32 bits.
                    held = (records[1][0] - records[0][0]) & 0xFFFFFFFF
                    expect(held >= hold, "%s: stamped %d ms apart" % (what, held))
                    expect(took < hold + HOLD_SLACK_MS, "%s: took %d ms" % (what, took))
            for call, args in REFUSED:
                try:
                    getattr(pad, call)(*args)
                    raise Failure("%s%r was taken" % (call, args))
                except ValueError:
                    pass
                try:
                    left = os.read(reader, 4096)
                except BlockingIOError:
                    left = b""
                expect(not left, "%s%r, refused, wrote %r" % (call, args, decode(left)))
        finally:
            os.close(reader)


# The ways a program's own reader waits on the pad, and a move that wakes it.
WAITS = [
    ("ppoll", (BUTTON, 3, 1)),
    ("poll", (AXIS, 1, -AXIS_MOST)),
    ("select", (BUTTON, 7, 1)),
    ("read", (AXIS, 4, AXIS_MOST)),
]
POLLED = ("ppoll", "poll")


def a_reader_waiting_on_the_pad_wakes_for_each_event(probe_program, shim, display, folder):
    """A thread of the program's own, blocked with no time limit on an open
    of the pad beside the driver's, wakes at once for an event written while
    it waits, reads just that event, waits again and wakes for the next,
    whichever way it waits; the driver's next poll shows the same event. A
    tap of 1 ms, too short for any poll to see, reaches the reader whole,
    and so does a record that comes into the FIFO in two writes, once it is
    all there."""
    with one_pad(folder, shim) as pad:
        probe = Probe(probe_program, display, pad, folder)
        try:
            model = Pad(pad.axes, pad.buttons)
            for how, (kind, number, value) in WAITS:
                start_waiting(probe, pad, how)
                for moved in (value, 0):
                    what = "%s woken by %s" % (how, record(kind, number, moved))
                    time.sleep(SETTLE_SECONDS)
                    early = probe.woke(0)
                    expect(early is None, "%s: woke before it was written: %r" % (what, early))
                    move(pad, kind, number, moved)
                    woke = probe.woke(WAKES_WITHIN_SECONDS)
                    expect(woke is not None, "%s: still waiting after %d s" % (what, WAKES_WITHIN_SECONDS))
                    wanted = {"events": record(kind, number, moved),
                              "revents": "%#x" % select.POLLIN if how in POLLED else "-",
                              "read_error": "-" if how == "read" else "EAGAIN"}
                    wrong = {key: woke.get(key) for key in wanted if woke.get(key) != wanted[key]}
                    expect(not wrong, "%s: woke with %r, wanted %r" % (what, wrong, wanted))
                    model.set(kind, number, moved)
                    wrong = model.wrong(probe.poll())
                    expect(not wrong, "%s: the driver's next poll shows %r" % (what, wrong))
                stop_waiting(probe, how, "stopped")
            start_waiting(probe, pad, "ppoll")
            time.sleep(SETTLE_SECONDS)
            pad.tap(9, 1)
            seen = []
            deadline = time.monotonic() + WAKES_WITHIN_SECONDS
            while len(seen) < 2:
                woke = probe.woke(max(0, deadline - time.monotonic()))
                if woke is None:
                    break
                seen += woke["events"].split(",")
            expect(seen == [record(BUTTON, 9, 1), record(BUTTON, 9, 0)], "a tap of 1 ms woke with %r" % seen)
            # A record the FIFO has only the start of is no event yet.
            press = event(BUTTON, 6, 1)
            os.write(pad.fifo, press[:3])
            time.sleep(SETTLE_SECONDS)
            early = probe.woke(0)
            expect(early is None, "woke for 3 bytes of a record: %r" % early)
            os.write(pad.fifo, press[3:])
            woke = probe.woke(WAKES_WITHIN_SECONDS)
            expect(woke is not None and woke["events"] == record(BUTTON, 6, 1),
                   "a record written in two writes woke with %r" % woke)
            model.set(BUTTON, 6, 1)
            stop_waiting(probe, "ppoll", "stopped")
            wrong = model.wrong(probe.poll())
            expect(not wrong, "after the tap and the split record the driver shows %r" % wrong)
        finally:
            probe.close()


def a_reader_waiting_on_the_pad_wakes_when_it_is_pulled_out(probe_program, shim, display, folder):
    """Pulled out, the pad wakes a thread blocked on it as joydev does: poll
    and ppoll with POLLHUP and POLLERR, select with the pad readable, and the
    read after, or the blocking read, fails with ENODEV. Plugged in again,
    the opens from before stay dead, the driver's too, until it opens the
    pad again."""
    with one_pad(folder, shim) as pad:
        probe = Probe(probe_program, display, pad, folder)
        try:
            model = Pad(pad.axes, pad.buttons)
            for how, (kind, number, value) in WAITS:
                start_waiting(probe, pad, how)
                time.sleep(SETTLE_SECONDS)
                early = probe.woke(0)
                expect(early is None, "%s: woke before the pad was pulled out: %r" % (how, early))
                pad.unplug()
                woke = probe.woke(WAKES_WITHIN_SECONDS)
                expect(woke is not None, "%s: still waiting %d s after the pad was pulled out" %
                       (how, WAKES_WITHIN_SECONDS))
                wanted = {"events": "-", "read_error": "ENODEV",
                          "revents": "%#x" % (select.POLLERR | select.POLLHUP) if how in POLLED else "-"}
                wrong = {key: woke.get(key) for key in wanted if woke.get(key) != wanted[key]}
                expect(not wrong, "%s: woke for the pad pulled out with %r, wanted %r" % (how, wrong, wanted))
                stop_waiting(probe, how, "gone")
                pad.plug_in()
                move(pad, kind, number, value)
                wrong = model.wrong(probe.poll())
                expect(not wrong, "%s: an event reached the driver's open from before: %r" % (how, wrong))
                info = probe.info("reinstall")
                expect(info["joysticks"] == "1", "%s: plugged in again, the driver found %r" % (how, info))
                # No waiting: the new open's first events hold the move.
                model.set(kind, number, value)
                wrong = model.wrong(probe.poll())
                expect(not wrong, "%s: opened again, the driver shows %r" % (how, wrong))
                move(pad, kind, number, 0)
                model.set(kind, number, 0)
                probe.wait_for(model.state(), "%s: the move undone" % how)
        finally:
            probe.close()


# Far more events than an open's pipe holds (32768), and what one of them is.
FLOOD = 40000
FLOOD_AXIS = 3


def an_open_read_late_loses_nothing(probe_program, shim, display, folder):
    """Events pile up on an open that is not read for a while, more than its
    pipe holds: read at last, it gets every one in order, and so does the
    driver."""
    with one_pad(folder, shim) as pad:
        probe = Probe(probe_program, display, pad, folder)
        try:
            kind, device = probe.ask("device /dev/input/js0")
            expect(kind == "device" and device.get("read_error") == "EAGAIN", "a second open: %r" % device)
            # Each value once, the last all the way: the driver's digital
            # reading shows only a half-way push.
            values = [AXIS_MOST - FLOOD + 1 + i for i in range(FLOOD)]
            for count, value in enumerate(values):
                try:
                    pad.axis(FLOOD_AXIS, value)
                except TimeoutError as error:
                    raise Failure("%d events in, nothing took in the next: %s" % (count, error))
            kind, late = probe.ask("events")
            got = late.get("events", "").split(",")
            wanted = [record(AXIS, FLOOD_AXIS, value) for value in values]
            if got != wanted:
                first = next(i for i, (one, other) in enumerate(zip(got + [None], wanted + [None]))
                             if one != other)
                raise Failure("%d events written, %d read; the first wrong, number %d: %r" %
                              (len(wanted), len(got), first, got[first] if first < len(got) else None))
            expect(late.get("read_error") == "EAGAIN", "after the events: %r" % late.get("read_error"))
            model = Pad(pad.axes, pad.buttons)
            model.set(AXIS, FLOOD_AXIS, values[-1])
            probe.wait_for(model.state(), "the driver after %d events" % FLOOD)
        finally:
            probe.close()


def nothing_spins_while_the_pad_is_at_rest(probe_program, shim, display, folder):
    """The pad open, a reader blocked on it, nothing written: the shim's own
    thread waits too, and the probe takes next to no CPU."""
    with one_pad(folder, shim) as pad:
        probe = Probe(probe_program, display, pad, folder)
        try:
            start_waiting(probe, pad, "ppoll")
            before = cpu_seconds(probe.process.pid)
            time.sleep(IDLE_SECONDS)
            used = cpu_seconds(probe.process.pid) - before
            expect(used < IDLE_CPU_MOST,
                   "at rest the probe took %.2f s of CPU in %d s" % (used, IDLE_SECONDS))
            early = probe.woke(0)
            expect(early is None, "the reader woke with nothing written: %r" % early)
            stop_waiting(probe, "ppoll", "stopped")
        finally:
            probe.close()


CASES = [
    each_layout_is_one_pad_of_its_size,
    buttons_and_axes_reach_the_driver,
    the_pad_as_the_kernel_opens_it,
    a_pad_plugged_in_later,
    taps_and_flicks_are_kernel_records,
    a_reader_waiting_on_the_pad_wakes_for_each_event,
    a_reader_waiting_on_the_pad_wakes_when_it_is_pulled_out,
    an_open_read_late_loses_nothing,
    nothing_spins_while_the_pad_is_at_rest,
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True, help="pad_probe")
    parser.add_argument("--shim", required=True, help="libzirk_fake_pad.so")
    args = parser.parse_args()
    server, display = start_xvfb()
    folder = tempfile.mkdtemp(prefix="zirk-pad-")
    failed = 0
    try:
        for case in CASES:
            try:
                case(args.probe, args.shim, display, folder)
                print("passed: %s" % case.__name__)
            except Failure as failure:
                failed += 1
                print("FAILED: %s: %s" % (case.__name__, failure))
    finally:
        server.kill()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
