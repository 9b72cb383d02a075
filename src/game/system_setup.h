// The start of the library and its services, in their order: the window,
// the timer, the picture the screens draw into, the splash, the keyboard,
// the pad, the mouse and the sound. Any failure is fatal_error's.
#pragma once

void system_setup(int width, int height, int rate, bool fullscreen);
