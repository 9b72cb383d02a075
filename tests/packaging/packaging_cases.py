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
APP_ID = "org.zirkulon.Zirkulon"
# Upstream's documents; the Debian package swaps LICENSE for its copyright
# file and adds its changelog.
UPSTREAM_DOCS = ["README.md", "NEWS.md", "LICENSE"]
DEBIAN_DOCS = ["README.md", "NEWS.md", "copyright", "changelog.gz"]


def installed_files(command_dir, game_dir, data_dir, docs=UPSTREAM_DOCS):
    """Every file an install puts under its prefix, for a layout's folders."""
    return sorted(
        [command_dir + "/zirkulon", game_dir + "/zirkulon",
         "share/applications/%s.desktop" % APP_ID,
         "share/metainfo/%s.metainfo.xml" % APP_ID,
         "share/man/man6/zirkulon.6.gz"]
        + ["share/doc/zirkulon/" + name for name in docs]
        + [data_dir + "/" + name for name in DATA_FILES]
        + ["share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, APP_ID) for n in ICON_SIZES])


INSTALLED_FILES = installed_files("bin", "lib/games/zirkulon", "share/games/zirkulon")
EXECUTABLES = {COMMAND, "lib/games/zirkulon/zirkulon"}
# What dpkg-shlibdeps may find in the game binary: Allegro and the C and C++
# runtimes; anything more means the binary links something it should not.
# The game flushes its frames to the X server through Xlib itself.
ALLOWED_DEPENDS = {"liballegro4.4", "libc6", "libgcc-s1", "libstdc++6", "libx11-6"}

DEFAULT_ROWS = [("Gamer", 10)] * 5
# Not in score order: a table read from the file comes back unsorted, one the
# game made up itself would be the defaults.
HAND_WRITTEN_ROWS = [("LEE", 65535), ("AMY", 900), ("BOB", 300), ("ZED", 50), ("KIM", 7)]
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
        width, height, colour_type = png_size_and_type(
            os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, APP_ID)))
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

            # A link to the installed file by another way is renewed.
            os.remove(os.path.join(folder, "gfx.dat"))
            os.symlink(os.path.join(prefix, "share/games/../games/zirkulon/gfx.dat"), os.path.join(folder, "gfx.dat"))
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
    expected = ["./usr/" + p for p in installed_files("games", "lib/games/zirkulon", "share/games/zirkulon", DEBIAN_DOCS)]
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
# Answers --keys as the game does, without starting: --help asks for them.
STAND_IN_GAME = """#!/bin/sh
if [ "$*" = --keys ]; then echo "Keys in a game:  the stand-in's"; exit 0; fi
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
    """Runs the command with exactly `env` (plus the mark's path, and the
    test's PATH unless `env` has one); returns the result and the folder the
    stand-in game ran in, or None."""
    if os.path.exists(mark):
        os.remove(mark)
    env = dict(env, ZIRK_STAND_IN_MARK=mark)
    env.setdefault("PATH", os.environ["PATH"])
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
    for needed in ("Keys in a game:  the stand-in's", "Esc quits", "hiscores.bin", "XDG_DATA_HOME",
                   "~/.local/share/zirkulon"):
        expect(needed in help_text, "--help does not mention %r:\n%s" % (needed, help_text))


@case
def help_names_the_keys_as_bound(args, scratch):
    """--help asks the installed game for the keys of a game as the settings
    file binds them, the defaults without one, and writes nothing."""
    prefix = os.path.join(scratch, "prefix")
    install(args.build, prefix)
    command = os.path.join(prefix, COMMAND)
    home = os.path.join(scratch, "home")
    config = os.path.join(scratch, "config")
    os.makedirs(home)
    os.makedirs(os.path.join(config, "zirkulon"))
    settings = os.path.join(config, "zirkulon", "settings.ini")
    cases = [
        # (settings file or None, what --help must say, what it must not)
        (None, ["Left/Right walk", "Space grabs and throws", "0 calls the next row", "P or Pause"], []),
        ("key_left = a\nkey_right = D\nkey_fire = LCtrl\nkey_next_row = Enter\nkey_pause = Pause\n",
         ["A/D walk", "LCtrl grabs and throws", "Enter calls the next row", " Pause\n"], ["Space", "P or"]),
        ("key_fire = F11\nkey_left = Nowhere\n", ["Left/Right walk", "Space grabs"], []),
    ]
    for text, said, unsaid in cases:
        if text is None:
            if os.path.exists(settings):
                os.remove(settings)
        else:
            with open(settings, "w") as f:
                f.write(text)
        before = snapshot(scratch)
        result = subprocess.run([command, "--help"], env={"HOME": home, "XDG_CONFIG_HOME": config,
                                                          "PATH": os.environ["PATH"]},
                                capture_output=True, text=True, timeout=20)
        expect(result.returncode == 0, "--help with %r: status %d" % (text, result.returncode))
        expect(result.stderr == "", "--help with %r: stderr %r" % (text, result.stderr))
        for s in said:
            expect(s in result.stdout, "--help with %r does not say %r:\n%s" % (text, s, result.stdout))
        for s in unsaid:
            expect(s not in result.stdout.split("On the title")[0],
                   "--help with %r still says %r:\n%s" % (text, s, result.stdout))
        expect(snapshot(scratch) == before, "--help with %r wrote into %s" % (text, scratch))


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


def install_for_other_users(args, scratch):
    """The stand-in installed where other users can reach it, and the path
    of a mark file in a folder they can all write to."""
    command = install_with_stand_in(args, scratch)
    os.chmod(scratch, 0o755)
    mark = os.path.join(scratch, "marks", "mark")
    os.makedirs(os.path.dirname(mark))
    os.chmod(os.path.dirname(mark), 0o777)
    return command, mark


@case
def command_refuses_folders_others_can_change(args, scratch):
    """Like ssh with a home folder: the player's folder must be the player's,
    and neither it nor a folder above it up to the base may be writable by
    others unless sticky, nor belong to another user than the player or root."""
    if os.geteuid() != 0:
        print("skipped: needs root to give folders to other users")
        return
    command, mark = install_for_other_users(args, scratch)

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


@case
def command_checks_before_it_writes(args, scratch):
    """Every refusal comes before anything is written: the folders of the
    walk are looked at first, paths are taken byte for byte (a newline at the
    end included), root does not play in a player's HOME, and a data file's
    name taken by something not the command's own link is named and left
    alone. Each refusal leaves the file system exactly as it was; run as root
    and as another user."""
    if os.geteuid() != 0:
        print("skipped: needs root to give folders to other users")
        return
    command, mark = install_for_other_users(args, scratch)
    data_dir = os.path.join(scratch, "prefix/share/games/zirkulon")

    def tree(name, folders):
        """scratch/name with each (relative path, owner, mode), parents first."""
        root = os.path.join(scratch, name)
        os.mkdir(root)
        os.chmod(root, 0o755)
        for path, owner, mode in folders:
            at = os.path.join(root, path)
            os.mkdir(at)
            os.chown(at, owner, owner)
            os.chmod(at, mode)
        return root

    def players_folder_with(name, plant):
        """A player's folder of nobody's holding the command's links, with
        one name taken by `plant`."""
        root = tree(name, [("base", NOBODY, 0o755), ("base/zirkulon", NOBODY, 0o755)])
        folder = os.path.join(root, "base/zirkulon")
        for data_name in DATA_FILES:
            os.symlink(os.path.join(data_dir, data_name), os.path.join(folder, data_name))
        plant(folder)
        for path in (folder, os.path.join(folder, "gfx.dat")):
            os.lchown(path, NOBODY, NOBODY)
        return os.path.join(root, "base")

    def replace_with_folder(folder):
        os.remove(os.path.join(folder, "gfx.dat"))
        os.mkdir(os.path.join(folder, "gfx.dat"))

    def replace_with_file(folder):
        os.remove(os.path.join(folder, "gfx.dat"))
        with open(os.path.join(folder, "gfx.dat"), "w") as f:
            f.write("mine")

    def replace_with_foreign_link(folder):
        os.remove(os.path.join(folder, "gfx.dat"))
        os.symlink("/etc/passwd", os.path.join(folder, "gfx.dat"))

    def replace_with_lookalike_link(folder):
        """The player's own gfx.dat elsewhere: its name is the game's, its
        file is not."""
        os.remove(os.path.join(folder, "gfx.dat"))
        os.symlink("/opt/my-own-art/gfx.dat", os.path.join(folder, "gfx.dat"))

    def newline_pair(name):
        """A folder named 'd' and a newline, of another user and open to anyone, beside a safe 'd'."""
        root = tree(name, [("d", NOBODY, 0o755), ("d\n", OTHER_USER, 0o777)])
        return os.path.join(root, "d\n")

    cases = [
        # (name, user, environment maker, the start of the one line said)
        ("new_folder_under_another_users_open_folder", "nobody",
         lambda n: {"XDG_DATA_HOME": os.path.join(tree(n, [("open", OTHER_USER, 0o777)]), "open/new/data")},
         "zirkulon: %s/open is owned by another user"),
        ("home_that_anyone_writes", "nobody",
         lambda n: {"HOME": os.path.join(tree(n, [("home", NOBODY, 0o777)]), "home")},
         "zirkulon: %s/home can be written by anyone"),
        ("home_of_another_user", "nobody",
         lambda n: {"HOME": os.path.join(tree(n, [("home", OTHER_USER, 0o755)]), "home")},
         "zirkulon: %s/home is owned by another user"),
        ("root_in_a_players_home", "root",
         lambda n: {"HOME": os.path.join(tree(n, [("home", NOBODY, 0o755)]), "home")},
         "zirkulon: runs as root, but HOME (%s/home) is not root's"),
        ("root_in_another_users_open_folder", "root",
         lambda n: {"HOME": "/root", "XDG_DATA_HOME": os.path.join(tree(n, [("open", OTHER_USER, 0o777)]), "open/data")},
         "zirkulon: %s/open is owned by another user"),
        ("data_home_ending_in_a_newline", "nobody",
         lambda n: {"XDG_DATA_HOME": newline_pair(n)}, "zirkulon: %s/d\n is owned by another user"),
        ("data_home_ending_in_a_newline_as_root", "root",
         lambda n: {"HOME": "/root", "XDG_DATA_HOME": newline_pair(n)}, "zirkulon: %s/d\n is owned by another user"),
        ("a_data_name_taken_by_a_folder", "nobody",
         lambda n: {"XDG_DATA_HOME": players_folder_with(n, replace_with_folder)},
         "zirkulon: %s/base/zirkulon/gfx.dat is a folder"),
        ("a_data_name_taken_by_a_file", "nobody",
         lambda n: {"XDG_DATA_HOME": players_folder_with(n, replace_with_file)},
         "zirkulon: %s/base/zirkulon/gfx.dat is a file of its own"),
        ("a_data_name_taken_by_a_link_elsewhere", "nobody",
         lambda n: {"XDG_DATA_HOME": players_folder_with(n, replace_with_foreign_link)},
         "zirkulon: %s/base/zirkulon/gfx.dat is a link to something else"),
        ("a_data_name_taken_by_a_link_to_another_gfx_dat", "nobody",
         lambda n: {"XDG_DATA_HOME": players_folder_with(n, replace_with_lookalike_link)},
         "zirkulon: %s/base/zirkulon/gfx.dat is a link to something else"),
    ]
    for name, user, make_env, said in cases:
        env = dict(make_env(name), DISPLAY=":99")
        env.setdefault("HOME", "/nonexistent")
        before = snapshot(scratch)
        result, ran_in = run_command(command, [], env, "/", mark, as_player=(user == "nobody"))
        expect(result.returncode == 1 and ran_in is None,
               "%s: status %d, game in %r, stderr %r" % (name, result.returncode, ran_in, result.stderr))
        expected = said % os.path.join(scratch, name)
        expect(result.stderr.startswith(expected) and result.stderr.endswith("; the game does not start\n"),
               "%s: stderr %r, not %r..." % (name, result.stderr, expected))
        expect(snapshot(scratch) == before, "%s: the file system changed" % name)

    # A link to the installed file itself, by whatever way, is the command's
    # own and renewed; the game then runs.
    base = players_folder_with("links_by_another_way", lambda folder: None)
    folder = os.path.join(base, "zirkulon")
    os.remove(os.path.join(folder, "up.wav"))
    os.symlink(os.path.join(scratch, "prefix/share/../share/games/zirkulon/up.wav"), os.path.join(folder, "up.wav"))
    result, ran_in = run_command(command, [], {"DISPLAY": ":99", "HOME": "/nonexistent", "XDG_DATA_HOME": base},
                                 "/", mark, as_player=True)
    expect(result.returncode == 0 and ran_in == folder,
           "links by another way: status %d, game in %r, stderr %r" % (result.returncode, ran_in, result.stderr))
    expect_links_into(folder, data_dir)
    expect(os.readlink(os.path.join(folder, "up.wav")) == os.path.join(os.path.realpath(data_dir), "up.wav"),
           "up.wav was left as %r" % os.readlink(os.path.join(folder, "up.wav")))


# Stands in for a tool the command looks at folders with: the first time it
# is asked about the folder the path leads to now, the link in the path is
# flipped to lead elsewhere, as another user racing the command would flip a
# link of theirs.
FLIPPING_TOOL = """#!/bin/sh
for word in "$@"; do
  case $word in
    "$ZIRK_FLIP_WHEN"*)
      [ -e "$ZIRK_FLIP_MARK" ] || { ln -sfn -- "$ZIRK_FLIP_TO" "$ZIRK_FLIP_LINK" && : > "$ZIRK_FLIP_MARK"; } ;;
  esac
done
exec %s "$@"
"""
LOOKING_TOOLS = ["find", "ls", "stat"]


@case
def command_acts_on_the_folder_it_checked(args, scratch):
    """The folder is resolved once, and made, entered and filled by that
    resolved path alone: a link in XDG_DATA_HOME flipped to another user's
    folder once the checks have begun moves nothing there, whether the
    player's folder is still to be made or already there. Run as root, who
    could write anywhere."""
    if os.geteuid() != 0:
        print("skipped: needs root to give folders to other users")
        return
    command, mark = install_for_other_users(args, scratch)
    tools = os.path.join(scratch, "tools")
    os.mkdir(tools)
    for tool in LOOKING_TOOLS:
        with open(os.path.join(tools, tool), "w") as f:
            f.write(FLIPPING_TOOL % shlex.quote(shutil.which(tool)))
        os.chmod(os.path.join(tools, tool), 0o755)
    cases = [
        # (name, whether the folder is there already)
        ("folder_to_make", False),
        ("folder_already_there", True),
    ]
    for name, already_there in cases:
        root = os.path.realpath(os.path.join(scratch, name))
        mine, victims = os.path.join(root, "mine"), os.path.join(root, "victims")
        for folder in (root, mine, victims):
            os.mkdir(folder)
            os.chmod(folder, 0o755)
        os.chown(victims, OTHER_USER, OTHER_USER)
        if already_there:
            os.makedirs(os.path.join(mine, "data/zirkulon"), mode=0o700)
            os.makedirs(os.path.join(victims, "data/zirkulon"))
            for folder in (os.path.join(victims, "data"), os.path.join(victims, "data/zirkulon")):
                os.chown(folder, OTHER_USER, OTHER_USER)
        link = os.path.join(root, "link")
        os.symlink(mine, link)
        flipped = os.path.join(root, "flipped")
        victims_before = snapshot(victims)
        env = {"DISPLAY": ":99", "HOME": "/root", "XDG_DATA_HOME": os.path.join(link, "data"),
               "PATH": tools + ":" + os.environ["PATH"], "ZIRK_FLIP_WHEN": mine, "ZIRK_FLIP_TO": victims,
               "ZIRK_FLIP_LINK": link, "ZIRK_FLIP_MARK": flipped}
        result, ran_in = run_command(command, [], env, "/", mark)
        expect(os.path.exists(flipped), "%s: the command never looked at %s" % (name, mine))
        expect(snapshot(victims) == victims_before, "%s: the other user's folder changed: %r"
               % (name, files_under(victims)))
        folder = os.path.join(mine, "data/zirkulon")
        expect(result.returncode == 0 and ran_in == folder,
               "%s: status %d, game in %r, stderr %r" % (name, result.returncode, ran_in, result.stderr))
        expect_links_into(folder, os.path.join(scratch, "prefix/share/games/zirkulon"))


def access_list_tools():
    """setfacl's path; the acl package is one of the test tools."""
    setfacl = shutil.which("setfacl")
    expect(setfacl is not None and shutil.which("getfacl") is not None,
           "setfacl and getfacl are missing: tools/install-deps.sh test installs the acl package")
    return setfacl


# What the command runs besides the shell's own commands; with these alone it
# has no getfacl.
COMMAND_TOOLS = ["readlink", "id", "find", "ls", "mkdir", "ln"]


@case
def command_refuses_folders_others_write_through_an_access_list(args, scratch):
    """An access list that lets another user or group write to the player's
    folder or one above it is refused as a mode that lets them would be,
    whatever the owning group (root's is root's own, so the mode alone lets
    such a folder through); one whose mask, or whose entry, keeps them from
    writing is not. Without getfacl to read the list, the command refuses
    rather than guesses."""
    if os.geteuid() != 0:
        print("skipped: needs root to give folders to other users")
        return
    setfacl = access_list_tools()
    command, mark = install_for_other_users(args, scratch)
    without_getfacl = os.path.join(scratch, "without-getfacl")
    os.mkdir(without_getfacl)
    for tool in COMMAND_TOOLS:
        os.symlink(shutil.which(tool), os.path.join(without_getfacl, tool))

    through_the_list = "can be written by another user through its access list"
    cases = [
        # (name, user, the folder given the list, the list, PATH or None,
        #  None or the refusal's (folder named, reason))
        ("another_user_writes_roots_folder", "root", "folder", "u:%d:rwx" % OTHER_USER, None,
         ("folder", through_the_list)),
        ("another_group_writes_roots_base", "root", "base", "g:%d:rwx" % OTHER_USER, None, ("base", through_the_list)),
        ("another_user_writes_the_players_folder", "nobody", "folder", "u:%d:rwx" % OTHER_USER, None,
         ("folder", through_the_list)),
        ("the_mask_keeps_another_user_out", "root", "folder", "u:%d:rwx,m::r-x" % OTHER_USER, None, None),
        ("another_user_only_reads", "root", "folder", "u:%d:r-x" % OTHER_USER, None, None),
        # Root is no other user; the mask it needs lets the owning group in.
        ("root_named_in_the_players_folder", "nobody", "folder", "u:0:rwx,g::r-x", None,
         None if _nobody_has_a_private_group() else ("folder", "can be written by its group")),
        ("no_getfacl_to_read_the_list", "root", "folder", "u:%d:rwx" % OTHER_USER, without_getfacl,
         ("folder", None)),
    ]
    for name, user, listed, entries, path, refusal in cases:
        owner = 0 if user == "root" else NOBODY
        root = os.path.join(scratch, name)
        base = os.path.join(root, "base")
        folder = os.path.join(base, "zirkulon")
        for at, mode in ((root, 0o755), (base, 0o755), (folder, 0o700)):
            os.mkdir(at)
            os.chown(at, owner, owner)
            os.chmod(at, mode)
        run(setfacl, "-m", entries, folder if listed == "folder" else base)
        env = {"DISPLAY": ":99", "HOME": "/root" if user == "root" else "/nonexistent", "XDG_DATA_HOME": base}
        if path:
            env["PATH"] = path
        before = snapshot(root)
        result, ran_in = run_command(command, [], env, "/", mark, as_player=(user == "nobody"))
        if refusal is None:
            expect(result.returncode == 0 and ran_in == folder,
                   "%s: status %d, game in %r, stderr %r" % (name, result.returncode, ran_in, result.stderr))
            continue
        expect(result.returncode == 1 and ran_in is None,
               "%s: status %d, game in %r, stderr %r" % (name, result.returncode, ran_in, result.stderr))
        named = folder if refusal[0] == "folder" else base
        if refusal[1] is None:
            expect(result.stderr.startswith("zirkulon: %s has an access list" % named) and "getfacl" in result.stderr
                   and result.stderr.endswith("; the game does not start\n"), "%s: stderr %r" % (name, result.stderr))
        else:
            expect(result.stderr == "zirkulon: %s %s, so others could change the scores or plant links there; "
                   "the game does not start\n" % (named, refusal[1]), "%s: stderr %r" % (name, result.stderr))
        expect(snapshot(root) == before, "%s: the file system changed" % name)


# A first start is many at once (a session's autostart, a double click):
# enough rounds of them to meet every step of the first start raced.
CONCURRENT_ROUNDS = 10
STARTS_AT_ONCE = 6


@case
def first_starts_at_once_never_refuse_each_other(args, scratch):
    """Several first starts at once, let go together: a folder or a link
    another start made meanwhile is fine, so each start runs the game in the
    one folder, which ends up holding the command's links."""
    command = install_with_stand_in(args, scratch)
    data_dir = os.path.join(scratch, "prefix/share/games/zirkulon")
    gate = os.path.join(scratch, "gate")
    open(gate, "w").close()
    import fcntl
    refused = []
    for n in range(CONCURRENT_ROUNDS):
        round_dir = os.path.join(scratch, "round-%d" % n)
        os.mkdir(round_dir)
        data_home = os.path.join(round_dir, "data/share")
        env = {"DISPLAY": ":99", "HOME": "/nonexistent", "XDG_DATA_HOME": data_home, "PATH": os.environ["PATH"],
               "ZIRK_STAND_IN_MARK": os.devnull}
        with open(gate) as held:
            # Each start waits on the gate, shared, and all go once it opens.
            fcntl.flock(held, fcntl.LOCK_EX)
            starts = [subprocess.Popen(["flock", "--shared", gate, command], env=env, cwd="/",
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                      for _ in range(STARTS_AT_ONCE)]
            fcntl.flock(held, fcntl.LOCK_UN)
        for start in starts:
            out, err = start.communicate(timeout=60)
            if start.returncode != 0 or out or err:
                refused.append("round %d: status %d, %r" % (n, start.returncode, err))
        expect_links_into(os.path.join(data_home, "zirkulon"), data_dir)
    expect(refused == [], "%d of %d starts failed:\n%s"
           % (len(refused), CONCURRENT_ROUNDS * STARTS_AT_ONCE, "\n".join(refused[:10])))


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


@case
def command_that_cannot_start_makes_nothing(args, scratch):
    """When the command can see beforehand that the game cannot start (no X
    display, only a Wayland one, the data or the game missing), it says so in
    one line on stderr, exits with 1, and makes no folder and writes nothing."""
    command = install_with_stand_in(args, scratch)
    prefix = os.path.join(scratch, "prefix")
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    mark = os.path.join(scratch, "mark")
    data_dir = os.path.join(prefix, "share/games/zirkulon")
    game = os.path.join(prefix, "lib/games/zirkulon/zirkulon")

    def move_away(path):
        def broken():
            os.rename(path, path + ".away")
            return lambda: os.rename(path + ".away", path)
        return broken

    cases = [
        # (name, environment, what the one line must say, the install broken how)
        ("no display", {"HOME": home}, ["DISPLAY"], None),
        ("wayland alone", {"HOME": home, "WAYLAND_DISPLAY": "wayland-0"}, ["X11", "Xwayland", "DISPLAY"], None),
        ("wayland with an empty DISPLAY", {"HOME": home, "DISPLAY": "", "WAYLAND_DISPLAY": "wayland-0"},
         ["X11", "Xwayland"], None),
        ("data missing", {"HOME": home, "DISPLAY": ":99"}, ["data is missing"], move_away(data_dir)),
        ("game missing", {"HOME": home, "DISPLAY": ":99", "XDG_DATA_HOME": os.path.join(home, "data")},
         ["game is missing"], move_away(game)),
    ]
    for name, env, words, breaks in cases:
        mend = breaks() if breaks else None
        before = snapshot(home)
        try:
            result, ran_in = run_command(command, [], env, scratch, mark)
        finally:
            if mend:
                mend()
        expect(result.returncode == 1, "%s: status %d, stderr %r" % (name, result.returncode, result.stderr))
        expect(result.stdout == "", "%s: stdout %r" % (name, result.stdout))
        expect(result.stderr.startswith("zirkulon: ") and result.stderr.count("\n") == 1
               and result.stderr.endswith("\n"), "%s: stderr %r is not one line" % (name, result.stderr))
        for word in words:
            expect(word in result.stderr, "%s: stderr %r does not say %r" % (name, result.stderr, word))
        expect(ran_in is None, "%s: the game was started" % name)
        expect(snapshot(home) == before, "%s: the command wrote into %s: %r" % (name, home, files_under(home)))


# -- the documents -------------------------------------------------------------

def source_dir():
    return os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def release():
    """The version, the date and the homepage the build was configured with."""
    return os.environ["ZIRK_VERSION"], os.environ["ZIRK_RELEASE_DATE"], os.environ["ZIRK_HOMEPAGE"]


def copyright_licence(text, name):
    """The text of the copyright file's stand-alone `License: name` paragraph,
    as plain lines."""
    found = re.search(r"^License: %s\n((?: .*\n?)+)" % re.escape(name), text, re.M)
    expect(found, "the copyright file has no %s text" % name)
    paragraph = found.group(1).rstrip("\n")
    return "\n".join("" if line == " ." else line[1:] for line in paragraph.splitlines()) + "\n"


@case
def licence_and_news_name_the_release(args, scratch):
    """LICENSE holds the licence the package's copyright file names, NEWS.md's
    newest entry is this version on this date, and the metainfo, the manual
    page, the package's changelog and `zirkulon --version` all say the same."""
    version, date, homepage = release()
    source = source_dir()
    copyright_text = open(os.path.join(source, "packaging/copyright")).read()
    named = re.search(r"^Files: \*\n(?:.*\n)*?License: (\S+)\n", copyright_text, re.M)
    expect(named, "the copyright file names no licence for every file")
    licence = open(os.path.join(source, "LICENSE")).read()
    expect(licence.startswith("%s License\n" % named.group(1)), "LICENSE starts %r" % licence[:40])
    expect(copyright_licence(copyright_text, named.group(1)) in licence,
           "LICENSE does not hold the copyright file's %s text" % named.group(1))
    expect("Copyright (c) 2026 The Zirkulon developers" in licence, "LICENSE names no holder")

    news = open(os.path.join(source, "NEWS.md")).read()
    entries = re.findall(r"^## (.*)$", news, re.M)
    expect(entries and entries[0] == "%s (%s)" % (version, date), "NEWS.md's newest entry: %r" % entries[:1])
    newest = news.split("\n## ", 2)[1]
    expect(newest.count("\n- ") >= 3, "NEWS.md's entry for %s tells little:\n%s" % (version, newest))

    gen = os.path.join(args.build, "packaging")
    metainfo = open(os.path.join(gen, "org.zirkulon.Zirkulon.metainfo.xml")).read()
    expect('<release version="%s" date="%s"/>' % (version, date) in metainfo, "the metainfo's release differs")
    expect("<project_license>%s</project_license>" % named.group(1) in metainfo, "the metainfo's licence differs")
    expect('<url type="homepage">%s</url>' % homepage in metainfo, "the metainfo has no homepage")
    manual = manual_source(args)
    expect(manual.startswith('.TH ZIRKULON 6 %s "Zirkulon %s"' % (date, version)), "the manual's title line differs")
    expect(".UR %s\n" % homepage in manual, "the manual does not name the homepage")
    with gzip.open(os.path.join(gen, "gz/changelog.gz"), "rt") as f:
        changelog = f.read()
    import datetime
    day = datetime.date.fromisoformat(date).strftime("%a, %d %b %Y")
    expect(changelog.startswith("zirkulon (%s) " % version), "the changelog's entry: %r" % changelog[:40])
    expect("  %s 00:00:00 +0000\n" % day in changelog, "the changelog is not dated %s:\n%s" % (day, changelog))
    command = os.path.join(gen, "zirkulon")
    answer = subprocess.run(["sh", command, "--version"], capture_output=True, text=True, timeout=20)
    expect(answer.stdout == "zirkulon %s\n" % version, "--version says %r" % answer.stdout)


def unpacked_tarball(args, scratch):
    """Makes the tarball with the dist target and checks what it holds; returns
    the folder it unpacked into."""
    version = release()[0]
    run("cmake", "--build", args.build, "--target", "dist")
    tarball = os.path.join(args.build, "zirkulon-%s.tar.gz" % version)
    top = "zirkulon-%s" % version
    import tarfile
    with tarfile.open(tarball) as tar:
        members = tar.getmembers()
        files = sorted(m.name[len(top) + 1:] for m in members if not m.isdir())
        outside = [m.name for m in members if m.name != top and not m.name.startswith(top + "/")]
        expect(outside == [], "the tarball has more than one top folder: %r" % outside[:5])
        committed = sorted(run("git", "-C", source_dir(), "ls-tree", "-r", "--name-only", "HEAD").splitlines())
        expect(files == committed, "the tarball is not the last commit: more %r, less %r"
               % (sorted(set(files) - set(committed))[:5], sorted(set(committed) - set(files))[:5]))
        for needed in ("LICENSE", "NEWS.md", "README.md", "CMakeLists.txt"):
            expect(needed in files, "the tarball lacks %s" % needed)
        unpacked = os.path.join(scratch, "unpacked")
        tar.extractall(unpacked)
    return os.path.join(unpacked, top)


def offline():
    """The command prefix that cuts the network off, or [] where that cannot
    be done here (no user namespaces)."""
    probe = subprocess.run(["unshare", "-n", "--map-root-user", "true"] if os.geteuid() != 0
                           else ["unshare", "-n", "true"], capture_output=True)
    if probe.returncode != 0:
        print("note: unshare -n does not work here; the build runs with the network")
        return []
    return ["unshare", "-n"] + (["--map-root-user"] if os.geteuid() != 0 else [])


# What the options left off would look for: none of it may be needed.
TOOLS_OF_OTHER_OPTIONS = ["ZIRK_CLANGXX", "DESKTOP_FILE_VALIDATE", "APPSTREAMCLI", "benchmark_DIR"]


# A packager's flags, as dh or rpmbuild hands them over: their own
# optimisation and hardening, each flag once.
PACKAGER_CXXFLAGS = "-O3 -g -fstack-protector-strong -Wformat -Werror=format-security -D_FORTIFY_SOURCE=2"
PACKAGER_LDFLAGS = "-Wl,-z,relro -Wl,-z,now"


def optimisations(command):
    return [word for word in shlex.split(command) if re.fullmatch(r"-O.?", word)]


def expect_packager_flags_alone(build):
    """Every compile and the game's link got the packager's flags once, and
    nothing after them undoes their optimisation."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        import json
        entries = json.load(f)
    expect(entries, "no compile commands")
    for entry in entries:
        command = entry.get("command") or " ".join(entry["arguments"])
        words = shlex.split(command)
        expect(optimisations(command)[-1:] == ["-O3"],
               "%s is compiled with %r" % (entry["file"], optimisations(command)))
        for flag in PACKAGER_CXXFLAGS.split():
            expect(words.count(flag) == 1, "%s gets %s %d times" % (entry["file"], flag, words.count(flag)))
    links = glob.glob(os.path.join(build, "**/zirkulon.dir/link.txt"), recursive=True)
    expect(len(links) == 1, "the game's link commands: %r" % links)
    words = shlex.split(open(links[0]).read())
    for flag in PACKAGER_LDFLAGS.split():
        expect(words.count(flag) == 1, "the game's link gets %s %d times" % (flag, words.count(flag)))


def destdir_install(build, destdir, prefix):
    """cmake --install with DESTDIR, as a package build stages it; every file
    it names lands under DESTDIR and none outside."""
    already = {path: os.path.lexists(path) for path in (prefix + "/games/zirkulon", prefix + "/bin/zirkulon")}
    run("cmake", "--install", build, env=dict(os.environ, DESTDIR=destdir))
    # The manifest names each file as the installed system will see it.
    manifest = open(os.path.join(build, "install_manifest.txt")).read().splitlines()
    expect(manifest and all(path.startswith(prefix + "/") and os.path.lexists(destdir + path) for path in manifest),
           "not installed under %s: %r" % (destdir + prefix,
                                           [p for p in manifest if not os.path.lexists(destdir + p)]))
    for path, was in already.items():
        expect(os.path.lexists(path) == was, "the install touched %s outside DESTDIR" % path)
    return files_under(destdir)


def expect_command_finds_its_game(root, command_dir, game_dir, data_dir, scratch):
    """The installed command, with a stand-in for the game, starts it in the
    player's folder with links into this install's data."""
    with open(os.path.join(root, game_dir, "zirkulon"), "w") as f:
        f.write(STAND_IN_GAME)
    home = tempfile.mkdtemp(dir=scratch)
    mark = os.path.join(scratch, "mark")
    result, ran_in = run_command(os.path.join(root, command_dir, "zirkulon"), [],
                                 {"HOME": home, "DISPLAY": ":99"}, scratch, mark)
    folder = os.path.join(home, ".local/share/zirkulon")
    expect(ran_in == os.path.realpath(folder), "the command ran the game in %r: %s" % (ran_in, result.stderr))
    expect_links_into(folder, os.path.join(root, data_dir))


@case
def release_tarball_builds_offline_with_gtest_alone(args, scratch):
    """The dist target packs the last commit into zirkulon-<version>.tar.gz
    under one top folder; unpacked into a fresh folder it configures with gcc
    and the headless tests alone (no clang, no desktop tools, no benchmark
    library looked for), builds without the network and passes its tests.
    It is built as a packager builds it: the prefix /usr, the build type
    None and the packager's flags, which reach the compiler alone; a DESTDIR
    install lays out Debian's games, and the same build installed with the
    libexec layout lays out Fedora's, the command finding its game in each."""
    source = unpacked_tarball(args, scratch)
    build = os.path.join(scratch, "build")
    env = dict(os.environ, CC="gcc", CXX="g++", CXXFLAGS=PACKAGER_CXXFLAGS, LDFLAGS=PACKAGER_LDFLAGS)
    for flags in ("CPPFLAGS", "SOURCE_DATE_EPOCH"):
        env.pop(flags, None)
    cut = offline()
    run(*cut, "cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=None", "-DCMAKE_INSTALL_PREFIX=/usr",
        "-DZIRK_TESTS=ON", "-DZIRK_FUZZ=OFF", "-DZIRK_STYLE_CHECKS=OFF", "-DZIRK_E2E_TESTS=OFF",
        "-DZIRK_PACKAGING_TESTS=OFF", "-DZIRK_BENCH=OFF", env=env)
    cache = open(os.path.join(build, "CMakeCache.txt")).read()
    expect("CMAKE_CXX_COMPILER:" in cache and re.search(r"^CMAKE_CXX_COMPILER:\w+=.*g\+\+", cache, re.M),
           "the build does not use g++")
    looked_for = [name for name in TOOLS_OF_OTHER_OPTIONS if re.search(r"^%s[:=]" % name, cache, re.M)]
    expect(looked_for == [], "the headless build looked for %r" % looked_for)
    expect_packager_flags_alone(build)
    run(*cut, "cmake", "--build", build, "-j2", env=env)
    others = run("ctest", "--test-dir", build, "-N", "-LE", "headless")
    expect("Total Tests: 0" in others, "tests other than the headless ones:\n%s" % others)
    result = subprocess.run(cut + ["ctest", "--test-dir", build, "-j2", "-L", "headless", "--output-on-failure"],
                            capture_output=True, text=True, env=env)
    print(result.stdout[-2000:])
    expect(result.returncode == 0, "the headless tests failed:\n%s%s" % (result.stdout[-6000:], result.stderr))
    expect("100% tests passed" in result.stdout, "not every test passed")

    expect_both_layouts_in_place(source, build, env, scratch)


def expect_both_layouts_in_place(source, build, env, scratch):
    """The build, configured for the prefix /usr, installed with DESTDIR in
    each layout: every file in its place, and the command finds its game."""
    cache = open(os.path.join(build, "CMakeCache.txt")).read()
    # GNUInstallDirs' libdir for /usr: lib/<multiarch> on Debian, lib or lib64
    # elsewhere; the games layout puts the game under it.
    libdir = re.search(r"^CMAKE_INSTALL_LIBDIR:\w+=(.+)$", cache, re.M).group(1)
    expect(re.fullmatch(r"lib(64)?|lib/[\w-]+", libdir), "libdir %r" % libdir)
    layouts = [
        # (layout, command folder, game folder, data folder)
        ("games", "games", libdir + "/games/zirkulon", "share/games/zirkulon"),
        ("libexec", "bin", "libexec/zirkulon", "share/zirkulon"),
    ]
    for layout, command_dir, game_dir, data_dir in layouts:
        run("cmake", "-S", source, "-B", build, "-DZIRK_INSTALL_LAYOUT=" + layout, env=env)
        destdir = os.path.join(scratch, "destdir-" + layout)
        placed = destdir_install(build, destdir, "/usr")
        wanted = ["usr/" + path for path in installed_files(command_dir, game_dir, data_dir)]
        expect(placed == wanted, "the %s layout installs:\n  %s" % (layout, "\n  ".join(placed)))
        expect_command_finds_its_game(os.path.join(destdir, "usr"), command_dir, game_dir, data_dir, scratch)


@case
def dist_refuses_tracked_build_leftovers(args, scratch):
    """A compiled .pyc that was committed by mistake would ship in the
    tarball: the dist step refuses the commit and names the file."""
    clone = os.path.join(scratch, "clone")
    run("git", "clone", "-q", source_dir(), clone)
    leftover = "tools/__pycache__/sweep.cpython-311.pyc"
    os.makedirs(os.path.join(clone, os.path.dirname(leftover)), exist_ok=True)
    open(os.path.join(clone, leftover), "wb").write(b"\xa7\r\r\n")
    run("git", "-C", clone, "add", "--force", leftover)
    run("git", "-C", clone, "-c", "user.name=t", "-c", "user.email=t@t", "commit", "-q", "-m", "leftover")
    result = subprocess.run(["cmake", "-DGIT=git", "-DSOURCE=" + clone, "-DNAME=zirkulon-test", "-DOUT=" + scratch,
                             "-P", os.path.join(clone, "packaging/dist.cmake")], capture_output=True, text=True)
    expect(result.returncode != 0, "dist packed a commit with %s" % leftover)
    expect(leftover in result.stderr, "dist did not name the leftover:\n%s" % result.stderr)
    expect(not os.path.exists(os.path.join(scratch, "zirkulon-test.tar.gz")), "dist left a tarball behind")


@case
def a_nocheck_build_has_no_tests(args, scratch):
    """BUILD_TESTING=OFF, what a packager's nocheck build passes, leaves every
    test out, although the headless tests are on by default."""
    build = os.path.join(scratch, "build")
    run("cmake", "-S", source_dir(), "-B", build, "-DBUILD_TESTING=OFF")
    cache = open(os.path.join(build, "CMakeCache.txt")).read()
    expect("GTest_DIR:" not in cache, "a nocheck build looked for GoogleTest")
    expect(not os.path.exists(os.path.join(build, "tests")), "a nocheck build configured the tests")


# -- what packagers build with: their flags, their layouts, Flatpak -----------

@case
def packager_flags_reach_the_compiler_alone(args, scratch):
    """With a packager's CXXFLAGS and LDFLAGS and the build type None or none
    at all, the compiler and the linker get those flags once each and no
    optimisation of the build's own after them; with no flags, the build is
    a hardened release build with debugging symbols. Configures only."""
    cases = [
        # (build type, packager's flags?, last optimisation, the build's own hardening?)
        ("None", True, "-O3", False),
        ("", True, "-O3", False),
        ("", False, "-O2", True),
        ("RelWithDebInfo", False, "-O2", True),
    ]
    for i, (build_type, packager, optimisation, own_hardening) in enumerate(cases):
        build = os.path.join(scratch, "build%d" % i)
        env = {k: v for k, v in os.environ.items() if k not in ("CXXFLAGS", "LDFLAGS", "CPPFLAGS")}
        if packager:
            env.update(CXXFLAGS=PACKAGER_CXXFLAGS, LDFLAGS=PACKAGER_LDFLAGS)
        run("cmake", "-S", source_dir(), "-B", build, "-DCMAKE_BUILD_TYPE=" + build_type, "-DBUILD_TESTING=OFF",
            env=env)
        what = "build type %r, %s" % (build_type, "the packager's flags" if packager else "no flags")
        if packager:
            expect_packager_flags_alone(build)
            continue
        with open(os.path.join(build, "compile_commands.json")) as f:
            import json
            entries = json.load(f)
        for entry in entries:
            command = entry.get("command") or " ".join(entry["arguments"])
            expect(optimisations(command)[-1:] == [optimisation],
                   "%s: %s is compiled with %r" % (what, entry["file"], optimisations(command)))
            expect(("-fstack-protector-strong" in shlex.split(command)) == own_hardening,
                   "%s: %s hardened is not %s" % (what, entry["file"], own_hardening))


# Flathub's limit for the one line under the name in a software centre.
SUMMARY_LIMIT = 35


@case
def metainfo_is_what_flathub_asks_for(args, scratch):
    """The metainfo's summary fits Flathub's limit, its launchable is the
    desktop entry named after the app id, whose icon is the app id too, and
    its screenshots are the README's pictures at their own sizes, under the
    homepage, each with a caption; it names a contact for updates."""
    import xml.etree.ElementTree as ElementTree
    version, date, homepage = release()
    root = ElementTree.parse(os.path.join(args.build, "packaging", APP_ID + ".metainfo.xml")).getroot()
    summary = root.findtext("summary")
    expect(len(summary) <= SUMMARY_LIMIT, "the summary has %d characters: %r" % (len(summary), summary))
    expect(root.findtext("launchable") == APP_ID + ".desktop", "launchable %r" % root.findtext("launchable"))
    expect(root.find("icon") is None, "the metainfo names its own icon")
    desktop = open(os.path.join(source_dir(), "packaging", APP_ID + ".desktop")).read()
    expect("\nIcon=%s\n" % APP_ID in desktop, "the desktop entry's icon is not %s" % APP_ID)
    expect(re.fullmatch(r"[^@\s]+@[^@\s]+\.\w+", root.findtext("update_contact") or ""),
           "update_contact %r" % root.findtext("update_contact"))
    readme = open(os.path.join(source_dir(), "README.md")).read()
    shots = root.findall("screenshots/screenshot")
    expect(len(shots) == len(re.findall(r"!\[[^]]*\]\(docs/[\w.]+\.png\)", readme)) and shots,
           "%d screenshots for the README's pictures" % len(shots))
    for shot in shots:
        image = shot.find("image")
        url = image.text
        expect(url.startswith(homepage + "docs/"), "a screenshot outside the homepage: %s" % url)
        picture = url[len(homepage):]
        expect("](%s)" % picture in readme, "the README does not show %s" % picture)
        width, height, _ = png_size_and_type(os.path.join(source_dir(), picture))
        expect((image.get("width"), image.get("height")) == (str(width), str(height)),
               "%s is %dx%d, the metainfo says %sx%s" % (picture, width, height, image.get("width"), image.get("height")))
        expect(shot.findtext("caption"), "%s has no caption" % picture)


def flatpak_manifest():
    import yaml
    with open(os.path.join(source_dir(), "packaging", APP_ID + ".yml")) as f:
        return yaml.safe_load(f)


@case
def flatpak_manifest_builds_the_game_as_packaged(args, scratch):
    """flatpak-builder reads the manifest; it names the app after the
    metainfo, runs the installed command, shares the display, the sound and
    nothing else, builds Allegro 4.4 from its release, and the game from this
    tree with the packager's flags and the libexec layout."""
    # It keeps a state folder in its working directory, even for this.
    shown = run("flatpak-builder", "--show-manifest", os.path.join(source_dir(), "packaging", APP_ID + ".yml"),
                cwd=scratch)
    import json
    read = json.loads(shown)
    manifest = flatpak_manifest()
    expect(read.get("id") == APP_ID and read.get("finish-args") == manifest["finish-args"]
           and [m["name"] for m in read.get("modules", [])] == [m["name"] for m in manifest["modules"]],
           "flatpak-builder reads the manifest as %r" % read)
    expect(manifest["app-id"] == APP_ID, "app-id %r" % manifest["app-id"])
    metainfo = open(os.path.join(args.build, "packaging", APP_ID + ".metainfo.xml")).read()
    expect("<id>%s</id>" % manifest["app-id"] in metainfo, "the metainfo names another id")
    expect(manifest["command"] == "zirkulon", "command %r" % manifest["command"])
    expect(manifest["runtime"] == "org.freedesktop.Platform" and manifest["sdk"] == "org.freedesktop.Sdk",
           "runtime %r, sdk %r" % (manifest["runtime"], manifest["sdk"]))
    expect(sorted(manifest["finish-args"]) == ["--share=ipc", "--socket=pulseaudio", "--socket=x11"],
           "finish-args %r" % manifest["finish-args"])
    modules = {module["name"]: module for module in manifest["modules"]}
    expect(list(modules) == ["allegro4", "zirkulon"], "modules %r" % list(modules))
    allegro = modules["allegro4"]["sources"]
    expect(len(allegro) == 1 and allegro[0]["type"] == "git" and allegro[0].get("tag") == "4.4.3.1",
           "Allegro's source %r" % allegro)
    game = modules["zirkulon"]
    expect(game["sources"] == [{"type": "dir", "path": ".."}], "the game's source %r" % game["sources"])
    expect(os.path.exists(os.path.join(source_dir(), "packaging", game["sources"][0]["path"], "CMakeLists.txt")),
           "the game's source is not the top of the tree")
    for option in ("-DCMAKE_BUILD_TYPE=None", "-DZIRK_INSTALL_LAYOUT=libexec", "-DBUILD_TESTING=OFF"):
        expect(option in game["config-opts"], "the game is configured without %s: %r" % (option, game["config-opts"]))
    expect("-DWANT_TOOLS=ON" in modules["allegro4"]["config-opts"], "Allegro is built without its dat tool")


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
    expect(list(from_manual) == ["Intro", "Title", "Options", "Game", "Name entry", "Score table", "Every screen"],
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
    # ccache's CCACHE_BASEDIR hands the compiler source paths relative to the
    # build folder, which the source folder's -ffile-prefix-map no longer
    # matches: the debug paths, and so the build ID, would follow the folder.
    env = {k: v for k, v in os.environ.items()
           if k not in ("SOURCE_DATE_EPOCH", "CXXFLAGS", "LDFLAGS", "CPPFLAGS", "CCACHE_BASEDIR")}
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
