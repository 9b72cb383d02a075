#include "app/display/platform/window.h"

#include <allegro.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>
#include <xalleg.h>

#include <cstring>
#include <vector>

#include "app/display/platform/window_icon.h"
#include "app/loop/platform/tick_wait.h"

// The picture the X11 driver gives each window it makes (the library's own
// unless replaced before it starts).
extern "C" void* allegro_icon;

namespace {

// The class names the desktop entry (StartupWMClass); the name is the
// window's instance.
const char* const WINDOW_CLASS = "zirkulon";
const char* const WINDOW_INSTANCE = "Zirkulon";

constexpr std::size_t HOST_NAME_BYTES = 256;

bool x11_window_open() {
  return system_driver && system_driver->id == SYSTEM_XWINDOWS && _xwin.display;
}

// The window the window manager sees: the frame the library wraps the
// drawing window in, when it made one.
Window managed_window() { return _xwin.wm_window != None ? _xwin.wm_window : _xwin.window; }

// Runs under the library's X lock, in place of its own handler, which would
// first wait for the server to answer a sync request even with no event in
// sight.
void handle_events_when_there_are_some() {
  if (_xwin.display && XEventsQueued(_xwin.display, QueuedAfterFlush) > 0) {
    _xwin_private_handle_input();
    // The key buffer and the pointer are up to date only now, after the key
    // hook woke the loop: a look taken in between must be taken again.
    wake_waiters();
  }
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

void prepare_window_identity() {
  allegro_icon = const_cast<char**>(WINDOW_ICON_XPM);
  xwin_set_window_name(WINDOW_INSTANCE, WINDOW_CLASS);
}

void set_window_icons() {
  if (!x11_window_open()) return;
  // Xlib takes 32-bit properties as longs, whatever their width.
  const std::vector<unsigned long> cardinals(WINDOW_ICON_CARDINALS,
                                             WINDOW_ICON_CARDINALS + WINDOW_ICON_CARDINAL_COUNT);
  XLOCK();
  const Window window = managed_window();
  const Atom icon = XInternAtom(_xwin.display, "_NET_WM_ICON", False);
  XChangeProperty(_xwin.display, window, icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(cardinals.data()),
                  static_cast<int>(cardinals.size()));
  XFlush(_xwin.display);
  XUNLOCK();
}

void name_window(const char* title) {
  set_window_title(title);
  if (!x11_window_open()) return;
  XLOCK();
  Display* display = _xwin.display;
  const Window window = managed_window();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title),
                  static_cast<int>(std::strlen(title)));
  // Xlib takes 32-bit properties as longs, whatever their width.
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[HOST_NAME_BYTES] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    char* names[] = {host};
    XTextProperty machine;
    if (XStringListToTextProperty(names, 1, &machine) != 0) {
      XSetWMClientMachine(display, window, &machine);
      XFree(machine.value);
    }
  }
  XFlush(display);
  XUNLOCK();
}
