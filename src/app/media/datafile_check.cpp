/*
 * Compares a loaded datafile with what the screens draw from it, object by object in index order.
 * A table in the form of a switch gives each index its type, its smallest usable size and a
 * wording for messages. The first object that differs ends the check with a sentence naming it,
 * and an empty string means that none did.
 */
#include "app/media/datafile_check.h"

#include "app/display/screen_layout.h"
#include "app/media/images.h"

namespace {

struct Expected {
  int type;
  int min_w;
  int min_h;
  const char* what;
};

// The screens draw these pictures from their top-left corner this far.
constexpr int STRIP_W = BUBBLE_SIZE * BUBBLE_STRIP_CELLS;
constexpr int FIGURE_FRAMES = 2;  // standing, stepping
constexpr int SHEET_W = FIGURE_W * FIGURE_FRAMES;
constexpr int FULL_W = SCREEN_WIDTH;
constexpr int FULL_H = SCREEN_HEIGHT;
constexpr int ANY_SIZE = 1;
// Fills the size fields of fonts and palettes, whose sizes are never compared.
constexpr int NOT_A_BITMAP = 0;

// What each object must be for the screens to draw it safely.
Expected expected_object(int index) {
  switch (index) {
    case OBJ_BUBBLE_STRIP: return {DAT_BITMAP, STRIP_W, BUBBLE_SIZE, "the bubble strip"};
    case OBJ_FONT: return {DAT_FONT, NOT_A_BITMAP, NOT_A_BITMAP, "the font"};
    case OBJ_GAME_OVER_PICTURE: return {DAT_BITMAP, FULL_W, FULL_H, "the game-over picture"};
    case OBJ_INTRO_PALETTE: return {DAT_PALETTE, NOT_A_BITMAP, NOT_A_BITMAP, "the intro palette"};
    case OBJ_GAME_PALETTE: return {DAT_PALETTE, NOT_A_BITMAP, NOT_A_BITMAP, "the game palette"};
    case OBJ_SCORES_BACKGROUND: return {DAT_BITMAP, FULL_W, FULL_H, "the score-table background"};
    case OBJ_NAME_BACKGROUND: return {DAT_BITMAP, FULL_W, FULL_H, "the name-entry background"};
    case OBJ_FIGURE: return {DAT_BITMAP, SHEET_W, FIGURE_H, "the figure sheet"};
    case OBJ_FIGURE_WORRIED: return {DAT_BITMAP, SHEET_W, FIGURE_H, "the worried figure sheet"};
    case OBJ_TITLE_BACKGROUND: return {DAT_BITMAP, FULL_W, FULL_H, "the title background"};
    case OBJ_TITLE_SYMBOLS_BACKGROUND:
      return {DAT_BITMAP, FULL_W, FULL_H, "the title background with symbols"};
    case OBJ_OPTIONS_BACKGROUND: return {DAT_BITMAP, FULL_W, FULL_H, "the options background"};
    case OBJ_CONTROLS_BACKGROUND: return {DAT_BITMAP, FULL_W, FULL_H, "the controls background"};
    case OBJ_OPTIONS_ROW_LIT:
      return {DAT_BITMAP, OPTIONS_ROW_W, OPTIONS_ROW_H, "the lit options row"};
    default: break;
  }
  // Intro pictures fill two runs of consecutive indices, each starting at its FIRST and ending
  // just before FIRST plus the count.
  if (index >= OBJ_INTRO_FIRST && index < OBJ_INTRO_FIRST + INTRO_PICTURE_COUNT)
    return {DAT_BITMAP, FULL_W, FULL_H, "an intro picture"};
  if (index >= OBJ_INTRO_SYMBOLS_FIRST && index < OBJ_INTRO_SYMBOLS_FIRST + INTRO_PICTURE_COUNT)
    return {DAT_BITMAP, FULL_W, FULL_H, "an intro picture with symbols"};
  // An index without an entry above need only hold a bitmap of at least 1 x 1.
  return {DAT_BITMAP, ANY_SIZE, ANY_SIZE, "a bitmap"};
}

const char* type_name(int type) {
  switch (type) {
    case DAT_BITMAP: return "a bitmap";
    case DAT_FONT: return "a font";
    case DAT_PALETTE: return "a palette";
    default: return "an object";
  }
}

}  // namespace

std::string check_datafile(const DATAFILE* data) {
  if (!data) return "gfx.dat holds nothing";
  for (int i = 0; i < DATA_OBJECT_COUNT; ++i) {
    const Expected e = expected_object(i);
    const std::string name = "gfx.dat object " + std::to_string(i) + " (" + e.what + ")";
    // DAT_END closes the library's object array, so returning here keeps the loop from indexing
    // beyond a file with too few objects.
    if (data[i].type == DAT_END) return name + " is missing: the file is truncated";
    // Type and pointer are settled first, because the cast below relies on both.
    if (data[i].type != e.type || !data[i].dat) return name + " should be " + type_name(e.type);
    if (e.type == DAT_BITMAP) {
      const BITMAP* b = static_cast<const BITMAP*>(data[i].dat);
      // The sizes are minimums: a wider or taller picture passes, and its surplus is no error.
      if (b->w < e.min_w || b->h < e.min_h)
        return name + " should be at least " + std::to_string(e.min_w) + " x " +
               std::to_string(e.min_h) + " but is " + std::to_string(b->w) + " x " +
               std::to_string(b->h);
    }
  }
  return std::string();
}
