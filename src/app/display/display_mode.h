// The display the player chose: the window at a whole scale, or full screen,
// and the changes between them while the game runs. Every change keeps the
// desktop's video mode; only the window's size changes (full_screen.h).
#pragma once

#include <allegro.h>

struct DisplayChoice {
  // The window's factor, kept while full screen shows another.
  int window_scale;
  bool full_screen;
};

// Before system_setup: what it opens. A scale of 0 lets the desktop's height
// decide (scale_for_desktop); a larger one than the desktop holds is cut.
void want_display(DisplayChoice choice);
// Opens the wanted display at the game's size `width` × `height` (picture
// pixels); false when not even the plain window can be had.
bool open_wanted_display(int width, int height);
DisplayChoice display_choice();

// While the game runs: full screen on or off, the window a step larger (+1)
// or smaller (-1). True when the display changed; the picture on the screen
// is sent again at once.
bool toggle_full_screen();
// How many times the display was made anew while the game ran: a pointer that
// seems to move right after one moved with the window, not by the player.
unsigned display_changes();
bool step_window_scale(int step);
// The window's factor from now on, within what the desktop holds: at once in
// a window; in full screen, for the window it goes back to. True when taken.
bool choose_window_scale(int scale);
// The largest factor the desktop holds (full screen's), and the one it
// gives the window when the player has chosen none.
int largest_window_scale();
int desktop_window_scale();
