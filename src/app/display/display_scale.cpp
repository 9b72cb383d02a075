/*
 * Works out whole window factors by integer division and keeps the one in use at 1 or more, since
 * game_coordinate divides by it.
 */
#include "app/display/display_scale.h"

#include "app/display/screen_layout.h"

namespace {

int g_display_scale = 1;

}  // namespace

int scale_for_desktop(int desktop_width, int desktop_height) {
  // A desktop 700 wide and 2160 high starts at 2, but 800 pixels do not fit, so the width cuts it
  // to 1.
  int factor = desktop_height / SCALE_STEP_LINES;
  // A desktop far taller than wide still gets a window it can hold.
  if (desktop_width > 0 && factor * SCREEN_WIDTH > desktop_width)
    factor = desktop_width / SCREEN_WIDTH;
  return factor < 1 ? 1 : factor;
}

int largest_scale_for_desktop(int desktop_width, int desktop_height) {
  // 1920 × 1080 holds 4 across but 2 down: 2.
  const int across = desktop_width / SCREEN_WIDTH;
  const int down = desktop_height / SCREEN_HEIGHT;
  const int factor = across < down ? across : down;
  return factor < 1 ? 1 : factor;
}

int stepped_scale(int scale, int step, int largest) {
  const int wanted = scale + step;
  if (wanted > largest) return largest < 1 ? 1 : largest;
  return wanted < 1 ? 1 : wanted;
}

int display_scale() { return g_display_scale; }

void set_display_scale(int factor) { g_display_scale = factor < 1 ? 1 : factor; }
