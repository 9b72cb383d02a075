// The window shows the game's 400 × 400 picture enlarged by a whole factor,
// so that it keeps about the share of the screen it has on a 1080-line
// display. Everything is drawn at the game's own size; only the copy to the
// window enlarges it, and only the mouse is read in window pixels.
#pragma once

// Desktop lines per step of the factor.
constexpr int SCALE_STEP_LINES = 1080;

// The factor for a desktop of this size: its height / 1080, rounded down, at
// least 1, and never a window wider than the desktop. An unknown size (0 or
// less) gives 1.
int scale_for_desktop(int desktop_width, int desktop_height);

// The largest factor whose picture the desktop holds whole, at least 1: the
// full screen's, and the largest the window may be made.
int largest_scale_for_desktop(int desktop_width, int desktop_height);

// One step larger (+1) or smaller (-1), within 1 and `largest`.
int stepped_scale(int scale, int step, int largest);

// The factor the window was opened with; 1 until then and without one.
int display_scale();
void set_display_scale(int factor);

// A window coordinate (the mouse's) in the game's own pixels. In full screen
// the picture has an X window of its own, centred on a black one, and the
// mouse is read relative to it: only the scale is left to undo.
inline int game_coordinate(int window_coordinate) { return window_coordinate / display_scale(); }
