#include "app/screen_copy.h"

#include <cstdint>
#include <cstring>

#include "app/display_scale.h"
#include "app/resource.h"
#include "app/x11_window.h"

namespace {

// The X11 window driver keeps the screen as plain rows of the screen's depth
// and converts whatever is written there for the window; anything drawn on
// the screen by anyone shows in those rows. Checked for 8-bit windows only.
constexpr int COMPARED_SCREEN_DEPTH = 8;
constexpr int BITS_PER_BYTE = 8;

bool screen_rows_are_the_picture() {
  return gfx_driver && gfx_driver->id == GFX_XWINDOWS && bitmap_color_depth(screen) == COMPARED_SCREEN_DEPTH;
}

bool row_differs(BITMAP* wanted, BITMAP* shown, int y, int row_bytes) {
  return std::memcmp(wanted->line[y], shown->line[y], row_bytes) != 0;
}

int bytes_per_pixel(BITMAP* b) { return (bitmap_color_depth(b) + BITS_PER_BYTE - 1) / BITS_PER_BYTE; }

// One row, each pixel written n times side by side.
template <typename Pixel>
void widen_row(const Pixel* from, Pixel* to, int width, int n) {
  if (n == 2) {
    for (int x = 0; x < width; ++x) to[2 * x] = to[2 * x + 1] = from[x];
    return;
  }
  for (int x = 0; x < width; ++x)
    for (int k = 0; k < n; ++k) to[x * n + k] = from[x];
}

// 24-bit pixels have no integer type of their own.
void widen_row_bytes(const unsigned char* from, unsigned char* to, int width, int n, int pixel_bytes) {
  for (int x = 0; x < width; ++x)
    for (int k = 0; k < n; ++k) std::memcpy(to + (x * n + k) * pixel_bytes, from + x * pixel_bytes, pixel_bytes);
}

void widen_row_of_depth(const void* from, void* to, int width, int n, int pixel_bytes) {
  switch (pixel_bytes) {
    case 1:
      widen_row(static_cast<const std::uint8_t*>(from), static_cast<std::uint8_t*>(to), width, n);
      break;
    case 2:
      widen_row(static_cast<const std::uint16_t*>(from), static_cast<std::uint16_t*>(to), width, n);
      break;
    case 4:
      widen_row(static_cast<const std::uint32_t*>(from), static_cast<std::uint32_t*>(to), width, n);
      break;
    default:
      widen_row_bytes(static_cast<const unsigned char*>(from), static_cast<unsigned char*>(to), width, n,
                      pixel_bytes);
  }
}

// The enlarged frame the scaled copy compares with the screen and sends from;
// made again when the picture's size or depth changes.
BITMAP* enlarged_frame(BITMAP* source, int n) {
  static BitmapPtr frame;
  const int depth = bitmap_color_depth(source);
  if (!frame || frame->w != source->w * n || frame->h != source->h * n || bitmap_color_depth(frame.get()) != depth)
    frame.reset(create_bitmap_ex(depth, source->w * n, source->h * n));
  return frame.get();
}

// Sends the enlarged picture, only the rows the screen does not already show
// where their pixels can be read.
void copy_enlarged_to_screen(BITMAP* source, int n) {
  BITMAP* frame = is_memory_bitmap(source) ? enlarged_frame(source, n) : nullptr;
  if (!frame) {
    stretch_blit(source, screen, 0, 0, source->w, source->h, 0, 0, source->w * n, source->h * n);
  } else {
    enlarge(source, frame, n);
    if (screen_rows_are_the_picture() && rows_comparable(frame, screen)) {
      if (copy_changed_rows(frame, screen) == 0) return;
    } else {
      blit(frame, screen, 0, 0, 0, 0, frame->w, frame->h);
    }
  }
  flush_display();
}

}  // namespace

void enlarge(BITMAP* source, BITMAP* target, int n) {
  const int row_bytes = target->w * bytes_per_pixel(target);
  for (int y = 0; y < source->h; ++y) {
    unsigned char* first = target->line[y * n];
    widen_row_of_depth(source->line[y], first, source->w, n, bytes_per_pixel(source));
    for (int k = 1; k < n; ++k) std::memcpy(target->line[y * n + k], first, row_bytes);
  }
}

bool rows_comparable(BITMAP* wanted, BITMAP* shown) {
  return wanted->w == shown->w && wanted->h == shown->h &&
         bitmap_color_depth(wanted) == bitmap_color_depth(shown) &&
         is_linear_bitmap(wanted) && is_linear_bitmap(shown);
}

std::vector<RowRun> changed_row_runs(BITMAP* wanted, BITMAP* shown) {
  const int row_bytes = wanted->w * bytes_per_pixel(wanted);
  std::vector<RowRun> runs;
  for (int y = 0; y < wanted->h; ++y) {
    if (!row_differs(wanted, shown, y, row_bytes)) continue;
    if (!runs.empty() && runs.back().top + runs.back().rows == y)
      ++runs.back().rows;
    else
      runs.push_back({y, 1});
  }
  return runs;
}

int copy_changed_rows(BITMAP* wanted, BITMAP* shown) {
  int copied = 0;
  for (const RowRun& run : changed_row_runs(wanted, shown)) {
    blit(wanted, shown, 0, run.top, 0, run.top, wanted->w, run.rows);
    copied += run.rows;
  }
  return copied;
}

void copy_to_screen(BITMAP* source) {
  const int n = display_scale();
  if (n > 1) {
    copy_enlarged_to_screen(source, n);
    return;
  }
  if (screen_rows_are_the_picture() && is_memory_bitmap(source) && rows_comparable(source, screen)) {
    if (copy_changed_rows(source, screen) == 0) return;
  } else {
    blit(source, screen, 0, 0, 0, 0, source->w, source->h);
  }
  flush_display();
}
