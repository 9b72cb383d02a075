// The card shown while the game sets itself up.
#include "paint.h"
#include "pictures.h"

namespace gen {

BITMAP* make_splash() {
  BITMAP* b = new_picture(200, 100, OUTLINE_COLOUR);
  vertical_gradient(b, 2, 2, b->w - 3, b->h - 3, NAVY, 0.15, 0.4);
  rect(b, 1, 1, b->w - 2, b->h - 2, LINE_COLOUR);
  Lettering name;
  name.outline_width = 1;
  name.shadow_offset = 2;
  headline(b, "ZIRKULON", b->w / 2, 18, name);
  for (int k = 0; k < BUBBLE_COLOURS; ++k) shaded_ball(b, 52 + k * 24, 72, 10, bubble_ramp(k));
  return b;
}

}  // namespace gen
