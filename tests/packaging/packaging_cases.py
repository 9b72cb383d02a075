"""The game as it is installed and packaged: the install's files, the
`zirkulon` command with its per-player folder, and the Debian package.

Usage: packaging_cases.py CASE --build DIR --shots DIR --read-pixels PROGRAM
"""

import argparse
import glob
import gzip
import os
import re
import shlex
import shutil
import stat
import struct
import subprocess
import sys
import tempfile

# The game's screens are told apart as the e2e cases tell them apart.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from game_session import GameSession
from screens import (PLAY, SCORE_TABLE, SCREEN_SIZE, TITLE_PLAY, TITLE_QUIT, capture_of,
                     hold_escape_from_the_intro, press_to_leave, press_to_reach, wait_for_screen)

CASES = {}

DATA_FILES = ["gfx.dat", "peng.wav", "up.wav", "paper.wav", "orc.wav", "allegro.tga", "demo.replay"]
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
COMMAND = "bin/zirkulon"
INSTALLED_FILES = sorted(
    [COMMAND, "lib/games/zirkulon/zirkulon",
     "share/applications/zirkulon.desktop",
     "share/metainfo/org.zirkulon.Zirkulon.metainfo.xml",
     "share/man/man6/zirkulon.6.gz",
     "share/doc/zirkulon/copyright", "share/doc/zirkulon/changelog.gz"]
    + ["share/games/zirkulon/" + name for name in DATA_FILES]
    + ["share/icons/hicolor/%dx%d/apps/zirkulon.png" % (n, n) for n in ICON_SIZES])
EXECUTABLES = {COMMAND, "lib/games/zirkulon/zirkulon"}
# What dpkg-shlibdeps may find in the game binary: Allegro and the C and C++
# runtimes; anything more means the binary links something it should not.
# The game flushes its frames to the X server through Xlib itself.
ALLOWED_DEPENDS = {"liballegro4.4", "libc6", "libgcc-s1", "libstdc++6", "libx11-6"}

DEFAULT_ROWS = [("Gamer", 10)] * 5
# Not in score order: a table read from the file comes back unsorted, one the
# game made up itself would be the defaults.
HAND_WRITTEN_ROWS = [("ZED", 50), ("AMY", 900), ("BOB", 300), ("KIM", 7), ("LEE", 65535)]
# Where the score table screen draws its five rows, and the part above them,
# as (x, y, width, height).
SCORE_ROWS_BOX = (70, 100, 300, 180)
ABOVE_SCORE_ROWS_BOX = (0, 0, 400, 95)
# A first start makes the player's folder and runs the whole intro.
TITLE_TIMEOUT = 60


def case(fn):
    CASES[fn.__name__] = fn
    return fn


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def score_file(rows):
    """The 90-byte table: 16-byte name, 16-bit little-endian score, five times."""
    return b"".join(name.encode("ascii").ljust(16, b"\0") + struct.pack("<H", score) for name, score in rows)


def read_rows(path):
    data = open(path, "rb").read()
    expect(len(data) == 90, "%s is %d bytes, not 90" % (path, len(data)))
    return [(data[18 * i:18 * i + 16].split(b"\0")[0].decode("ascii"), struct.unpack("<H", data[18 * i + 16:18 * i + 18])[0])
            for i in range(5)]


def files_under(root):
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, name), root) for name in names]
    return sorted(found)


def snapshot(root):
    """Every entry under root with what a write would change."""
    entries = {}
    for folder, dirs, names in os.walk(root):
        for name in dirs + names:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            entries[os.path.relpath(path, root)] = (stat.S_IFMT(st.st_mode), st.st_size, st.st_mtime_ns)
    entries["."] = os.lstat(root).st_mtime_ns
    return entries


def run(*args, **kwargs):
    result = subprocess.run(list(args), capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (" ".join(args), result.returncode, result.stdout, result.stderr))
    return result.stdout


def install(build, prefix):
    run("cmake", "--install", build, "--prefix", prefix)


def png_size_and_type(path):
    with open(path, "rb") as f:
        header = f.read(26)
    expect(header[:8] == b"\x89PNG\r\n\x1a\n" and header[12:16] == b"IHDR", "%s is not a PNG" % path)
    width, height = struct.unpack(">II", header[16:24])
    return width, height, header[25]


def expect_links_into(folder, data_dir):
    for name in DATA_FILES:
        path = os.path.join(folder, name)
        expect(os.path.islink(path), "%s is not a link" % path)
        expect(os.path.realpath(path) == os.path.realpath(os.path.join(data_dir, name)),
               "%s points at %s" % (path, os.readlink(path)))


# -- the game's screens, as the command shows them ----------------------------

def player_session(args, command, home, data_home, cwd):
    """The command as a player starts it: under its own Xvfb, HOME and
    XDG_DATA_HOME in the scratch folder, the current directory elsewhere."""
    return GameSession(None, None, args.shots, read_pixels=args.read_pixels, command=command, cwd=cwd,
                       game_env={"HOME": home, "XDG_DATA_HOME": data_home})


def start_to_title(s, shot):
    s.start_game()
    s.wait_for_window(timeout=30)
    wait_for_screen(s, TITLE_PLAY, TITLE_TIMEOUT, shot)


def quit_at_the_title(s):
    press_to_reach(s, "Down", TITLE_QUIT)
    press_to_leave(s, "Return", TITLE_QUIT)
    return s.wait_for_exit(20)


def quit_through_the_intro(s):
    """Holds ESC from the intro's first picture: the intro ends, then the
    title quits."""
    s.start_game()
    s.wait_for_window(timeout=30)
    return hold_escape_from_the_intro(s, 30)


def quit_from_the_title(s):
    start_to_title(s, "title")
    return quit_at_the_title(s)


def differing_pixels(a, b, box):
    """Pixels that differ between two captures of the window within `box`."""
    x, y, w, h = box
    return sum(1 for row in range(y, y + h) for col in range(x, x + w)
               if a[row * SCREEN_SIZE + col] != b[row * SCREEN_SIZE + col])


def a_game_to_the_score_table(s, name):
    """Title, a game left at once with ESC, the score table (a score of 0 never
    reaches name entry), the title again and quit; returns a capture of the
    table."""
    start_to_title(s, name + "_title")
    press_to_leave(s, "space", TITLE_PLAY)
    # ESC counts once the page has turned in and play has begun.
    wait_for_screen(s, PLAY, 20, name + "_play")
    press_to_leave(s, "Escape", PLAY)
    wait_for_screen(s, SCORE_TABLE, 20, name + "_score_table")
    table = capture_of(s, [SCORE_TABLE], 10)
    press_to_leave(s, "x", SCORE_TABLE)
    wait_for_screen(s, TITLE_PLAY, 30, name + "_title_again")
    status = quit_at_the_title(s)
    expect(status == 0, "quit after a game gave status %s:\n%s" % (status, s.output_text()))
    return table


# -- cases ---------------------------------------------------------------------

@case
def install_puts_every_file_in_place(args, scratch):
    """cmake --install lays out the command, the private binary, the data, the
    desktop entry, the metainfo, an icon per size, the manual and the docs."""
    prefix = os.path.join(scratch, "prefix")
    install(args.build, prefix)
    expect(files_under(prefix) == INSTALLED_FILES,
           "installed files:\n  %s" % "\n  ".join(files_under(prefix)))
    for path in INSTALLED_FILES:
        executable = os.stat(os.path.join(prefix, path)).st_mode & 0o111 != 0
        expect(executable == (path in EXECUTABLES), "%s: executable is %s" % (path, executable))
    for n in ICON_SIZES:
        width, height, colour_type = png_size_and_type(os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/zirkulon.png" % (n, n)))
        expect((width, height, colour_type) == (n, n, 6), "%d px icon is %dx%d, colour type %d" % (n, width, height, colour_type))
    run("appstreamcli", "validate-tree", "--no-net", prefix)
    with gzip.open(os.path.join(prefix, "share/man/man6/zirkulon.6.gz"), "rt") as f:
        manual = f.read()
    expect(manual.startswith(".TH ZIRKULON 6 "), "the manual is not a section 6 page")
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "CONTROLS", "FILES", "EXIT STATUS"):
        expect("\n.SH %s\n" % heading in manual, "the manual has no %s section" % heading)
    expect("~/.local/share/zirkulon" in manual, "the manual does not say where the scores are kept")


@case
def installed_command_keeps_scores_in_the_players_folder(args, scratch):
    prefix = os.path.join(scratch, "prefix")
    home = os.path.join(scratch, "home")
    data_home = os.path.join(home, "data")  # made by the command
    elsewhere = os.path.join(scratch, "elsewhere")
    links = os.path.join(scratch, "links")
    for folder in (home, elsewhere, links):
        os.makedirs(folder)
    install(args.build, prefix)
    data_dir = os.path.join(prefix, "share/games/zirkulon")
    folder = os.path.join(data_home, "zirkulon")
    scores = os.path.join(folder, "hiscores.bin")
    # A link to the command elsewhere must still find the install.
    os.symlink(os.path.join(prefix, COMMAND), os.path.join(links, "zirkulon"))
    run("chmod", "-R", "a-w", prefix)
    before = snapshot(prefix)
    try:
        with player_session(args, os.path.join(prefix, COMMAND), home, data_home, elsewhere) as s:
            status = quit_through_the_intro(s)
            expect(status == 0, "first run gave status %d:\n%s" % (status, s.output_text()))
            expect(read_rows(scores) == DEFAULT_ROWS, "first run wrote %r" % read_rows(scores))
            expect_links_into(folder, data_dir)
            expect(sorted(os.listdir(folder)) == sorted(DATA_FILES + ["hiscores.bin"]),
                   "the player's folder holds %r" % sorted(os.listdir(folder)))

            # A stale link, as an old install leaves it, is renewed.
            os.remove(os.path.join(folder, "gfx.dat"))
            os.symlink("/nonexistent/gfx.dat", os.path.join(folder, "gfx.dat"))
            s.command = os.path.join(links, "zirkulon")
            defaults_table = a_game_to_the_score_table(s, "second_run")
            expect_links_into(folder, data_dir)
            expect(read_rows(scores) == DEFAULT_ROWS, "second run left %r" % read_rows(scores))

            with open(scores, "wb") as f:
                f.write(score_file(HAND_WRITTEN_ROWS))
            s.command = os.path.join(prefix, COMMAND)
            own_table = a_game_to_the_score_table(s, "hand_written")
            expect(open(scores, "rb").read() == score_file(HAND_WRITTEN_ROWS),
                   "the hand-written table came back as %r" % read_rows(scores))
            expect(differing_pixels(defaults_table, own_table, SCORE_ROWS_BOX) > 200,
                   "the score table shows the same rows for the defaults and the hand-written file")
            expect(differing_pixels(defaults_table, own_table, ABOVE_SCORE_ROWS_BOX) == 0,
                   "the score table differs above its rows")
    finally:
        run("chmod", "-R", "u+w", prefix)
    expect(os.listdir(elsewhere) == [], "the current directory got %r" % os.listdir(elsewhere))
    expect(snapshot(prefix) == before, "the install location changed while the game ran")


@case
def unwritable_folder_stops_before_the_game(args, scratch):
    prefix = os.path.join(scratch, "prefix")
    install(args.build, prefix)
    command = os.path.join(prefix, COMMAND)
    # A display that is never opened: the command stops before the game.
    env = dict(os.environ, DISPLAY=":99")

    # The folder cannot be made: a plain file stands where a folder must go.
    blocker = os.path.join(scratch, "blocker")
    open(blocker, "w").close()
    data_home = os.path.join(blocker, "data")
    result = subprocess.run([command], cwd=scratch, env=dict(env, HOME=scratch, XDG_DATA_HOME=data_home),
                            capture_output=True, text=True, timeout=20)
    expect(result.returncode == 1, "status %d" % result.returncode)
    expect(result.stdout == "", "stdout %r" % result.stdout)
    expect(result.stderr == "zirkulon: cannot create %s/zirkulon, the folder for the scores; the game does not start\n"
           % data_home, "stderr %r" % result.stderr)

    # The folder is there but read-only. Root writes anywhere, so the
    # command then runs as nobody.
    os.chmod(scratch, 0o755)
    data_home = os.path.join(scratch, "readonly")
    folder = os.path.join(data_home, "zirkulon")
    os.makedirs(folder)
    if os.geteuid() == 0:
        os.chown(folder, NOBODY, NOBODY)
    os.chmod(folder, 0o555)
    as_player = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] if os.geteuid() == 0 else []
    result = subprocess.run(as_player + [command], cwd="/", env=dict(env, HOME=scratch, XDG_DATA_HOME=data_home),
                            capture_output=True, text=True, timeout=20)
    expect(result.returncode == 1, "status %d, stderr %r" % (result.returncode, result.stderr))
    expect(result.stdout == "", "stdout %r" % result.stdout)
    expect(result.stderr == "zirkulon: cannot write to %s, the folder for the scores; the game does not start\n"
           % folder, "stderr %r" % result.stderr)
    expect(os.listdir(folder) == [], "the read-only folder got %r" % os.listdir(folder))


@case
def debian_package_installs_and_runs_unpacked(args, scratch):
    out = os.path.join(scratch, "out")
    run("cpack", "-G", "DEB", "--config", os.path.join(args.build, "CPackConfig.cmake"), "-B", out)
    arch = run("dpkg", "--print-architecture").strip()
    debs = glob.glob(os.path.join(out, "*.deb"))
    expect(len(debs) == 1 and os.path.basename(debs[0]).startswith("zirkulon_")
           and os.path.basename(debs[0]).endswith("_%s.deb" % arch), "packages made: %r" % debs)
    deb = debs[0]

    listing = {}
    for line in run("dpkg-deb", "-c", deb).splitlines():
        mode, owner, _, _, _, path = line.split(None, 5)
        if not mode.startswith("d"):
            listing[path] = (mode, owner)
    expected = ["./usr/" + (p.replace("bin/", "games/") if p == COMMAND else p) for p in INSTALLED_FILES]
    expect(sorted(listing) == sorted(expected), "the package holds:\n  %s" % "\n  ".join(sorted(listing)))
    for path, (mode, owner) in listing.items():
        wanted = "-rwxr-xr-x" if path in ("./usr/games/zirkulon", "./usr/lib/games/zirkulon/zirkulon") else "-rw-r--r--"
        expect((mode, owner) == (wanted, "root/root"), "%s is %s %s" % (path, mode, owner))

    fields = {name: run("dpkg-deb", "-f", deb, name).strip() for name in ("Package", "Section", "Depends")}
    expect(fields["Package"] == "zirkulon" and fields["Section"] == "games", "control fields %r" % fields)
    depends = {item.split()[0] for item in fields["Depends"].split(",")}
    expect("liballegro4.4" in depends, "Depends: %s" % fields["Depends"])
    expect(depends <= ALLOWED_DEPENDS, "unexpected in Depends: %s" % ", ".join(sorted(depends - ALLOWED_DEPENDS)))

    root = os.path.join(scratch, "root")
    run("dpkg-deb", "-x", deb, root)
    home = os.path.join(scratch, "home")
    elsewhere = os.path.join(scratch, "elsewhere")
    os.makedirs(home)
    os.makedirs(elsewhere)
    # An empty XDG_DATA_HOME counts as unset: the folder is the default one.
    folder = os.path.join(home, ".local/share/zirkulon")
    with player_session(args, os.path.join(root, "usr/games/zirkulon"), home, "", elsewhere) as s:
        status = quit_through_the_intro(s)
        expect(status == 0, "status %d:\n%s" % (status, s.output_text()))
        expect(read_rows(os.path.join(folder, "hiscores.bin")) == DEFAULT_ROWS, "defaults expected")
        expect_links_into(folder, os.path.join(root, "usr/share/games/zirkulon"))
        with open(os.path.join(folder, "hiscores.bin"), "wb") as f:
            f.write(score_file(HAND_WRITTEN_ROWS))
        status = quit_from_the_title(s)
        expect(status == 0, "status %d:\n%s" % (status, s.output_text()))
        expect(open(os.path.join(folder, "hiscores.bin"), "rb").read() == score_file(HAND_WRITTEN_ROWS),
               "the hand-written table came back as %r" % read_rows(os.path.join(folder, "hiscores.bin")))
    expect(os.listdir(elsewhere) == [], "the current directory got %r" % os.listdir(elsewhere))


# -- the command's answers and its checks before the game ---------------------

# Stands in for the game: records where it was started, and nothing else.
STAND_IN_GAME = """#!/bin/sh
pwd -P > "$ZIRK_STAND_IN_MARK"
"""
NOBODY = 65534
OTHER_USER = 4321


def install_with_stand_in(args, scratch):
    """An install whose game is the stand-in; returns the command's path."""
    prefix = os.path.join(scratch, "prefix")
    install(args.build, prefix)
    game = os.path.join(prefix, "lib/games/zirkulon/zirkulon")
    with open(game, "w") as f:
        f.write(STAND_IN_GAME)
    os.chmod(game, 0o755)
    return os.path.join(prefix, COMMAND)


def as_player_prefix():
    """Root may write anywhere and owns everything, so ownership cases run as
    nobody."""
    return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"] if os.geteuid() == 0 else []


def run_command(command, args, env, cwd, mark, as_player=False):
    """Runs the command with exactly `env` (plus the mark's path); returns the
    result and the folder the stand-in game ran in, or None."""
    if os.path.exists(mark):
        os.remove(mark)
    env = dict(env, ZIRK_STAND_IN_MARK=mark, PATH=os.environ["PATH"])
    result = subprocess.run((as_player_prefix() if as_player else []) + [command] + args, cwd=cwd, env=env,
                            capture_output=True, text=True, timeout=20)
    ran_in = open(mark).read().strip() if os.path.exists(mark) else None
    return result, ran_in


@case
def command_answers_help_version_and_bad_arguments(args, scratch):
    """--help and --version answer on stdout with 0, anything else is refused
    with 2, a missing display with 1; none of them starts the game or writes
    anything."""
    command = install_with_stand_in(args, scratch)
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    mark = os.path.join(scratch, "mark")
    display = {"HOME": home, "DISPLAY": ":99"}
    usage_start = "Usage: zirkulon [--help | --version]\n"
    cases = [
        # (arguments, environment, status, stdout test, stderr test)
        (["--help"], display, 0, lambda out: out.startswith(usage_start), lambda err: err == ""),
        # Answers even where the game could not run.
        (["--help"], {}, 0, lambda out: out.startswith(usage_start), lambda err: err == ""),
        (["--version"], {}, 0, lambda out: re.fullmatch(r"zirkulon \d+\.\d+\.\d+\n", out), lambda err: err == ""),
        (["--nonsense"], display, 2, lambda out: out == "",
         lambda err: err.startswith("zirkulon: unknown argument: --nonsense\n" + usage_start)),
        (["-h"], display, 2, lambda out: out == "", lambda err: err.startswith("zirkulon: unknown argument: -h\n" + usage_start)),
        ([""], display, 2, lambda out: out == "", lambda err: err.startswith("zirkulon: unknown argument: \n" + usage_start)),
        (["--help", "--version"], display, 2, lambda out: out == "",
         lambda err: err.startswith("zirkulon: takes at most one argument, --help or --version\n" + usage_start)),
        ([], {"HOME": home}, 1, lambda out: out == "",
         lambda err: err.count("\n") == 1 and err.startswith("zirkulon: ") and "DISPLAY" in err),
        ([], {"HOME": home, "DISPLAY": "", "WAYLAND_DISPLAY": ""}, 1, lambda out: out == "",
         lambda err: err.count("\n") == 1 and "DISPLAY" in err),
    ]
    before = snapshot(scratch)
    for arguments, env, status, stdout_ok, stderr_ok in cases:
        result, ran_in = run_command(command, arguments, env, scratch, mark)
        what = "zirkulon %r with %r" % (arguments, sorted(env))
        expect(result.returncode == status, "%s: status %d, stderr %r" % (what, result.returncode, result.stderr))
        expect(stdout_ok(result.stdout), "%s: stdout %r" % (what, result.stdout))
        expect(stderr_ok(result.stderr), "%s: stderr %r" % (what, result.stderr))
        expect(ran_in is None, "%s started the game" % what)
        expect(snapshot(scratch) == before, "%s wrote into %s" % (what, scratch))

    help_text = run_command(command, ["--help"], {}, scratch, mark)[0].stdout
    for needed in ("Left/Right", "Space", "Esc", "P or Pause", "hiscores.bin", "XDG_DATA_HOME", "~/.local/share/zirkulon"):
        expect(needed in help_text, "--help does not mention %r:\n%s" % (needed, help_text))


@case
def command_takes_only_absolute_folders(args, scratch):
    """A relative XDG_DATA_HOME or HOME is ignored, and CDPATH never moves
    where the command goes: the links and the game share one folder."""
    command = install_with_stand_in(args, scratch)
    mark = os.path.join(scratch, "mark")
    home = os.path.join(scratch, "home")
    data_home = os.path.join(scratch, "data")
    cwd = os.path.join(scratch, "cwd")
    # Folders a relative path would find through CDPATH or the current one.
    cdpath = os.path.join(scratch, "cdpath")
    for folder in (home, data_home, cwd, os.path.join(cdpath, "rel/.local/share/zirkulon"),
                   os.path.join(cdpath, "rel/zirkulon"), os.path.join(cwd, "rel/.local/share/zirkulon")):
        os.makedirs(folder)
    decoys = (cdpath, os.path.join(cwd, "rel"))
    decoys_before = {d: snapshot(d) for d in decoys}
    display = {"DISPLAY": ":99", "CDPATH": cdpath}
    cases = [
        # (environment, the folder the game must run in, or None for a refusal)
        (dict(display, HOME=home, XDG_DATA_HOME="rel"), home + "/.local/share/zirkulon"),
        (dict(display, HOME="rel", XDG_DATA_HOME=data_home), data_home + "/zirkulon"),
        (dict(display, HOME="rel"), None),
        (dict(display, HOME="rel", XDG_DATA_HOME="rel"), None),
        (dict(display, HOME=""), None),
    ]
    for env, folder in cases:
        result, ran_in = run_command(command, [], env, cwd, mark)
        what = "HOME=%r XDG_DATA_HOME=%r" % (env.get("HOME"), env.get("XDG_DATA_HOME"))
        if folder is None:
            expect(result.returncode == 1 and ran_in is None, "%s: status %d, game in %r" % (what, result.returncode, ran_in))
            expect(result.stderr == "zirkulon: neither XDG_DATA_HOME nor HOME is set to an absolute path, "
                   "so there is no folder for the scores\n", "%s: stderr %r" % (what, result.stderr))
        else:
            expect(result.returncode == 0, "%s: status %d, stderr %r" % (what, result.returncode, result.stderr))
            expect(ran_in == folder, "%s: the game ran in %r, not %r" % (what, ran_in, folder))
            expect_links_into(folder, os.path.join(scratch, "prefix/share/games/zirkulon"))
    for d in decoys:
        expect(snapshot(d) == decoys_before[d], "%s changed" % d)


@case
def command_refuses_folders_others_can_change(args, scratch):
    """Like ssh with a home folder: the player's folder must be the player's,
    and neither it nor a folder above it up to the base may be writable by
    others unless sticky, nor belong to another user than the player or root."""
    if os.geteuid() != 0:
        print("skipped: needs root to give folders to other users")
        return
    command = install_with_stand_in(args, scratch)
    os.chmod(scratch, 0o755)
    mark = os.path.join(scratch, "marks", "mark")
    os.makedirs(os.path.dirname(mark))
    os.chmod(os.path.dirname(mark), 0o777)

    def folder_tree(name, base_owner, base_mode, folder_owner, folder_mode):
        """scratch/name/base/zirkulon with the given owners and modes (the
        folder is left out when its owner is None)."""
        base = os.path.join(scratch, name, "base")
        os.makedirs(base)
        os.chmod(os.path.join(scratch, name), 0o755)
        if folder_owner is not None:
            folder = os.path.join(base, "zirkulon")
            os.mkdir(folder)
            os.chown(folder, folder_owner, folder_owner)
            os.chmod(folder, folder_mode)
        os.chown(base, base_owner, base_owner)
        os.chmod(base, base_mode)
        return base

    group_writes = None if _nobody_has_a_private_group() else ("folder", "can be written by its group")
    cases = [
        # (name, base owner, base mode, folder owner, folder mode,
        #  None or (the folder named, the reason))
        ("own_folder", NOBODY, 0o755, NOBODY, 0o755, None),
        ("made_by_the_command", NOBODY, 0o755, None, 0, None),
        ("under_roots_base", 0, 0o755, NOBODY, 0o700, None),
        ("in_a_sticky_shared_base", 0, 0o1777, None, 0, None),
        ("sticky_shared_folder", NOBODY, 0o755, NOBODY, 0o1777, None),
        ("folder_of_another_user", NOBODY, 0o755, OTHER_USER, 0o777, ("folder", "is not owned by you")),
        ("folder_of_root", NOBODY, 0o755, 0, 0o755, ("folder", "is not owned by you")),
        ("folder_anyone_writes", NOBODY, 0o755, NOBODY, 0o777, ("folder", "can be written by anyone")),
        # Accepted only where nobody's group is nobody's own.
        ("folder_a_group_writes", NOBODY, 0o755, NOBODY, 0o775, group_writes),
        ("base_anyone_writes", NOBODY, 0o777, NOBODY, 0o755, ("base", "can be written by anyone")),
        ("made_in_a_base_anyone_writes", 0, 0o777, None, 0, ("base", "can be written by anyone")),
        ("base_of_another_user", OTHER_USER, 0o755, NOBODY, 0o755, ("base", "is owned by another user")),
    ]
    for name, base_owner, base_mode, folder_owner, folder_mode, refusal in cases:
        base = folder_tree(name, base_owner, base_mode, folder_owner, folder_mode)
        folder = os.path.join(base, "zirkulon")
        env = {"DISPLAY": ":99", "HOME": "/nonexistent", "XDG_DATA_HOME": base}
        result, ran_in = run_command(command, [], env, "/", mark, as_player=True)
        if refusal is None:
            expect(result.returncode == 0 and ran_in == folder,
                   "%s: status %d, game in %r, stderr %r" % (name, result.returncode, ran_in, result.stderr))
            continue
        expect(result.returncode == 1 and ran_in is None,
               "%s: status %d, game in %r" % (name, result.returncode, ran_in))
        named = folder if refusal[0] == "folder" else base
        expect(result.stderr == "zirkulon: %s %s, so others could change the scores or plant links there; "
               "the game does not start\n" % (named, refusal[1]), "%s: stderr %r" % (name, result.stderr))
        links = [n for n in DATA_FILES if os.path.islink(os.path.join(folder, n))]
        expect(links == [], "%s: links were made in the refused folder: %r" % (name, links))


def _nobody_has_a_private_group():
    import grp
    import pwd
    try:
        return grp.getgrgid(NOBODY).gr_name == pwd.getpwuid(NOBODY).pw_name
    except KeyError:
        return False


@case
def installed_game_starts_quietly_without_sound(args, scratch):
    """With no sound card the game starts and quits printing nothing: the
    sound library's complaints stay inside the game."""
    prefix = os.path.join(scratch, "prefix")
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    install(args.build, prefix)
    # No card for ALSA to find, whatever the machine has.
    with player_session(args, os.path.join(prefix, COMMAND), home, "", scratch) as s:
        s.game_env["ALSA_CARD"] = "zirkulon-no-such-card"
        status = quit_through_the_intro(s)
        expect(status == 0, "status %d:\n%s" % (status, s.output_text()))
        expect(s.output_text() == "", "the game printed:\n%s" % s.output_text())


# -- the documents -------------------------------------------------------------

def manual_source(args):
    with gzip.open(os.path.join(args.build, "packaging/gz/zirkulon.6.gz"), "rt") as f:
        return f.read()


def roff_words(line):
    """The text of a one-line font request such as `.BR Up ", " Down`."""
    request, _, rest = line.partition(" ")
    if request in (".B", ".I"):
        return " ".join(shlex.split(rest))
    return "".join(shlex.split(rest)) if request in (".BR", ".IR") else line


def manual_keys(manual):
    """{screen: [keys]} from the CONTROLS section: each .TP's first line."""
    section = manual.split("\n.SH CONTROLS\n", 1)[1].split("\n.SH ", 1)[0].splitlines()
    keys, screen = {}, None
    for i, line in enumerate(section):
        if line.startswith(".SS "):
            screen = line[4:].strip('"')
            keys[screen] = []
        elif line == ".TP":
            keys[screen].append(roff_words(section[i + 1]))
    return keys


def readme_keys(readme):
    """{screen: [keys]} from the tables under the README's Controls."""
    section = readme.split("\n## Controls\n", 1)[1].split("\n## ", 1)[0].splitlines()
    keys, screen = {}, None
    for line in section:
        if line.startswith("### "):
            screen = line[4:]
        elif line.startswith("| ") and screen is not None:
            key = line.split(" | ")[0][2:].replace("`", "")
            if key != "Key":
                keys.setdefault(screen, []).append(key)
    return keys


@case
def manual_page_reads_without_warnings(args, scratch):
    """man finds nothing to warn about, and the page has every section a
    reader looks for."""
    page = os.path.join(args.build, "packaging/gz/zirkulon.6.gz")
    result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page], capture_output=True, text=True,
                            env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", LC_ALL="C.UTF-8"),
                            timeout=60)
    expect(result.returncode == 0, "man failed (%d): %s" % (result.returncode, result.stderr))
    expect(result.stderr == "", "man warns:\n%s" % result.stderr)
    manual = manual_source(args)
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "SCORING", "CONTROLS", "ENVIRONMENT", "FILES",
                    "EXIT STATUS", "SEE ALSO"):
        expect("\n.SH %s\n" % heading in manual, "the manual has no %s section" % heading)
    for needed in ("10 points", "orange bar", "2 ticks", "50 ticks", "every name entry", "XDG_DATA_HOME", "DISPLAY",
                   "XDG_CONFIG_HOME", "settings.ini"):
        expect(needed in manual, "the manual does not mention %r" % needed)


@case
def readme_and_manual_list_the_same_keys(args, scratch):
    readme = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")).read()
    from_manual = manual_keys(manual_source(args))
    from_readme = readme_keys(readme)
    expect(list(from_manual) == ["Intro", "Title", "Game", "Name entry", "Score table", "Every screen"],
           "the manual's screens: %r" % list(from_manual))
    expect(from_manual["Game"] == ["Left, Right", "Space", "0", "P, Pause", "Esc"],
           "the manual's keys in a game: %r" % from_manual["Game"])
    expect(from_manual["Every screen"] == ["F11, Alt+Enter", "Ctrl+plus, Ctrl+=", "Ctrl+minus", "M"],
           "the manual's keys of every screen: %r" % from_manual["Every screen"])
    expect(from_readme == from_manual, "README %r\nmanual %r" % (from_readme, from_manual))


# -- the build -------------------------------------------------------------------

def c_runtime_marks_cet():
    """Whether the C runtime's start files carry the x86 control-flow marks;
    without them (Debian 12's glibc) the linker can mark no program at all."""
    start = run("g++", "-print-file-name=Scrt1.o").strip()
    if not os.path.isabs(start):
        return False
    return "IBT, SHSTK" in run("readelf", "-n", start)


def hardening_check(binary):
    options = [] if c_runtime_marks_cet() else ["--nocfprotection"]
    result = subprocess.run(["hardening-check"] + options + [binary], capture_output=True, text=True, timeout=120)
    expect(result.returncode == 0, "hardening-check failed:\n%s%s" % (result.stdout, result.stderr))
    return result.stdout


@case
def package_is_hardened(args, scratch):
    """The packaged game passes hardening-check, and lintian finds no
    hardening tag in the package."""
    out = os.path.join(scratch, "out")
    run("cpack", "-G", "DEB", "--config", os.path.join(args.build, "CPackConfig.cmake"), "-B", out)
    deb = glob.glob(os.path.join(out, "*.deb"))[0]
    root = os.path.join(scratch, "root")
    run("dpkg-deb", "-x", deb, root)
    print(hardening_check(os.path.join(root, "usr/lib/games/zirkulon/zirkulon")))
    result = subprocess.run(["lintian", "--pedantic", "--info", "--no-cfg", deb], capture_output=True, text=True,
                            timeout=600)
    print(result.stdout + result.stderr)
    tags = [line for line in result.stdout.splitlines() if "hardening" in line]
    expect(tags == [], "lintian:\n%s" % "\n".join(tags))


def build_package(source, build, out, env):
    """Configures and builds only what the package holds, and packs it."""
    run("cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DZIRK_TESTS=OFF",
        "-DZIRK_BENCH=OFF", "-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON", env=env)
    run("cmake", "--build", build, "-j2", "--target", "zirkulon", "game_data", "icons", "packaging_docs", env=env)
    run("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out, env=env)
    debs = glob.glob(os.path.join(out, "*.deb"))
    expect(len(debs) == 1, "packages made: %r" % debs)
    return debs[0]


@case
def package_is_reproducible(args, scratch):
    """Two builds of one commit, in different folders, at different times
    and in different time zones, give the same package byte for byte, dated
    by the commit, with no trace of either folder."""
    source = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    env = {k: v for k, v in os.environ.items() if k not in ("SOURCE_DATE_EPOCH", "CXXFLAGS", "LDFLAGS", "CPPFLAGS")}
    first = build_package(source, os.path.join(scratch, "one"), os.path.join(scratch, "out1"), dict(env, TZ="UTC"))
    second = build_package(source, os.path.join(scratch, "elsewhere", "second-build"), os.path.join(scratch, "out2"),
                           dict(env, TZ="Pacific/Kiritimati"))
    a, b = open(first, "rb").read(), open(second, "rb").read()
    if a != b:
        listing = [run("dpkg-deb", "-c", deb) for deb in (first, second)]
        sums = [run("sh", "-c", "dpkg-deb --ctrl-tarfile \"$1\" | tar -xO ./md5sums", "-", deb) for deb in (first, second)]
        raise AssertionError("the two packages differ:\n%s\n%s\n%s\n%s" % (listing[0], listing[1], sums[0], sums[1]))
    commit_time = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"], capture_output=True, text=True)
    if commit_time.returncode == 0:
        root = os.path.join(scratch, "root")
        run("dpkg-deb", "-x", first, root)
        mtime = int(os.lstat(os.path.join(root, "usr/lib/games/zirkulon/zirkulon")).st_mtime)
        expect(mtime == int(commit_time.stdout), "the game is dated %d, the commit %s" % (mtime, commit_time.stdout))
    for folder in (scratch, source):
        expect(folder.encode() not in a, "the package holds the path %s" % folder)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--build", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--read-pixels", required=True, help="the e2e cases' pixel reader")
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="zirk-pkg-")
    try:
        CASES[args.case](args, scratch)
    except AssertionError as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        subprocess.run(["chmod", "-R", "u+w", scratch])
        if not os.environ.get("ZIRK_E2E_KEEP"):
            shutil.rmtree(scratch, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
