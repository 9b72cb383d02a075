#include "palette.h"

#include <algorithm>
#include <cmath>

namespace gen {

int Ramp::at(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  return base + static_cast<int>(std::lround(t * (length - 1)));
}

namespace {

struct Rgb {
  double r, g, b;  // 0..1
};

void put(PALETTE pal, int i, Rgb c) {
  auto six = [](double v) {
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 63));
  };
  pal[i].r = six(c.r);
  pal[i].g = six(c.g);
  pal[i].b = six(c.b);
}

Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// dark -> mid -> light, mid reached at 60 % of the ramp.
void fill_ramp(PALETTE pal, Ramp ramp, Rgb dark, Rgb mid, Rgb light) {
  for (int i = 0; i < ramp.length; ++i) {
    const double t = ramp.length > 1 ? double(i) / (ramp.length - 1) : 0.0;
    const Rgb c = t < 0.6 ? mix(dark, mid, t / 0.6) : mix(mid, light, (t - 0.6) / 0.4);
    put(pal, ramp.base + i, c);
  }
}

// A colour given in the palette's own 6-bit steps, so it lands exactly.
constexpr Rgb six_bit(int r, int g, int b) { return {r / 63.0, g / 63.0, b / 63.0}; }

// The five bubble colours: red-orange, yellow, mint green, blue and lilac.
// No two are close in lightness, and their hues keep them apart for eyes that
// mix up red and green, or blue and yellow.
constexpr Rgb BUBBLE_RGB[BUBBLE_COLOURS] = {six_bit(63, 15, 0), six_bit(63, 60, 0),
                                            six_bit(0, 57, 39), six_bit(0, 27, 54),
                                            six_bit(54, 36, 63)};

}  // namespace

void make_game_palette(PALETTE pal) {
  for (int i = 0; i < PAL_SIZE; ++i) put(pal, i, {0, 0, 0});
  put(pal, BACKGROUND_COLOUR, {0.07, 0.10, 0.24});
  put(pal, LINE_COLOUR, {0.45, 0.72, 1.00});
  put(pal, TIMER_BAR_COLOUR, {1.00, 0.62, 0.12});
  put(pal, OUTLINE_COLOUR, {0.03, 0.03, 0.10});
  put(pal, TEXT_COLOUR, {1.00, 0.95, 0.72});
  for (int k = 0; k < BUBBLE_COLOURS; ++k) put(pal, bubble_colour(k + 1), BUBBLE_RGB[k]);
  put(pal, TEMPLATE_BODY_COLOUR, {0.55, 0.57, 0.64});

  fill_ramp(pal, NAVY, {0.02, 0.03, 0.10}, {0.12, 0.22, 0.52}, {0.70, 0.85, 1.00});
  fill_ramp(pal, SKIN, {0.25, 0.12, 0.08}, {0.93, 0.66, 0.50}, {1.00, 0.90, 0.80});
  fill_ramp(pal, RED, {0.20, 0.02, 0.03}, {0.85, 0.12, 0.12}, {1.00, 0.70, 0.65});
  fill_ramp(pal, GOLD, {0.25, 0.13, 0.00}, {0.98, 0.72, 0.12}, {1.00, 0.98, 0.70});
  fill_ramp(pal, GREEN, {0.02, 0.15, 0.05}, {0.22, 0.70, 0.28}, {0.75, 1.00, 0.70});
  fill_ramp(pal, VIOLET, {0.12, 0.03, 0.20}, {0.55, 0.25, 0.80}, {0.90, 0.78, 1.00});
  fill_ramp(pal, GREY, {0.0, 0.0, 0.0}, {0.6, 0.6, 0.6}, {1.0, 1.0, 1.0});
  fill_ramp(pal, TEAL, {0.01, 0.12, 0.16}, {0.12, 0.60, 0.68}, {0.70, 1.00, 1.00});
  fill_ramp(pal, BROWN, {0.14, 0.07, 0.03}, {0.55, 0.34, 0.18}, {0.90, 0.74, 0.55});
  for (int k = 0; k < BUBBLE_COLOURS; ++k) {
    const Rgb c = BUBBLE_RGB[k];
    fill_ramp(pal, bubble_ramp(k), mix({0, 0, 0.05}, c, 0.25), c, mix(c, {1, 1, 1}, 0.75));
  }
  put(pal, 252, {0.96, 0.96, 0.88});
  put(pal, 253, {0.80, 0.84, 0.92});
  put(pal, 254, {0.30, 0.34, 0.46});
  // White as in the white palette: a screen cleared to it shows no step when
  // the game palette fades in.
  put(pal, HANDOVER_COLOUR, {1, 1, 1});
}

}  // namespace gen
