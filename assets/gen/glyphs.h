// Our pixel font, drawn on a 5 x 9 design grid (caps and digits in rows 0-6,
// descenders in rows 7-8) and smoothed to twice the size.
#pragma once

#include "mask.h"

namespace gen {

constexpr int GLYPH_COLUMNS = 5;
constexpr int GLYPH_ROWS = 9;
constexpr int GLYPH_CAP_ROWS = 7;
constexpr int FIRST_CHAR = 32;
constexpr int LAST_CHAR = 126;

// The design-grid mask of a printable ASCII character; blank for others.
Mask glyph(char c);

// A line of text on the design grid, `gap` blank columns between glyphs.
Mask text_line(const char* text, int gap = 1);

}  // namespace gen
