/*
 * Sets a graphics mode, then makes the white palette and the back buffer, which present() hands to
 * copy_to_screen. The buffer must exist before present() or clear_for_handover() runs.
 */
#include "app/display/screen.h"

#include "app/display/display_scale.h"
#include "app/display/platform/frame_copy.h"
#include "app/display/screen_layout.h"
#include "app/media/palette_indices.h"

BITMAP* g_back_buffer = nullptr;
PALETTE g_white_palette;

namespace {
const int COLOUR_DEPTHS[] = {8, 16, 15, 32, 24};
constexpr int FULL_INTENSITY = 63;
}  // namespace

bool try_graphics_mode(int driver_kind, int width, int height) {
  for (int depth : COLOUR_DEPTHS) {
    // set_gfx_mode takes the depth set last, so this comes first.
    set_color_depth(depth);
    if (set_gfx_mode(driver_kind, width, height, 0, 0) >= 0) return true;
  }
  return false;
}

bool make_drawing_surface(int width, int height) {
  for (int i = 0; i < PAL_SIZE; ++i) {
    g_white_palette[i].r = g_white_palette[i].g = g_white_palette[i].b = FULL_INTENSITY;
    g_white_palette[i].filler = 0;
  }
  set_palette(g_white_palette);
  g_back_buffer = make_off_screen_video_bitmap(width, height);
  if (!g_back_buffer) g_back_buffer = create_bitmap(width, height);
  return g_back_buffer != nullptr;
}

void present() { copy_to_screen(g_back_buffer); }

void clear_for_handover() {
  clear_to_color(g_back_buffer, HANDOVER_COLOUR);
  clear_to_color(screen, HANDOVER_COLOUR);
  // The clear went straight to the screen, so the copying code must be told its last picture is
  // gone.
  screen_was_overdrawn();
}

// A mode 800 wide at scale 2 gives 400.
int screen_width() { return gfx_driver ? SCREEN_W / display_scale() : SCREEN_WIDTH; }
int screen_height() { return gfx_driver ? SCREEN_H / display_scale() : SCREEN_HEIGHT; }
