// Takes the keyboard's focus away from every other window, as another
// program coming to the front does: maps a small window of its own and gives
// it the focus, prints the window's id once it has it, and keeps the window
// until its standard input closes.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "take_focus: no display\n");
    return 1;
  }
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 20, 20, 0, 0, 0);
  XStoreName(display, window, "take_focus");
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  // Only a window on screen can take the focus.
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != Expose);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  std::printf("%lu\n", window);
  std::fflush(stdout);
  char buffer[64];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  XCloseDisplay(display);
  return 0;
}
