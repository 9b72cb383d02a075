"""The game as it is installed and packaged: the install's files, the
`zirkulon` command with its per-player folder, and the Debian package.

Usage: packaging_cases.py CASE --build DIR --shots DIR --read-pixels PROGRAM
"""

import argparse
import glob
import gzip
import os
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

DATA_FILES = ["gfx.dat", "peng.wav", "up.wav", "paper.wav", "orc.wav", "allegro.tga"]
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
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}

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
