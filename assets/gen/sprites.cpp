// Small sprites: the game-over stamp, the flying scissors that cut the last
// picture of a game, and the guide line above the figure's column.
#include <cmath>

#include "glyphs.h"
#include "paint.h"
#include "pictures.h"

namespace gen {

namespace {

constexpr int STAMP_W = 132;
constexpr int STAMP_H = 56;
constexpr int FLYER_W = 44;
constexpr int FLYER_H = 72;
constexpr int MARKER_W = 4;    // the game centres it on the column by its x
constexpr int MARKER_H = 250;  // from the top of the board down to the figure

// Rubber-stamp ink: a few pixels missing here and there.
bool ink_gap(int x, int y) {
  const unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
  return (h % 97) < 9;
}

}  // namespace

BITMAP* make_stamp() {
  BITMAP* b = new_picture(STAMP_W, STAMP_H);
  const int ink = RED.at(0.55);
  for (int i = 0; i < 3; ++i) rect(b, i, i, STAMP_W - 1 - i, STAMP_H - 1 - i, ink);
  rect(b, 6, 6, STAMP_W - 7, STAMP_H - 7, ink);
  // The words stretched half as tall again, like a rubber stamp's type.
  const Mask line = smooth_double(text_line("GAME OVER"));
  Mask tall(line.w, line.h * 3 / 2);
  for (int y = 0; y < tall.h; ++y)
    for (int x = 0; x < tall.w; ++x) tall.set(x, y, line.at(x, y * 2 / 3));
  const int cap_h = 14 * 3 / 2;
  paint_mask(b, tall, (STAMP_W - tall.w) / 2, (STAMP_H - cap_h) / 2, ink);
  for (int y = 0; y < STAMP_H; ++y)
    for (int x = 0; x < STAMP_W; ++x) {
      if (getpixel(b, x, y) != ink) continue;
      if (ink_gap(x, y))
        putpixel(b, x, y, MASK_COLOUR);
      else if (ink_gap(x + 7, y + 3))
        putpixel(b, x, y, RED.at(0.75));
    }
  return b;
}

// Scissors pointing up; frame 0 open, 1 closed (first cut), 2 open again.
BITMAP* make_flyer(int frame) {
  BITMAP* b = new_picture(FLYER_W, FLYER_H);
  const double spread = frame == 1 ? 0.04 : (frame == 0 ? 0.30 : 0.22);
  const double pivot_x = FLYER_W / 2.0, pivot_y = 40;
  for (int side = -1; side <= 1; side += 2) {
    const double a = side * spread;
    // Blade: a long tapering wedge from the pivot upwards.
    for (int i = 0; i <= 36; ++i) {
      const double t = i / 36.0;
      const double half = 3.6 * (1 - t) + 0.6;
      const double cx = pivot_x + std::sin(a) * i, cy = pivot_y - std::cos(a) * i;
      for (double w = -half; w <= half; w += 0.5) {
        const double px = cx + std::cos(a) * w, py = cy + std::sin(a) * w;
        const double shade = 0.35 + 0.6 * (w * side < 0 ? 1.0 : 0.55) * (1 - 0.3 * t);
        putpixel(b, static_cast<int>(px), static_cast<int>(py), GREY.at(shade));
      }
    }
    // Handle: a ring below the pivot.
    const double hx = pivot_x - side * (7 + 18 * spread), hy = pivot_y + 17;
    for (int y = 0; y < FLYER_H; ++y)
      for (int x = 0; x < FLYER_W; ++x) {
        const double d = std::hypot(x + 0.5 - hx, (y + 0.5 - hy) * 1.15);
        if (d < 8.5 && d > 4.2) putpixel(b, x, y, RED.at(0.95 - (y + 0.5 - hy + 8) / 22.0));
      }
    for (int i = 0; i < 10; ++i) {
      const double t = i / 9.0;
      circlefill(b, static_cast<int>(pivot_x + (hx - pivot_x) * t * 0.7),
                 static_cast<int>(pivot_y + (hy - 8 - pivot_y) * t), 2, RED.at(0.55));
    }
  }
  shaded_ball(b, pivot_x, pivot_y, 3, GOLD, true);
  outline_shapes(b, OUTLINE_COLOUR);
  return b;
}

BITMAP* make_column_marker() {
  BITMAP* b = new_picture(MARKER_W, MARKER_H);
  // Dashes that fade out towards the figure, bright at their core.
  for (int y = 0; y < MARKER_H; ++y) {
    if (y % 12 >= 8) continue;
    const double t = 1.0 - 0.6 * double(y) / MARKER_H;
    for (int x = 0; x < MARKER_W; ++x) {
      const bool core = x == 1 || x == 2;
      putpixel(b, x, y, core ? NAVY.at(0.55 + 0.45 * t) : NAVY.at(0.35 + 0.3 * t));
    }
  }
  return b;
}

}  // namespace gen
