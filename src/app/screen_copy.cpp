#include "app/screen_copy.h"

#include <cstring>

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

}  // namespace

bool rows_comparable(BITMAP* wanted, BITMAP* shown) {
  return wanted->w == shown->w && wanted->h == shown->h &&
         bitmap_color_depth(wanted) == bitmap_color_depth(shown) &&
         is_linear_bitmap(wanted) && is_linear_bitmap(shown);
}

std::vector<RowRun> changed_row_runs(BITMAP* wanted, BITMAP* shown) {
  const int row_bytes = wanted->w * ((bitmap_color_depth(wanted) + BITS_PER_BYTE - 1) / BITS_PER_BYTE);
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
  if (screen_rows_are_the_picture() && is_memory_bitmap(source) && rows_comparable(source, screen)) {
    if (copy_changed_rows(source, screen) == 0) return;
  } else {
    blit(source, screen, 0, 0, 0, 0, source->w, source->h);
  }
  flush_display();
}
