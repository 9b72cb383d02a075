/*
 * Pushes Xlib's queued requests out under the library's display lock, when X11 is in use.
 */
#include "app/display_flush.h"

#include <allegro.h>

#ifdef ALLEGRO_WITH_XWINDOWS
#include <xalleg.h>
#endif

void flush_display() {
#ifdef ALLEGRO_WITH_XWINDOWS
  if (!system_driver || system_driver->id != SYSTEM_XWINDOWS || !_xwin.display) return;
  XLOCK();
  XFlush(_xwin.display);
  XUNLOCK();
#endif
}
