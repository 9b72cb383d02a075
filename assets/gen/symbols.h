// The shapes that tell the bubble colours apart without colour: one per
// colour, white with a dark rim, so they read on light and dark bodies alike.
#pragma once

#include <allegro.h>

namespace gen {

// Paints colour `colour_index`'s shape (0 to BUBBLE_COLOURS - 1) on the ball
// of radius `r` centred at (cx, cy), at a size to match the ball.
void paint_symbol(BITMAP* b, double cx, double cy, double r, int colour_index);

}  // namespace gen
