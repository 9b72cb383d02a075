// Reads pixels of a window for the e2e tests, cheaply enough to poll many
// times a second: one process per session instead of a screenshot per look.
// Usage: read_pixels DRAWABLE-ID (a window, or a pixmap of the screen's depth
// such as a window's icon), then one request per line on stdin,
// "X Y W H", answered by one line of W*H colours "rrggbb", row by row, or by
// "error" when the window cannot be read (gone, or the box lies outside it).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

bool g_x_failed = false;

int note_x_error(Display*, XErrorEvent*) {
  g_x_failed = true;
  return 0;
}

struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// One TrueColor channel scaled to eight bits, whatever the visual's masks.
unsigned channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long field = mask >> shift;
  return static_cast<unsigned>(((pixel >> shift) & field) * 255 / field);
}

bool answer(Display* display, Drawable window, int x, int y, int w, int h) {
  g_x_failed = false;
  ImagePtr image(XGetImage(display, window, x, y, static_cast<unsigned>(w),
                           static_cast<unsigned>(h), AllPlanes, ZPixmap));
  XSync(display, False);
  if (!image || g_x_failed) return false;
  // An image of a pixmap has no visual to take its channels from: a pixmap
  // of the screen's depth holds the screen's own pixels.
  if (image->red_mask == 0 && image->depth == DefaultDepth(display, DefaultScreen(display))) {
    const Visual* visual = DefaultVisual(display, DefaultScreen(display));
    image->red_mask = visual->red_mask;
    image->green_mask = visual->green_mask;
    image->blue_mask = visual->blue_mask;
  }
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const unsigned long p = XGetPixel(image.get(), col, row);
      std::printf("%s%02x%02x%02x", row || col ? " " : "", channel(p, image->red_mask),
                  channel(p, image->green_mask), channel(p, image->blue_mask));
    }
  std::printf("\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_pixels DRAWABLE-ID\n");
    return 2;
  }
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "read_pixels: no display\n");
    return 1;
  }
  XSetErrorHandler(note_x_error);
  const Drawable window = static_cast<Drawable>(std::strtoul(argv[1], nullptr, 0));
  int x, y, w, h;
  while (std::scanf("%d %d %d %d", &x, &y, &w, &h) == 4) {
    if (w <= 0 || h <= 0 || !answer(display.get(), window, x, y, w, h)) std::printf("error\n");
    std::fflush(stdout);
  }
  return 0;
}
