// Every picture of gfx.dat; each function returns a new 8-bit bitmap that the
// caller owns. Game pictures use the game palette, intro frames grey levels.
#pragma once

#include <allegro.h>

#include "app/display/screen_layout.h"
#include "app/media/images.h"

namespace gen {

BITMAP* make_bubble_strip();  // template, marked frame, burst frame, symbols
BITMAP* make_figure_sheet(bool worried);
BITMAP* make_stamp();
BITMAP* make_flyer(int frame);
BITMAP* make_column_marker();
BITMAP* make_game_over_picture();
// With `symbols`, every bubble carries its colour's symbol.
BITMAP* make_title_background(bool symbols);
BITMAP* make_menu_item(const char* label, bool highlighted);
BITMAP* make_scores_background();
// The options screen's background and its controls page's: `title` over the
// sky, the rows left for the game to write.
BITMAP* make_options_background(const char* title);
// The chosen options row's panel, masked, drawn under its text.
BITMAP* make_options_row_lit();
BITMAP* make_name_background();
BITMAP* make_intro_frame(int frame, bool symbols);
BITMAP* make_font_sheet();
BITMAP* make_splash();

// The font sheet's cell for one glyph.
constexpr int FONT_CELL_W = 12;
constexpr int FONT_CELL_H = 20;
// The menu items' pictures, each ending above the next item's top.
constexpr int MENU_ITEM_H = 46;
static_assert(PLAY_ITEM_Y + MENU_ITEM_H <= OPTIONS_ITEM_Y, "the title's menu items overlap");
static_assert(OPTIONS_ITEM_Y + MENU_ITEM_H <= QUIT_ITEM_Y, "the title's menu items overlap");
static_assert(QUIT_ITEM_Y + MENU_ITEM_H <= TITLE_CONTROLS_Y, "the title's keys run into the menu");
static_assert(TITLE_PANEL_Y + TITLE_PANEL_H < MENU_ITEM_H, "the lit panel overruns its item");

}  // namespace gen
