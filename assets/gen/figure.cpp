// The player's figure: a round little bubble-catcher in a beanie, standing
// and mid-step, cheerful or (when the board is nearly full) worried.
#include <cmath>

#include "paint.h"
#include "pictures.h"

namespace gen {

namespace {

void limb(BITMAP* b, int x0, int y0, int x1, int y1, int thickness, Ramp ramp) {
  const int steps = 24;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    const double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
    shaded_ellipse(b, x, y, thickness / 2.0, thickness / 2.0, ramp);
  }
}

void draw_frame(BITMAP* b, int ox, bool stepping, bool worried) {
  const int bob = stepping ? -1 : 0;
  const int dark = OUTLINE_COLOUR;

  // Legs and shoes first; the body overlaps their tops.
  if (stepping) {
    limb(b, ox + 30, 56 + bob, ox + 22, 67, 8, BROWN);
    limb(b, ox + 40, 56 + bob, ox + 47, 65, 8, BROWN);
    shaded_ellipse(b, ox + 19, 70, 7, 3.5, GREY);
    shaded_ellipse(b, ox + 51, 67, 7, 3.5, GREY);
  } else {
    limb(b, ox + 30, 56, ox + 29, 68, 8, BROWN);
    limb(b, ox + 40, 56, ox + 41, 68, 8, BROWN);
    shaded_ellipse(b, ox + 27, 71, 7, 3.5, GREY);
    shaded_ellipse(b, ox + 43, 71, 7, 3.5, GREY);
  }

  // Arms reach forward to carry what the figure holds.
  const int hand_y = worried ? 40 : 50;
  limb(b, ox + 22, 38 + bob, ox + 14, hand_y + bob, 7, TEAL);
  limb(b, ox + 48, 38 + bob, ox + 56, hand_y + bob, 7, TEAL);
  shaded_ball(b, ox + 13, hand_y + 3 + bob, 4.5, SKIN, false);
  shaded_ball(b, ox + 57, hand_y + 3 + bob, 4.5, SKIN, false);

  // Body and a belt.
  shaded_ellipse(b, ox + 35, 46 + bob, 15, 13, TEAL, true, TEAL.at(1.0));
  for (int x = ox + 22; x <= ox + 48; ++x) {
    const double dx = (x - ox - 35) / 15.0;
    const int y = 52 + bob + static_cast<int>(std::lround(2 * dx * dx));
    if (std::fabs(dx) < 0.93) {
      putpixel(b, x, y, BROWN.at(0.35));
      putpixel(b, x, y + 1, BROWN.at(0.2));
    }
  }
  rectfill(b, ox + 33, 52 + bob, ox + 37, 54 + bob, GOLD.at(0.8));

  // Head.
  const int hy = 20 + bob;
  shaded_ball(b, ox + 35, hy, 15, SKIN, false);
  // Beanie over the top of the head, with a turned-up band and a pompom.
  for (int y = hy - 16; y <= hy - 3; ++y)
    for (int x = ox + 19; x <= ox + 51; ++x) {
      const double dx = (x + 0.5 - ox - 35) / 15.5, dy = (y + 0.5 - hy) / 15.5;
      if (dx * dx + dy * dy > 1.0) continue;
      const double nz = std::sqrt(1.0 - dx * dx - dy * dy);
      const double t = 0.25 + 0.7 * std::max(0.0, -0.45 * dx - 0.55 * dy + 0.7 * nz);
      putpixel(b, x, y, y >= hy - 6 ? RED.at(t + 0.15) : RED.at(t));
    }
  hline(b, ox + 21, hy - 7, ox + 49, RED.at(0.2));
  shaded_ball(b, ox + 35, hy - 17, 4.5, GOLD, true);

  // Eyes look up at the bubbles.
  const int ey = hy + 1;
  for (int side = -1; side <= 1; side += 2) {
    const int ex = ox + 35 + side * 6;
    ellipsefill(b, ex, ey, 3, 4, HANDOVER_COLOUR);
    ellipse(b, ex, ey, 3, 4, dark);
    const int pupil_y = worried ? ey : ey - 1;
    rectfill(b,
             ex - 1 +
                 (worried    ? 0
                  : side > 0 ? 0
                             : 1) -
                 0,
             pupil_y - 1, ex + (worried ? 0 : 1), pupil_y + (worried ? 0 : 1), dark);
    if (worried) {
      // Brows raised in the middle.
      line(b, ex - side * 1, ey - 7, ex + side * 3, ey - 5, dark);
      line(b, ex - side * 1, ey - 6, ex + side * 3, ey - 4, dark);
    }
  }
  // Cheeks and mouth.
  const int my = hy + 9;
  if (worried) {
    // A wobbly line of a mouth and a drop of sweat.
    for (int x = -4; x <= 4; ++x) putpixel(b, ox + 35 + x, my + ((x + 8) % 2), dark);
    shaded_ellipse(b, ox + 53, hy - 1, 2.5, 4, NAVY, true);
    putpixel(b, ox + 53, hy - 6, NAVY.at(0.9));
  } else {
    arc(b, ox + 35, my - 4, itofix(32), itofix(96), 5, dark);
    putpixel(b, ox + 26, my - 2, SKIN.at(0.5));
    putpixel(b, ox + 44, my - 2, SKIN.at(0.5));
  }
}

}  // namespace

BITMAP* make_figure_sheet(bool worried) {
  BITMAP* b = new_picture(2 * FIGURE_W, FIGURE_H);
  draw_frame(b, 0, false, worried);
  draw_frame(b, FIGURE_W, true, worried);
  outline_shapes(b, OUTLINE_COLOUR);
  return b;
}

}  // namespace gen
