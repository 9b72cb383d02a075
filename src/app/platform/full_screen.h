// Full screen without a change of video mode: the window is made as large as
// the desktop, black, with the picture's own X window centred in it, and the
// window manager, where there is one, is asked to show it as full screen
// (_NET_WM_STATE_FULLSCREEN). Without a window manager the window covers the
// desktop on its own. Without an X11 window these do nothing.
#pragma once

// Call once the graphics mode for the picture's size is set.
void cover_desktop(int desktop_width, int desktop_height);
// Before the graphics mode for the window's size is set again: asks the
// window manager to end full screen and puts the window back where it was.
void uncover_desktop();
// After that mode is set: the picture at the window's corner again.
void restore_window_place();

// Setting the graphics mode again maps the window anew, and the focus falls
// back to the desktop: a window that had it takes it back once shown.
bool window_has_focus();
void take_focus_back();
