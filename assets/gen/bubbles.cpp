// The bubble template, its two pop frames and the colours' symbols. The
// template's body is one palette index joined to its centre, so the game can
// flood-fill it into the five colours while rim, shadow and glints stay put.
#include <cmath>

#include "paint.h"
#include "pictures.h"
#include "symbols.h"

namespace gen {

namespace {

// The cell's middle less half a pixel: x - CENTRE is how far the middle of
// pixel x lies from the middle of the cell.
constexpr double CENTRE = 15.5;
constexpr double RADIUS = 15.4;

// Body specks that the dither cut off from the centre go dark, so a fill from
// the centre reaches every body pixel that is left.
void join_body(BITMAP* b) {
  BITMAP* reach = create_bitmap_ex(8, BUBBLE_SIZE, BUBBLE_SIZE);
  blit(b, reach, 0, 0, 0, 0, BUBBLE_SIZE, BUBBLE_SIZE);
  floodfill(reach, BUBBLE_SIZE / 2, BUBBLE_SIZE / 2, FIRST_BUBBLE_COLOUR);
  for (int y = 0; y < BUBBLE_SIZE; ++y)
    for (int x = 0; x < BUBBLE_SIZE; ++x)
      if (getpixel(reach, x, y) == TEMPLATE_BODY_COLOUR) putpixel(b, x, y, OUTLINE_COLOUR);
  destroy_bitmap(reach);
}

void draw_template(BITMAP* b) {
  const int light = GREY.at(0.82);
  for (int y = 0; y < BUBBLE_SIZE; ++y) {
    for (int x = 0; x < BUBBLE_SIZE; ++x) {
      const double dx = x - CENTRE, dy = y - CENTRE;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d > RADIUS) continue;
      const double towards_shadow = (dx + dy) / (d + 1e-9) / std::sqrt(2.0);  // 1 at lower right
      int c = TEMPLATE_BODY_COLOUR;
      // Rim, thicker on the shadow side.
      if (d > RADIUS - 1.3 || (d > RADIUS - 2.4 && towards_shadow > 0.55)) c = OUTLINE_COLOUR;
      // Shadow crescent: sparse dark dots; the body around them stays joined.
      else if (d > RADIUS - 5.0 && towards_shadow > 0.25 && x % 2 == 0 && y % 2 == 0)
        c = OUTLINE_COLOUR;
      // Reflected light along the lower right inside the rim.
      else if (d > RADIUS - 4.2 && d < RADIUS - 3.0 && towards_shadow > 0.75)
        c = light;
      putpixel(b, x, y, c);
    }
  }
  // Light caught along the upper left inside the rim...
  for (int y = 0; y < BUBBLE_SIZE; ++y)
    for (int x = 0; x < BUBBLE_SIZE; ++x) {
      const double dx = x - CENTRE, dy = y - CENTRE;
      const double d = std::sqrt(dx * dx + dy * dy);
      const double towards_light = -(dx + dy) / (d + 1e-9) / std::sqrt(2.0);
      if (d > RADIUS - 4.4 && d < RADIUS - 2.6 && towards_light > 0.55) putpixel(b, x, y, light);
    }
  // ...and the glint: a white core in a pale halo.
  for (int y = 0; y < BUBBLE_SIZE; ++y) {
    for (int x = 0; x < BUBBLE_SIZE; ++x) {
      const double gx = x + 0.5 - 11.0, gy = y + 0.5 - 10.5;
      // An ellipse tilted along the ball's curve.
      const double u = (gx - gy) * 0.7071 / 5.0, v = (gx + gy) * 0.7071 / 3.2;
      const double e = u * u + v * v;
      if (e < 0.45)
        putpixel(b, x, y, HANDOVER_COLOUR);
      else if (e < 1.0)
        putpixel(b, x, y, light);
    }
  }
  putpixel(b, 21, 7, HANDOVER_COLOUR);
  putpixel(b, 22, 8, light);
  join_body(b);
}

void star(BITMAP* b, int x, int y, int arm, int core, int tip) {
  for (int i = 1; i <= arm; ++i) {
    const int c = i < arm ? core : tip;
    putpixel(b, x + i, y, c);
    putpixel(b, x - i, y, c);
    putpixel(b, x, y + i, c);
    putpixel(b, x, y - i, c);
  }
  putpixel(b, x, y, HANDOVER_COLOUR);
}

// Marked: the bubble flashes with a bright ring and sparkles.
void draw_marked(BITMAP* b, int ox) {
  const int gold = GOLD.at(0.9);
  for (int y = 0; y < BUBBLE_SIZE; ++y) {
    for (int x = 0; x < BUBBLE_SIZE; ++x) {
      const double dx = x - CENTRE, dy = y - CENTRE;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d > RADIUS || d < RADIUS - 2.2) continue;
      const double a = std::atan2(dy, dx);
      putpixel(b, ox + x, y, std::fmod(a + 4 * M_PI, M_PI / 4) < M_PI / 8 ? HANDOVER_COLOUR : gold);
    }
  }
  star(b, ox + 9, 9, 4, HANDOVER_COLOUR, gold);
  star(b, ox + 23, 22, 3, HANDOVER_COLOUR, gold);
  star(b, ox + 23, 8, 2, gold, gold);
  star(b, ox + 8, 23, 2, gold, gold);
}

// Burst: droplets flying out of an empty cell and a spark at its centre.
void draw_burst(BITMAP* b, int ox) {
  const int pale = GREY.at(0.85);
  for (int k = 0; k < 8; ++k) {
    const double a = k * M_PI / 4 + M_PI / 8;
    const double cx = ox + 16 + std::cos(a) * 11.5, cy = 16 + std::sin(a) * 11.5;
    circlefill(b, static_cast<int>(cx), static_cast<int>(cy), 2, pale);
    putpixel(b, static_cast<int>(cx) - 1, static_cast<int>(cy) - 1, HANDOVER_COLOUR);
    const double a2 = k * M_PI / 4;
    for (double r = 4; r <= 9; r += 0.5)
      putpixel(b, static_cast<int>(ox + 16 + std::cos(a2) * r),
               static_cast<int>(16 + std::sin(a2) * r), r < 7 ? HANDOVER_COLOUR : GOLD.at(0.85));
  }
  star(b, ox + 16, 16, 2, HANDOVER_COLOUR, GOLD.at(0.9));
}

}  // namespace

BITMAP* make_bubble_strip() {
  BITMAP* b = new_picture(BUBBLE_STRIP_CELLS * BUBBLE_SIZE, BUBBLE_SIZE);
  draw_template(b);
  draw_marked(b, BUBBLE_SIZE);
  draw_burst(b, 2 * BUBBLE_SIZE);
  for (int k = 0; k < BUBBLE_COLOURS; ++k)
    paint_symbol(b, (FIRST_SYMBOL_CELL + k) * BUBBLE_SIZE + CENTRE + 0.5, CENTRE + 0.5, RADIUS, k);
  return b;
}

}  // namespace gen
