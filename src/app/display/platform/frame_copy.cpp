#include "app/display/platform/frame_copy.h"

#include "app/display/display_scale.h"
#include "app/display/platform/window.h"
#include "app/display/screen_copy.h"
#include "app/display/screen_note.h"

namespace {

// The X11 window driver keeps the screen as plain rows of the screen's depth
// and converts whatever is written there for the window; anything drawn on
// the screen by anyone shows in those rows. Checked for 8-bit windows only.
constexpr int COMPARED_SCREEN_DEPTH = 8;

bool screen_rows_are_the_picture() {
  return gfx_driver && gfx_driver->id == GFX_XWINDOWS &&
         bitmap_color_depth(screen) == COMPARED_SCREEN_DEPTH;
}

// Made at the first enlarged frame, after the library has started, so that
// it is freed before the library's own exit handler runs.
ScaledCopy& scaled_copy() {
  static ScaledCopy copy;
  return copy;
}

// Sends the enlarged picture, only the blocks the screen does not already
// show where their pixels can be read.
void copy_enlarged_to_screen(BITMAP* source, int n) {
  ScaledCopy& copy = scaled_copy();
  if (!is_memory_bitmap(source)) {
    stretch_blit(source, screen, 0, 0, source->w, source->h, 0, 0, source->w * n, source->h * n);
  } else if (copy.copy(source, screen, n, screen_rows_are_the_picture()) == 0) {
    return;
  }
  flush_display();
}

}  // namespace

void copy_to_screen(BITMAP* picture) {
  BITMAP* source = picture_to_send(picture);
  const int n = display_scale();
  if (n > 1) {
    copy_enlarged_to_screen(source, n);
    return;
  }
  if (screen_rows_are_the_picture() && is_memory_bitmap(source) &&
      rows_comparable(source, screen)) {
    if (copy_changed_rows(source, screen) == 0) return;
  } else {
    blit(source, screen, 0, 0, 0, 0, source->w, source->h);
  }
  flush_display();
}

void repaint_screen() {
  if (BITMAP* last = last_picture()) copy_to_screen(last);
}

BITMAP* make_off_screen_video_bitmap(int width, int height) {
  BITMAP* b = create_video_bitmap(width, height);
  // Some drivers (X11 windowed) hand out the visible screen itself when there
  // is no spare video memory: drawing there would show every half-drawn frame.
  if (b && is_same_bitmap(b, screen)) {
    destroy_bitmap(b);
    b = nullptr;
  }
  return b;
}

void screen_was_remade() { scaled_copy() = ScaledCopy{}; }

void screen_was_overdrawn() { scaled_copy().overdrawn(); }
