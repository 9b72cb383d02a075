// The loaded datafile, the image table built from it, and the two helpers that
// make working bitmaps.
#pragma once

#include <allegro.h>

#include "app/display/screen_layout.h"
#include "app/media/palette_indices.h"

// Datafile objects, by their fixed index in "gfx.dat".
enum DataObject {
  OBJ_BUBBLE_STRIP = 0,  // template bubble, two pop frames, five symbols, 256 x 32
  OBJ_STAMP = 1,         // stamped onto the sheet at the second cut
  OBJ_FONT = 2,
  OBJ_GAME_OVER_PICTURE = 3,
  OBJ_FLYER_0 = 4,  // 4, 5, 6: the flying sprite's frames
  OBJ_COLUMN_MARKER = 7,
  OBJ_INTRO_FIRST = 8,  // 8..19: the intro pictures
  OBJ_INTRO_PALETTE = 20,
  OBJ_GAME_PALETTE = 21,
  OBJ_SCORES_BACKGROUND = 22,
  OBJ_NAME_BACKGROUND = 23,
  OBJ_FIGURE = 24,
  OBJ_FIGURE_WORRIED = 25,
  OBJ_TITLE_BACKGROUND = 26,
  OBJ_QUIT_HIGHLIGHTED = 27,
  OBJ_QUIT_NORMAL = 28,
  OBJ_PLAY_HIGHLIGHTED = 29,
  OBJ_PLAY_NORMAL = 30,
  // With the symbols on, these take the places of the title and the intro.
  OBJ_TITLE_SYMBOLS_BACKGROUND = 31,
  OBJ_INTRO_SYMBOLS_FIRST = 32,  // 32..43
  OBJ_OPTIONS_HIGHLIGHTED = 44,  // the title's third item
  OBJ_OPTIONS_NORMAL = 45,
  OBJ_OPTIONS_BACKGROUND = 46,   // "OPTIONS" over the sky, no rows: the game writes them
  OBJ_CONTROLS_BACKGROUND = 47,  // the same with "CONTROLS"
  OBJ_OPTIONS_ROW_LIT = 48,      // the chosen row's panel, masked, OPTIONS_ROW_W × OPTIONS_ROW_H
  DATA_OBJECT_COUNT = 49
};

constexpr int INTRO_PICTURE_COUNT = 12;
constexpr int FLYER_FRAME_COUNT = 3;

// Slots of g_images.
enum ImageSlot {
  SLOT_FIGURE = 0,
  SLOT_FIGURE_WORRIED = 1,
  SLOT_BOTTOM_PANEL = 2,
  SLOT_SIDE_PIECE = 3,
  SLOT_FLYER_0 = 4,  // 4, 5, 6
  SLOT_STAMP = 7,
  SLOT_GAME_OVER_PICTURE = 8,
  SLOT_UNUSED = 9,
  SLOT_INTRO_FIRST = 10,  // 10..21
  SLOT_BUBBLE_STRIP = 22,
  SLOT_BUBBLE_FIRST = 23,  // colour k is slot 22 + k
  IMAGE_SLOT_COUNT = 28
};

extern DATAFILE* g_data;
extern BITMAP* g_images[IMAGE_SLOT_COUNT];
extern FONT* g_font;

inline BITMAP* data_bitmap(int object) { return static_cast<BITMAP*>(g_data[object].dat); }
inline RGB* data_palette(int object) { return static_cast<RGB*>(g_data[object].dat); }

// A new bitmap in video memory, else system memory; null when neither works.
BITMAP* make_bitmap(int width, int height);
// A new bitmap holding a copy of `source`; null when none could be made.
BITMAP* copy_bitmap(BITMAP* source);

// Builds the table from g_data. Ends the program through fatal_error when a
// bitmap cannot be made.
void load_images();
// Destroys every bitmap of the table, once; safe to call again.
void free_images();

// Board colour `board_colour`'s bubble into `bubble`: the strip's template
// with its body filled, and with `symbols` the colour's symbol laid over it.
void paint_bubble(BITMAP* bubble, BITMAP* strip, int board_colour, bool symbols);
// Whether the bubbles carry their symbols, on the board, the intro and the
// title. Set before load_images, or after: the table's bubbles and intro
// pictures are made again at once; a board picks them up when it is given
// its images (set_bubble_images), the title when it is shown next.
bool bubble_symbols_on();
void set_bubble_symbols(bool on);
