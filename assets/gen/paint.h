// Painting helpers shared by all pictures: shapes from masks, shaded balls,
// dithered gradients and big headline lettering.
#pragma once

#include <allegro.h>

#include "mask.h"
#include "palette.h"

namespace gen {

// An 8-bit bitmap cleared to `colour`; the caller owns it.
BITMAP* new_picture(int w, int h, int colour = MASK_COLOUR);

void paint_mask(BITMAP* bmp, const Mask& m, int x, int y, int colour);
// Paints the mask with a ramp running from t_top at its first row to
// t_bottom at its last.
void paint_mask_shaded(BITMAP* bmp, const Mask& m, int x, int y, Ramp ramp, double t_top,
                       double t_bottom);

// A rectangle shaded from t_top to t_bottom, ordered-dithered between steps.
void vertical_gradient(BITMAP* bmp, int x0, int y0, int x1, int y1, Ramp ramp, double t_top,
                       double t_bottom);

// A lit ball: light from the upper left, a soft rim, and a white glint when
// `glint` is set.
void shaded_ball(BITMAP* bmp, double cx, double cy, double r, Ramp ramp, bool glint = true,
                 int glint_colour = HANDOVER_COLOUR);
void shaded_ellipse(BITMAP* bmp, double cx, double cy, double rx, double ry, Ramp ramp,
                    bool glint = false, int glint_colour = HANDOVER_COLOUR);
// Rings every painted shape with a one-pixel line of `colour` on the mask.
void outline_shapes(BITMAP* bmp, int colour);

// Headline lettering from our font, grown `doublings` times with smoothing,
// centred on cx with its top at y: drop shadow, outline, shaded fill.
struct Lettering {
  int doublings = 2;
  Ramp fill = GOLD;
  double t_top = 1.0;
  double t_bottom = 0.45;
  int outline = OUTLINE_COLOUR;
  int outline_width = 2;
  int shadow = OUTLINE_COLOUR;
  int shadow_offset = 3;
};
void headline(BITMAP* bmp, const char* text, int cx, int y, const Lettering& style);
int headline_width(const char* text, int doublings);

// Plain text in the game font's own shape (one smoothing step), left-aligned.
void small_text(BITMAP* bmp, const char* text, int x, int y, int colour);
int small_text_width(const char* text);

// 4 x 4 ordered dither threshold, 0..1.
double dither_threshold(int x, int y);

}  // namespace gen
