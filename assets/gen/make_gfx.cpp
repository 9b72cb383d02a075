// Paints every picture of gfx.dat into a work directory and lists them, in
// datafile order, for the packing step:  make_gfx <work dir>
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "palette.h"
#include "pictures.h"

using namespace gen;

namespace {

PALETTE g_game_palette;
PALETTE g_grey_palette;
std::string g_dir;
FILE* g_manifest = nullptr;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "make_gfx: %s\n", what.c_str());
  std::exit(1);
}

// Saves the picture and lists it as the next datafile object.
void add(const char* name, const char* type, BITMAP* picture, RGB* pal) {
  if (!picture) fail(std::string("could not paint ") + name);
  const std::string file = g_dir + "/" + name + ".pcx";
  if (save_pcx(file.c_str(), picture, pal) != 0) fail("could not write " + file);
  destroy_bitmap(picture);
  std::fprintf(g_manifest, "%s %s\n", type, file.c_str());
}

void add_palette(const char* name, RGB* pal) { add(name, "PAL", create_bitmap_ex(8, 1, 1), pal); }

// The game recolours the template by flood-filling from its centre: every
// body pixel must be reachable from there, or a bubble would keep grey specks.
void check_template(BITMAP* strip) {
  BITMAP* copy = create_bitmap_ex(8, CELL, CELL);
  blit(strip, copy, 0, 0, 0, 0, CELL, CELL);
  floodfill(copy, CELL / 2, CELL / 2, BUBBLE_FIRST);
  int left = 0;
  for (int y = 0; y < CELL; ++y)
    for (int x = 0; x < CELL; ++x)
      if (getpixel(copy, x, y) == TEMPLATE_BODY) {
        ++left;
        std::fprintf(stderr, "make_gfx: body pixel (%d, %d) is cut off from the centre\n", x, y);
      }
  destroy_bitmap(copy);
  if (getpixel(strip, CELL / 2, CELL / 2) != TEMPLATE_BODY) fail("the template's centre is not body");
  if (left) fail("the template body is not one joined region");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) fail("usage: make_gfx <work dir>");
  g_dir = argv[1];
  if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) fail("Allegro would not start");
  set_color_depth(8);
  set_color_conversion(COLORCONV_NONE);
  make_game_palette(g_game_palette);
  make_grey_palette(g_grey_palette);

  g_manifest = std::fopen((g_dir + "/objects.txt").c_str(), "w");
  if (!g_manifest) fail("cannot write the object list in " + g_dir);

  BITMAP* strip = make_bubble_strip();
  check_template(strip);
  add("o00_bubbles", "BMP", strip, g_game_palette);
  add("o01_stamp", "BMP", make_stamp(), g_game_palette);
  add("o02_font", "FONT", make_font_sheet(), g_game_palette);
  add("o03_game_over", "BMP", make_game_over_picture(), g_game_palette);
  for (int i = 0; i < FLYER_FRAMES; ++i)
    add(("o0" + std::to_string(4 + i) + "_flyer").c_str(), "BMP", make_flyer(i), g_game_palette);
  add("o07_marker", "BMP", make_column_marker(), g_game_palette);
  for (int i = 0; i < INTRO_FRAMES; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "o%02d_intro", 8 + i);
    add(name, "BMP", make_intro_frame(i), g_grey_palette);
  }
  add_palette("o20_intro_palette", g_grey_palette);
  add_palette("o21_game_palette", g_game_palette);
  add("o22_scores", "BMP", make_scores_background(), g_game_palette);
  add("o23_name_entry", "BMP", make_name_background(), g_game_palette);
  add("o24_figure", "BMP", make_figure_sheet(false), g_game_palette);
  add("o25_figure_worried", "BMP", make_figure_sheet(true), g_game_palette);
  add("o26_title", "BMP", make_title_background(), g_game_palette);
  add("o27_quit_lit", "BMP", make_menu_item("QUIT", true), g_game_palette);
  add("o28_quit", "BMP", make_menu_item("QUIT", false), g_game_palette);
  add("o29_play_lit", "BMP", make_menu_item("PLAY", true), g_game_palette);
  add("o30_play", "BMP", make_menu_item("PLAY", false), g_game_palette);
  std::fclose(g_manifest);

  BITMAP* splash = make_splash();
  if (save_bitmap((g_dir + "/allegro.tga").c_str(), splash, g_game_palette) != 0) fail("could not write allegro.tga");
  destroy_bitmap(splash);
  return 0;
}
