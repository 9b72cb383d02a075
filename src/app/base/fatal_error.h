// The one way a start that cannot go on ends.
#pragma once

// Writes "zirkulon: <text>" on stderr, shows the text in a message box where
// the desktop can show one, and ends the process with status 1. Nothing goes
// to stdout.
[[noreturn]] void fatal_error(const char* text);
