#include "app/display/platform/full_screen.h"

#include <allegro.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <xalleg.h>

#include <ctime>

namespace {

// _NET_WM_STATE's actions and the source that says "a normal program".
constexpr long STATE_REMOVE = 0;
constexpr long STATE_ADD = 1;
constexpr long SOURCE_APPLICATION = 1;

// How long a window manager may take to show the window made anew, and how
// often to look meanwhile.
constexpr int SHOWN_WAIT_MS = 500;
constexpr int SHOWN_LOOK_MS = 5;

bool x11_window_open() {
  return system_driver && system_driver->id == SYSTEM_XWINDOWS && _xwin.display &&
         _xwin.wm_window != None && _xwin.window != None;
}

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

}  // namespace

void cover_desktop(int desktop_width, int desktop_height) {
  if (!x11_window_open()) return;
  XLOCK();
  Display* d = _xwin.display;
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
  if (window_manager_present(_xwin.display)) ask_window_manager(STATE_REMOVE);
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

void wait_until_shown() {
  if (!x11_window_open()) return;
  for (int waited = 0; waited < SHOWN_WAIT_MS; waited += SHOWN_LOOK_MS) {
    XLOCK();
    XSync(_xwin.display, False);
    XWindowAttributes attributes;
    const bool shown = XGetWindowAttributes(_xwin.display, _xwin.wm_window, &attributes) &&
                       attributes.map_state == IsViewable;
    XUNLOCK();
    if (shown) return;
    const timespec look{0, SHOWN_LOOK_MS * 1'000'000L};
    nanosleep(&look, nullptr);
  }
}

bool read_window_place(WindowRect* place) {
  if (!x11_window_open()) return false;
  XLOCK();
  Display* d = _xwin.display;
  Window child = None;
  XWindowAttributes attributes;
  const bool read = XTranslateCoordinates(d, _xwin.wm_window, DefaultRootWindow(d), 0, 0, &place->x,
                                          &place->y, &child) &&
                    XGetWindowAttributes(d, _xwin.wm_window, &attributes);
  if (read) {
    place->width = attributes.width;
    place->height = attributes.height;
  }
  XUNLOCK();
  return read;
}

void move_window(int x, int y) {
  if (!x11_window_open()) return;
  XLOCK();
  Display* d = _xwin.display;
  // Static gravity: the place asked for is the window's own, not its
  // frame's, so a window manager's border does not shift it.
  XSizeHints* hints = XAllocSizeHints();
  long supplied = 0;
  if (hints && XGetWMNormalHints(d, _xwin.wm_window, hints, &supplied)) {
    hints->flags |= PWinGravity | USPosition;
    hints->win_gravity = StaticGravity;
    hints->x = x;
    hints->y = y;
    XSetWMNormalHints(d, _xwin.wm_window, hints);
  }
  if (hints) XFree(hints);
  XMoveWindow(d, _xwin.wm_window, x, y);
  XFlush(d);
  XUNLOCK();
}

InputHold hold_input() {
  InputHold hold;
  if (!x11_window_open()) return hold;
  XLOCK();
  Display* d = _xwin.display;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  hold.focus_set = focus != None && (focus == _xwin.wm_window || focus == _xwin.window);
  Window root = None, child = None;
  int root_x = 0, root_y = 0;
  unsigned int buttons = 0;
  // The pointer relative to the picture; off the picture when on its black.
  const bool same_screen = XQueryPointer(d, _xwin.window, &root, &child, &root_x, &root_y,
                                         &hold.pointer_x, &hold.pointer_y, &buttons);
  XWindowAttributes outer;
  int outer_x = 0, outer_y = 0;
  if (same_screen && XGetWindowAttributes(d, _xwin.wm_window, &outer) &&
      XTranslateCoordinates(d, _xwin.wm_window, root, 0, 0, &outer_x, &outer_y, &child)) {
    hold.pointer_in = root_x >= outer_x && root_x < outer_x + outer.width && root_y >= outer_y &&
                      root_y < outer_y + outer.height;
  }
  hold.picture_width = _xwin.window_width;
  hold.picture_height = _xwin.window_height;
  // Without a window manager the keyboard follows the pointer, which the
  // window shrinking or growing under it leaves for a moment: the keys
  // pressed meanwhile would be lost. The window keeps them while it has them.
  if (focus == PointerRoot && hold.pointer_in) {
    XSetInputFocus(d, _xwin.wm_window, RevertToPointerRoot, CurrentTime);
    hold.focus_set = true;
  }
  hold.keyboard = hold.focus_set;
  // The window is unmapped for a moment while it is made anew, and a key
  // pressed then would go to the desktop: the keyboard is held meanwhile.
  if (hold.keyboard)
    hold.grabbed = XGrabKeyboard(d, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync,
                                 CurrentTime) == GrabSuccess;
  XUNLOCK();
  return hold;
}

void give_input_back(const InputHold& hold, int pointer_x, int pointer_y) {
  if (!x11_window_open()) return;
  XLOCK();
  Display* d = _xwin.display;
  XSync(d, False);
  XWindowAttributes attributes;
  // Only a window on view may take the focus; any other asks for an X error.
  const bool shown =
      XGetWindowAttributes(d, _xwin.wm_window, &attributes) && attributes.map_state == IsViewable;
  if (hold.focus_set && shown) XSetInputFocus(d, _xwin.wm_window, RevertToPointerRoot, CurrentTime);
  if (hold.grabbed) XUngrabKeyboard(d, CurrentTime);
  // Unlike the library's own move, which only moves a pointer already over
  // the picture.
  if (hold.pointer_in && shown)
    XWarpPointer(d, None, _xwin.window, 0, 0, 0, 0, pointer_x, pointer_y);
  XFlush(d);
  XUNLOCK();
}
