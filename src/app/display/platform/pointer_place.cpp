/*
 * Asks the X server where the pointer is relative to the picture's window and tests that against
 * the window's size.
 */
#include "app/display/platform/pointer_place.h"

#include <allegro.h>

#include <xalleg.h>

bool pointer_over_picture() {
  if (!system_driver || system_driver->id != SYSTEM_XWINDOWS || !_xwin.display ||
      _xwin.window == None)
    return true;
  XLOCK();
  Window root = None, child = None;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned buttons = 0;
  // False when the pointer is on another screen of the display.
  const bool same_screen = XQueryPointer(_xwin.display, _xwin.window, &root, &child, &root_x,
                                         &root_y, &x, &y, &buttons) != 0;
  // On another screen Xlib gives x and y as 0, which would pass the range test alone.
  const bool inside =
      same_screen && x >= 0 && y >= 0 && x < _xwin.window_width && y < _xwin.window_height;
  XUNLOCK();
  return inside;
}
