// Tells the game when its window loses the keyboard's focus. The X11 window
// driver keeps a windowed game running in the background and reports each
// focus change through the library's display switch callbacks, on its own
// thread.
#pragma once

#include <cstdint>

// Installs the callbacks; call once the graphics mode is set.
void install_focus_watch();
// The same again after the graphics mode was set anew, once only.
void reinstall_focus_watch();
// How often the window has lost the focus so far. Only changes matter: one
// loss may count more than once.
std::uint32_t focus_losses();
// The game is about to move the focus away itself and take it back (a new
// window size): losses until the focus is back are not the player's and do
// not count.
void expect_focus_back();
// The two callbacks, for tests.
void on_focus_lost();
void on_focus_back();
