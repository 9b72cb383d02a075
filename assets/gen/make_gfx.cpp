// Paints every picture of gfx.dat into a work directory and lists them, in
// datafile order, for the packing step:  make_gfx <work dir>
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/media/grey_ramp.h"
#include "palette.h"
#include "pictures.h"

using namespace gen;

namespace {

// Both palettes must be filled before the first add, because each picture is saved together with
// the palette it is drawn in.
PALETTE g_game_palette;
PALETTE g_grey_palette;
std::string g_dir;
FILE* g_manifest = nullptr;
// The index the next add call has to name. It goes up by one per call, so at the end it equals the
// number of objects listed.
int g_next_object = 0;

// Leaves through exit, so Allegro's shutdown handler runs and open streams are flushed. Pictures
// and list lines written before the failure stay in the work directory; only the exit status of 1
// tells a caller that the set is incomplete.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "make_gfx: %s\n", what.c_str());
  std::exit(1);
}

// Saves the picture and lists it as the next datafile object, which must be
// the object the game reads it as.
void add(int object, const char* name, const char* type, BITMAP* picture, RGB* pal) {
  // The counter moves on inside the test, so the message takes one off again: naming object 2
  // while 1 is next reports "would land at object 1, not 2".
  if (object != g_next_object++)
    fail(std::string(name) + " would land at object " + std::to_string(g_next_object - 1) +
         ", not " + std::to_string(object));
  // A null picture ends the run here with its name, which is also how a failed allocation in
  // add_palette is reported.
  if (!picture) fail(std::string("could not paint ") + name);
  const std::string file = g_dir + "/" + name + ".pcx";
  if (save_pcx(file.c_str(), picture, pal) != 0) fail("could not write " + file);
  // The picture belongs to this function once passed in, so callers must not touch it afterwards.
  destroy_bitmap(picture);
  std::fprintf(g_manifest, "%s %s\n", type, file.c_str());
}

// The dat tool keeps only the palette of this picture; its one pixel is
// cleared so that every build writes the same bytes.
void add_palette(int object, const char* name, RGB* pal) {
  BITMAP* carrier = create_bitmap_ex(8, 1, 1);
  if (carrier) clear_bitmap(carrier);
  add(object, name, "PAL", carrier, pal);
}

// The game recolours the template by flood-filling from its centre: every
// body pixel must be reachable from there, or a bubble would keep grey specks.
void check_template(BITMAP* strip) {
  // The trial fill runs on a copy of the first cell, since it would otherwise recolour the
  // template that gets saved.
  BITMAP* copy = create_bitmap_ex(8, BUBBLE_SIZE, BUBBLE_SIZE);
  blit(strip, copy, 0, 0, 0, 0, BUBBLE_SIZE, BUBBLE_SIZE);
  // The fill spreads only through pixels joined to the centre and sharing its colour. Any body
  // colour still found afterwards was out of its reach.
  floodfill(copy, BUBBLE_SIZE / 2, BUBBLE_SIZE / 2, FIRST_BUBBLE_COLOUR);
  int left = 0;
  for (int y = 0; y < BUBBLE_SIZE; ++y)
    for (int x = 0; x < BUBBLE_SIZE; ++x)
      if (getpixel(copy, x, y) == TEMPLATE_BODY_COLOUR) {
        ++left;
        std::fprintf(stderr, "make_gfx: body pixel (%d, %d) is cut off from the centre\n", x, y);
      }
  destroy_bitmap(copy);
  // With a centre that is not body, the fill would recolour the wrong region and the pixels
  // reported above would mislead, so this cause is named first.
  if (getpixel(strip, BUBBLE_SIZE / 2, BUBBLE_SIZE / 2) != TEMPLATE_BODY_COLOUR)
    fail("the template's centre is not body");
  // Failing waits until here so that one run lists every stray pixel, not just the first.
  if (left) fail("the template body is not one joined region");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) fail("usage: make_gfx <work dir>");
  g_dir = argv[1];
  // SYSTEM_NONE is enough because everything is painted in memory bitmaps and no window or input
  // is needed.
  if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) fail("Allegro would not start");
  set_color_depth(8);
  set_color_conversion(COLORCONV_NONE);
  make_game_palette(g_game_palette);
  make_grey_ramp(g_grey_palette);

  g_manifest = std::fopen((g_dir + "/objects.txt").c_str(), "w");
  if (!g_manifest) fail("cannot write the object list in " + g_dir);

  // The check has to come before add, which frees the strip.
  BITMAP* strip = make_bubble_strip();
  check_template(strip);
  // The order of these calls is the numbering of the datafile. A picture put in between shifts all
  // later ones, and add stops at the first whose constant no longer agrees.
  add(OBJ_BUBBLE_STRIP, "o00_bubbles", "BMP", strip, g_game_palette);
  add(OBJ_STAMP, "o01_stamp", "BMP", make_stamp(), g_game_palette);
  add(OBJ_FONT, "o02_font", "FONT", make_font_sheet(), g_game_palette);
  add(OBJ_GAME_OVER_PICTURE, "o03_game_over", "BMP", make_game_over_picture(), g_game_palette);
  for (int i = 0; i < FLYER_FRAME_COUNT; ++i)
    add(OBJ_FLYER_0 + i, ("o0" + std::to_string(4 + i) + "_flyer").c_str(), "BMP", make_flyer(i),
        g_game_palette);
  add(OBJ_COLUMN_MARKER, "o07_marker", "BMP", make_column_marker(), g_game_palette);
  for (int i = 0; i < INTRO_PICTURE_COUNT; ++i) {
    char name[32];
    // The digits in a file name are only a label. What add compares is the object number, so a
    // changed constant does not show up here by itself.
    std::snprintf(name, sizeof name, "o%02d_intro", 8 + i);
    add(OBJ_INTRO_FIRST + i, name, "BMP", make_intro_frame(i, false), g_grey_palette);
  }
  add_palette(OBJ_INTRO_PALETTE, "o20_intro_palette", g_grey_palette);
  add_palette(OBJ_GAME_PALETTE, "o21_game_palette", g_game_palette);
  add(OBJ_SCORES_BACKGROUND, "o22_scores", "BMP", make_scores_background(), g_game_palette);
  add(OBJ_NAME_BACKGROUND, "o23_name_entry", "BMP", make_name_background(), g_game_palette);
  add(OBJ_FIGURE, "o24_figure", "BMP", make_figure_sheet(false), g_game_palette);
  add(OBJ_FIGURE_WORRIED, "o25_figure_worried", "BMP", make_figure_sheet(true), g_game_palette);
  add(OBJ_TITLE_BACKGROUND, "o26_title", "BMP", make_title_background(false), g_game_palette);
  add(OBJ_QUIT_HIGHLIGHTED, "o27_quit_lit", "BMP", make_menu_item("QUIT", true), g_game_palette);
  add(OBJ_QUIT_NORMAL, "o28_quit", "BMP", make_menu_item("QUIT", false), g_game_palette);
  add(OBJ_PLAY_HIGHLIGHTED, "o29_play_lit", "BMP", make_menu_item("PLAY", true), g_game_palette);
  add(OBJ_PLAY_NORMAL, "o30_play", "BMP", make_menu_item("PLAY", false), g_game_palette);
  add(OBJ_TITLE_SYMBOLS_BACKGROUND, "o31_title_symbols", "BMP", make_title_background(true),
      g_game_palette);
  for (int i = 0; i < INTRO_PICTURE_COUNT; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "o%02d_intro_symbols", OBJ_INTRO_SYMBOLS_FIRST + i);
    add(OBJ_INTRO_SYMBOLS_FIRST + i, name, "BMP", make_intro_frame(i, true), g_grey_palette);
  }
  add(OBJ_OPTIONS_HIGHLIGHTED, "o44_options_lit", "BMP", make_menu_item("OPTIONS", true),
      g_game_palette);
  add(OBJ_OPTIONS_NORMAL, "o45_options", "BMP", make_menu_item("OPTIONS", false), g_game_palette);
  add(OBJ_OPTIONS_BACKGROUND, "o46_options_screen", "BMP", make_options_background("OPTIONS"),
      g_game_palette);
  add(OBJ_CONTROLS_BACKGROUND, "o47_controls_screen", "BMP", make_options_background("CONTROLS"),
      g_game_palette);
  add(OBJ_OPTIONS_ROW_LIT, "o48_options_row_lit", "BMP", make_options_row_lit(), g_game_palette);
  std::fclose(g_manifest);
  // add catches a wrong position but not a missing tail: leaving out the last call would let all
  // earlier ones match, and only this total would differ.
  if (g_next_object != DATA_OBJECT_COUNT) fail("the datafile is short of objects");

  // The splash is saved beside the datafile's pictures but not listed, so it takes no object
  // number and has to be freed here. Allegro picks the file format from the name's extension.
  BITMAP* splash = make_splash();
  if (save_bitmap((g_dir + "/allegro.tga").c_str(), splash, g_game_palette) != 0)
    fail("could not write allegro.tga");
  destroy_bitmap(splash);
  return 0;
}
