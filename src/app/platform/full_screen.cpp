#include "app/platform/full_screen.h"

#include <allegro.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <xalleg.h>

namespace {

// _NET_WM_STATE's actions and the source that says "a normal program".
constexpr long STATE_REMOVE = 0;
constexpr long STATE_ADD = 1;
constexpr long SOURCE_APPLICATION = 1;

bool x11_window_open() {
  return system_driver && system_driver->id == SYSTEM_XWINDOWS && _xwin.display &&
         _xwin.wm_window != None && _xwin.window != None;
}

// Where the window stood before full screen, on the root window.
bool g_place_kept = false;
int g_kept_x = 0, g_kept_y = 0;

void ask_window_manager(long action) {
  Display* d = _xwin.display;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = _xwin.wm_window;
  event.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = action;
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
  event.xclient.data.l[2] = 0;
  event.xclient.data.l[3] = SOURCE_APPLICATION;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
}

// A window manager that follows the desktop conventions names a window of
// its own on the root window.
bool window_manager_present(Display* d) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &left, &data) == Success &&
                     type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
}

void keep_place() {
  Window child = None;
  if (XTranslateCoordinates(_xwin.display, _xwin.wm_window, DefaultRootWindow(_xwin.display), 0, 0,
                            &g_kept_x, &g_kept_y, &child))
    g_place_kept = true;
}

}  // namespace

void cover_desktop(int desktop_width, int desktop_height) {
  if (!x11_window_open()) return;
  XLOCK();
  Display* d = _xwin.display;
  if (!g_place_kept) keep_place();
  // The library's hints fix the window at the picture's size.
  XSizeHints* hints = XAllocSizeHints();
  if (hints) {
    hints->flags = 0;
    XSetWMNormalHints(d, _xwin.wm_window, hints);
    XFree(hints);
  }
  XSetWindowBackground(d, _xwin.wm_window, BlackPixel(d, _xwin.screen));
  XMoveWindow(d, _xwin.window, (desktop_width - _xwin.window_width) / 2,
              (desktop_height - _xwin.window_height) / 2);
  // A window manager keeps the window's size from before and gives it back
  // at the end; without one, the window covers the desktop itself.
  if (window_manager_present(d)) {
    ask_window_manager(STATE_ADD);
  } else {
    XMoveResizeWindow(d, _xwin.wm_window, 0, 0, static_cast<unsigned>(desktop_width),
                      static_cast<unsigned>(desktop_height));
    XRaiseWindow(d, _xwin.wm_window);
  }
  XClearWindow(d, _xwin.wm_window);
  XFlush(d);
  XUNLOCK();
}

void uncover_desktop() {
  if (!x11_window_open()) return;
  XLOCK();
  if (window_manager_present(_xwin.display))
    ask_window_manager(STATE_REMOVE);
  else if (g_place_kept)
    XMoveWindow(_xwin.display, _xwin.wm_window, g_kept_x, g_kept_y);
  g_place_kept = false;
  XFlush(_xwin.display);
  XUNLOCK();
}

void restore_window_place() {
  if (!x11_window_open()) return;
  XLOCK();
  XMoveWindow(_xwin.display, _xwin.window, 0, 0);
  XFlush(_xwin.display);
  XUNLOCK();
}

bool window_has_focus() {
  if (!x11_window_open()) return false;
  XLOCK();
  Window focus = None;
  int revert = 0;
  XGetInputFocus(_xwin.display, &focus, &revert);
  XUNLOCK();
  return focus != None && (focus == _xwin.wm_window || focus == _xwin.window);
}

void take_focus_back() {
  if (!x11_window_open()) return;
  XLOCK();
  XSync(_xwin.display, False);
  XWindowAttributes attributes;
  // Only a window on view may take the focus; any other asks for an X error.
  if (XGetWindowAttributes(_xwin.display, _xwin.wm_window, &attributes) &&
      attributes.map_state == IsViewable)
    XSetInputFocus(_xwin.display, _xwin.wm_window, RevertToParent, CurrentTime);
  XFlush(_xwin.display);
  XUNLOCK();
}
