// The game palette: which index means what, and the shading ramps the
// artwork paints with. The game itself only relies on the named indices.
#pragma once

#include <allegro.h>

namespace gen {

enum GameColour {
  MASK = 0,           // transparent in every sprite
  BACKGROUND = 1,     // the play screen clears to it
  LINE_LIGHT = 2,     // wipe line
  TIMER_BAR = 3,      // timer bar, wipe line
  OUTLINE = 4,        // dark rims and outlines
  TEXT = 5,           // all text, panel borders, wipe line
  BUBBLE_FIRST = 6,   // 6..10: the five bubble colours
  TEMPLATE_BODY = 11, // the template bubble's body, recoloured by the game
  WHITE = 255
};

constexpr int BUBBLE_COUNT = 5;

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
inline Ramp bubble_ramp(int k) { return Ramp{BUBBLE_RAMP_BASE + BUBBLE_RAMP_LENGTH * k, BUBBLE_RAMP_LENGTH}; }

// Intro pictures are painted with grey levels: index i is grey i/255.
constexpr Ramp GREY_LEVELS{0, 256};

void make_game_palette(PALETTE pal);
void make_grey_palette(PALETTE pal);

}  // namespace gen
