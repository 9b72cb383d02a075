// The game font as a grid the dat tool grabs: every glyph in its own box,
// the boxes fenced with colour 255, glyph ink in one colour.
#include "glyphs.h"
#include "paint.h"
#include "pictures.h"

namespace gen {

namespace {

constexpr int SHEET_COLUMNS = 16;
constexpr int INK = 1;
constexpr int FENCE = 255;
constexpr int INSET_X = 1;  // half of the 2-pixel gap between letters
constexpr int INSET_Y = 1;

}  // namespace

BITMAP* make_font_sheet() {
  const int count = LAST_CHAR - FIRST_CHAR + 1;
  const int rows = (count + SHEET_COLUMNS - 1) / SHEET_COLUMNS;
  BITMAP* b =
      new_picture(SHEET_COLUMNS * (FONT_CELL_W + 1) + 1, rows * (FONT_CELL_H + 1) + 1, FENCE);
  for (int i = 0; i < count; ++i) {
    const int x = 1 + (i % SHEET_COLUMNS) * (FONT_CELL_W + 1);
    const int y = 1 + (i / SHEET_COLUMNS) * (FONT_CELL_H + 1);
    rectfill(b, x, y, x + FONT_CELL_W - 1, y + FONT_CELL_H - 1, MASK_COLOUR);
    paint_mask(b, smooth_double(glyph(static_cast<char>(FIRST_CHAR + i))), x + INSET_X, y + INSET_Y,
               INK);
  }
  return b;
}

}  // namespace gen
