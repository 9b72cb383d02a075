#include "app/x11_window.h"

#include <allegro.h>

#ifdef ALLEGRO_WITH_XWINDOWS
#include <xalleg.h>

namespace {

bool x11_window_open() { return system_driver && system_driver->id == SYSTEM_XWINDOWS && _xwin.display; }

// Runs under the library's X lock, in place of its own handler, which would
// first wait for the server to answer a sync request even with no event in
// sight.
void handle_events_when_there_are_some() {
  if (_xwin.display && XEventsQueued(_xwin.display, QueuedAfterFlush) > 0) _xwin_private_handle_input();
}

}  // namespace

void flush_display() {
  if (!x11_window_open()) return;
  XLOCK();
  XFlush(_xwin.display);
  XUNLOCK();
}

void look_for_window_events_cheaply() {
  if (!x11_window_open()) return;
  XLOCK();
  // A handler already there (the DGA driver's) is left alone.
  if (!_xwin_input_handler) _xwin_input_handler = handle_events_when_there_are_some;
  XUNLOCK();
}

#else

void flush_display() {}
void look_for_window_events_cheaply() {}

#endif
