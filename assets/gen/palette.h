// The game palette's shading ramps the artwork paints with. The indices the
// game relies on are named in app/palette_indices.h, shared with the game.
#pragma once

#include <allegro.h>

#include "app/media/palette_indices.h"

namespace gen {

// A run of palette entries from dark to light.
struct Ramp {
  int base;
  int length;
  int at(double t) const;  // t in 0..1, clamped
};

constexpr Ramp NAVY{16, 32};
constexpr Ramp SKIN{48, 16};
constexpr Ramp RED{64, 16};
constexpr Ramp GOLD{80, 16};
constexpr Ramp GREEN{96, 16};
constexpr Ramp VIOLET{112, 16};
constexpr Ramp GREY{128, 32};
constexpr Ramp TEAL{160, 16};
constexpr Ramp BROWN{176, 16};
// Shaded versions of the five bubble colours, for pictures that are not
// recoloured at run time.
constexpr int BUBBLE_RAMP_BASE = 192;
constexpr int BUBBLE_RAMP_LENGTH = 12;
inline Ramp bubble_ramp(int k) {
  return Ramp{BUBBLE_RAMP_BASE + BUBBLE_RAMP_LENGTH * k, BUBBLE_RAMP_LENGTH};
}

// Intro pictures are painted with grey levels: index i is grey i/255.
constexpr Ramp GREY_LEVELS{0, 256};

void make_game_palette(PALETTE pal);

}  // namespace gen
