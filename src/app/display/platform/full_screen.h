// Full screen without a change of video mode: the window is made as large as
// the desktop, black, with the picture's own X window centred in it, and the
// window manager, where there is one, is asked to show it as full screen
// (_NET_WM_STATE_FULLSCREEN). Without a window manager the window covers the
// desktop on its own. Without an X11 window these do nothing.
#pragma once

#include "app/display/window_place.h"

// Call once the graphics mode for the picture's size is set.
void cover_desktop(int desktop_width, int desktop_height);
// Before the graphics mode for the window's size is set again: asks the
// window manager to end full screen.
void uncover_desktop();
// After that mode is set: the picture at the window's corner again.
void restore_window_place();

// A window manager shows the window made anew in its own time, and places it
// then: this waits for that, half a second at most.
void wait_until_shown();
// Where the window stands on the desktop, its frame left out; false without
// an X11 window.
bool read_window_place(WindowRect* place);
// Setting the graphics mode again maps the window anew, and a window manager
// places it as a new one: this puts it back at `x`, `y` of the desktop.
void move_window(int x, int y);

// The keyboard and the pointer across a window made anew, which a window
// manager or the pointer's place would otherwise give to the desktop: whether
// the window has the keyboard, and where the pointer is on the picture.
struct InputHold {
  bool focus_set = false;   // given to the window, not by the pointer's place
  bool keyboard = false;    // either way
  bool grabbed = false;     // kept from the desktop while the window is away
  bool pointer_in = false;  // over the window, the picture or the black
  int pointer_x = 0, pointer_y = 0;
  int picture_width = 0, picture_height = 0;
};
InputHold hold_input();
// Once the new window is shown: the keyboard back where the window had it,
// and a pointer that was over the window at `pointer_x`, `pointer_y` of the
// picture, so that keys reach the game at once without a move of the mouse.
void give_input_back(const InputHold& hold, int pointer_x, int pointer_y);
