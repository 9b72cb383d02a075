// The intro's palette: 64 greys over the 256 indices, index 0 black and 255
// white. The art generator paints the intro for it and the game makes it
// again at start-up, whatever the datafile holds.
#pragma once

#include <allegro.h>

// Indices per grey step: 256 indices over the library's 64 intensities.
constexpr int GREY_RAMP_STEP = 4;

// Sets red, green and blue of every entry; the fourth byte stays as it was.
inline void make_grey_ramp(RGB* palette) {
  for (int i = 0; i < PAL_SIZE; ++i) {
    const unsigned char grey = static_cast<unsigned char>(i / GREY_RAMP_STEP);
    palette[i].r = palette[i].g = palette[i].b = grey;
  }
}
