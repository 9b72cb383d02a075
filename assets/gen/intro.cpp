// The intro: one bubble in the dark bursts into a ring of ten that spins
// out around the game's name. Painted in grey levels at twice the size and
// averaged down, so edges come out smooth.
#include <algorithm>
#include <cmath>

#include "glyphs.h"
#include "paint.h"
#include "pictures.h"
#include "symbols.h"

namespace gen {

namespace {

constexpr int OVERSAMPLE = 2;
constexpr int RING_BUBBLES = 10;

void draw_big(BITMAP* b, int frame, bool symbols) {
  const int size = b->w;
  const double c = size / 2.0;
  // A faint glow behind the centre.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double d = std::hypot(x - c, y - c) / c;
      // Dithered, since the intro palette has only 64 greys.
      putpixel(b, x, y, static_cast<int>(std::max(0.0, 34 * (1 - d) + 4 * dither_threshold(x, y))));
    }
  const double s = OVERSAMPLE;
  if (frame == 0) {
    shaded_ball(b, c, c, 16 * s, GREY_LEVELS, true, HANDOVER_COLOUR);
    if (symbols) paint_symbol(b, c, c, 16 * s, 0);
    return;
  }
  const double p = frame / double(INTRO_PICTURE_COUNT - 2);  // 0.1 .. 1.0 (frame 11 = 1.1)
  const double eased = 1 - std::pow(1 - std::min(p, 1.0), 3);
  const double ring = 138 * s * eased;
  const double spin = (1 - std::min(p, 1.0)) * 2.2;
  const double r = (8 + 14 * eased) * s;
  for (int k = 0; k < RING_BUBBLES; ++k) {
    const double a = spin + k * 2 * M_PI / RING_BUBBLES - M_PI / 2;
    const double x = c + std::cos(a) * ring, y = c + std::sin(a) * ring;
    shaded_ball(b, x, y, r, GREY_LEVELS, true, HANDOVER_COLOUR);
    if (symbols) paint_symbol(b, x, y, r, k % BUBBLE_COLOURS);
  }
  // The name fades in over the second half.
  const double fade = std::clamp((frame - 4) / 6.0, 0.0, 1.0);
  if (fade > 0) {
    Lettering name;
    name.doublings = 3;  // on the doubled canvas: our glyphs four times over
    name.fill = Ramp{0, std::max(2, static_cast<int>(256 * fade))};
    name.t_top = 1.0;
    name.t_bottom = 0.5;
    name.outline = static_cast<int>(70 * fade);
    name.outline_width = 4;
    name.shadow = 0;
    name.shadow_offset = 6;
    headline(b, "ZIRKULON", static_cast<int>(c), static_cast<int>(c - 28 * s), name);
  }
  if (frame == INTRO_PICTURE_COUNT - 1) {
    Mask sub = scale(smooth_double(text_line("A BUBBLE JUGGLING PUZZLE")), OVERSAMPLE);
    paint_mask(b, sub, static_cast<int>(c - sub.w / 2), static_cast<int>(c + 172 * s),
               200);  // below the ring
  }
}

}  // namespace

BITMAP* make_intro_frame(int frame, bool symbols) {
  BITMAP* big = new_picture(SCREEN_WIDTH * OVERSAMPLE, SCREEN_HEIGHT * OVERSAMPLE, 0);
  draw_big(big, frame, symbols);
  BITMAP* b = new_picture(SCREEN_WIDTH, SCREEN_HEIGHT, 0);
  for (int y = 0; y < SCREEN_HEIGHT; ++y)
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      int sum = 0;
      for (int j = 0; j < OVERSAMPLE; ++j)
        for (int i = 0; i < OVERSAMPLE; ++i)
          sum += getpixel(big, x * OVERSAMPLE + i, y * OVERSAMPLE + j);
      putpixel(b, x, y, sum / (OVERSAMPLE * OVERSAMPLE));
    }
  destroy_bitmap(big);
  return b;
}

}  // namespace gen
