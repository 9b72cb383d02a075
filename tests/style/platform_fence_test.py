#!/usr/bin/env python3
"""The platform fence must not be fooled by spelling: each case plants one
file in a scratch tree, with a compile command as the build writes it, and
runs the fence over it."""

import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

FENCE = pathlib.Path(__file__).with_name("platform_fence.py")

# (name, files of the scratch tree, what the fence must say or None)
CASES = [
    ("a direct X11 include",
     {"src/front/a.cpp": "#include <X11/Xlib.h>\n"}, "src/front/a.cpp: includes"),
    ("an include through one of our headers",
     {"src/app/leak.h": "#include <linux/futex.h>\n",
      "src/front/a.cpp": '#include "app/leak.h"\n'}, "src/app/leak.h: includes"),
    ("an include spelled through a macro",
     {"src/front/a.cpp": "#define FENCED <sys/prctl.h>\n#include FENCED\n"},
     "src/front/a.cpp: includes"),
    ("a driver id compared with !=",
     {"src/front/a.cpp": "struct D { int id; };\nextern D* gfx_driver;\n"
                         "bool f(int x) { return gfx_driver->id != x; }\n"},
     "gfx_driver->id != x"),
    ("a driver id compared from the right",
     {"src/front/a.cpp": "struct D { int id; };\nextern D system_driver;\n"
                         "bool f(int x) { return x == system_driver.id; }\n"},
     "x == system_driver.id"),
    ("a member of ours that is called id",
     {"src/front/a.cpp": "struct P { int id; };\n"
                         "bool f(const P& p, int id) { return p.id == id; }\n"}, None),
    ("signals taken outside it",
     {"src/front/a.cpp": "#include <csignal>\n"}, "src/front/a.cpp: includes"),
    ("a signal handler installed outside it",
     {"src/front/a.cpp": "struct sigaction;\nvoid f(struct sigaction*) {}\n"}, "sigaction"),
    ("the X connection's error handler set outside it",
     {"src/front/a.cpp": "void XSetIOErrorHandler(void*);\nvoid f() { XSetIOErrorHandler(nullptr); }\n"},
     "XSetIOErrorHandler"),
    ("the C library's own linux/ headers",
     {"src/front/a.cpp": "#include <fcntl.h>\n#include <sys/stat.h>\n"}, None),
    ("the platform of a concern itself",
     {"src/app/loop/platform/w.cpp": "#include <X11/Xlib.h>\n"
                                     "bool f(const int* id) { return *id != 0; }\n"}, None),
    ("a platform folder that is no concern's",
     {"src/app/platform/w.cpp": "#include <X11/Xlib.h>\n"}, "src/app/platform/w.cpp: includes"),
    ("a room's own platform folder",
     {"src/front/platform/w.cpp": "#include <X11/Xlib.h>\n"}, "src/front/platform/w.cpp: includes"),
]


def run_fence(files):
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        build = root / "build"
        build.mkdir()
        commands = [{"directory": str(build), "file": str(root / name),
                     "command": "c++ -std=c++17 -I%s/src -o x.o -c %s" % (root, root / name)}
                    for name in files if name.endswith(".cpp")]
        (build / "compile_commands.json").write_text(json.dumps(commands))
        result = subprocess.run([sys.executable, str(FENCE), str(root), str(build)],
                                capture_output=True, text=True, check=False)
        return result.returncode, result.stdout


class PlatformFence(unittest.TestCase):
    def test_cases(self):
        for name, files, said in CASES:
            with self.subTest(name):
                status, output = run_fence(files)
                if said is None:
                    self.assertEqual((status, output), (0, ""))
                else:
                    self.assertEqual(status, 1, output)
                    self.assertIn(said, output)


if __name__ == "__main__":
    unittest.main()
