/*
 * Fills the table of working bitmaps from the loaded datafile and repaints part of it when the
 * symbols are switched. g_data has to be loaded before load_images, and still be loaded when
 * set_bubble_symbols finds a filled table, because the intro pictures are copied from it again.
 * The table owns its bitmaps until free_images; the font stays part of the datafile.
 */
#include "app/media/images.h"

#include <atomic>
#include <string>

#include "app/base/fatal_error.h"
#include "app/display/platform/frame_copy.h"
#include "app/display/screen.h"
#include "app/display/screen_layout.h"
#include "app/media/palette_indices.h"

DATAFILE* g_data = nullptr;
BITMAP* g_images[IMAGE_SLOT_COUNT] = {};
FONT* g_font = nullptr;

namespace {

std::atomic<bool> g_bubble_symbols{false};

// Both sets must keep the same order: picture 3 is object 8 + 3 = 11 plain and 32 + 3 = 35 with
// symbols.
int intro_object(int picture, bool symbols) {
  return (symbols ? OBJ_INTRO_SYMBOLS_FIRST : OBJ_INTRO_FIRST) + picture;
}

// A missing image would only crash later, far from the cause.
BITMAP* must_copy(int object) {
  BITMAP* copy = copy_bitmap(data_bitmap(object));
  if (!copy) {
    const std::string text =
        "Unable to create a bitmap for datafile object " + std::to_string(object);
    fatal_error(text.c_str());
  }
  return copy;
}

BITMAP* must_make(int width, int height) {
  BITMAP* b = make_bitmap(width, height);
  if (!b) {
    const std::string text =
        "Unable to create a " + std::to_string(width) + " x " + std::to_string(height) + " bitmap";
    fatal_error(text.c_str());
  }
  return b;
}

// The border is what the second fill leaves uncovered. rectfill includes both corners, hence the
// extra 1: a 100-wide panel with a border of 2 is filled from 2 to 97.
void paint_panel(BITMAP* panel) {
  clear_to_color(panel, TEXT_COLOUR);
  rectfill(panel, PANEL_BORDER, PANEL_BORDER, panel->w - 1 - PANEL_BORDER,
           panel->h - 1 - PANEL_BORDER, BACKGROUND_COLOUR);
}

}  // namespace

BITMAP* make_bitmap(int width, int height) {
  BITMAP* b = nullptr;
  // Video bitmaps only exist once a display does.
  if (gfx_driver) b = make_off_screen_video_bitmap(width, height);
  // Reached without a display and also when the video attempt gave null.
  if (!b) b = create_bitmap(width, height);
  return b;
}

BITMAP* copy_bitmap(BITMAP* source) {
  BITMAP* copy = make_bitmap(source->w, source->h);
  if (copy) blit(source, copy, 0, 0, 0, 0, source->w, source->h);
  return copy;
}

// Old pointers are dropped here, not destroyed, so a second load needs free_images first. The
// strip has to be copied before the bubble loop, which paints from it.
void load_images() {
  for (BITMAP*& slot : g_images) slot = nullptr;
  g_images[SLOT_BUBBLE_STRIP] = must_copy(OBJ_BUBBLE_STRIP);
  g_images[SLOT_FIGURE] = must_copy(OBJ_FIGURE);
  g_images[SLOT_FIGURE_WORRIED] = must_copy(OBJ_FIGURE_WORRIED);
  for (int i = 0; i < FLYER_FRAME_COUNT; ++i)
    g_images[SLOT_FLYER_0 + i] = must_copy(OBJ_FLYER_0 + i);
  g_images[SLOT_STAMP] = must_copy(OBJ_STAMP);
  g_images[SLOT_GAME_OVER_PICTURE] = must_copy(OBJ_GAME_OVER_PICTURE);
  for (int i = 0; i < INTRO_PICTURE_COUNT; ++i)
    g_images[SLOT_INTRO_FIRST + i] = must_copy(intro_object(i, bubble_symbols_on()));
  g_images[SLOT_BOTTOM_PANEL] = must_make(screen_width(), PANEL_HEIGHT);
  g_images[SLOT_SIDE_PIECE] = must_make(SIDE_PIECE_WIDTH, SIDE_PIECE_HEIGHT);

  for (int i = 0; i < BUBBLE_COLOURS; ++i) {
    BITMAP* bubble = must_make(BUBBLE_SIZE, BUBBLE_SIZE);
    // Board colours count from 1 and the loop from 0, so i = 2 paints colour 3 into slot 25.
    paint_bubble(bubble, g_images[SLOT_BUBBLE_STRIP], 1 + i, bubble_symbols_on());
    g_images[SLOT_BUBBLE_FIRST + i] = bubble;
  }

  // Borrowed: free_images leaves it alone, and it is valid only as long as g_data.
  g_font = static_cast<FONT*>(g_data[OBJ_FONT].dat);

  paint_panel(g_images[SLOT_BOTTOM_PANEL]);
  paint_panel(g_images[SLOT_SIDE_PIECE]);
}

// The fill works on the 32 x 32 copy alone, so it never reaches the pop
// frames; the symbol goes on after it, so the fill never meets the symbol.
void paint_bubble(BITMAP* bubble, BITMAP* strip, int board_colour, bool symbols) {
  blit(strip, bubble, 0, 0, 0, 0, BUBBLE_SIZE, BUBBLE_SIZE);
  floodfill(bubble, BUBBLE_SIZE / 2, BUBBLE_SIZE / 2, bubble_colour(board_colour));
  if (!symbols) return;
  // Colour 1 takes the first symbol cell, colour 3 the one two cells further right. The masked
  // copy skips the mask colour, so the filled body shows around the symbol.
  const int cell = FIRST_SYMBOL_CELL + board_colour - 1;
  masked_blit(strip, bubble, cell * BUBBLE_SIZE, 0, 0, 0, BUBBLE_SIZE, BUBBLE_SIZE);
}

bool bubble_symbols_on() { return g_bubble_symbols.load(); }

// Paints into the existing bitmaps, so pointers to them stay valid. Without a strip the table is
// not built, and the stored flag alone takes effect at the next load_images.
void set_bubble_symbols(bool on) {
  g_bubble_symbols.store(on);
  BITMAP* const strip = g_images[SLOT_BUBBLE_STRIP];
  if (!strip) return;
  for (int i = 0; i < BUBBLE_COLOURS; ++i)
    if (g_images[SLOT_BUBBLE_FIRST + i])
      paint_bubble(g_images[SLOT_BUBBLE_FIRST + i], strip, 1 + i, on);
  for (int i = 0; i < INTRO_PICTURE_COUNT; ++i) {
    BITMAP* source = data_bitmap(intro_object(i, on));
    if (g_images[SLOT_INTRO_FIRST + i])
      blit(source, g_images[SLOT_INTRO_FIRST + i], 0, 0, 0, 0, source->w, source->h);
  }
}

void free_images() {
  for (BITMAP*& slot : g_images) {
    if (slot) destroy_bitmap(slot);
    slot = nullptr;
  }
}
