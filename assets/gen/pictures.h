// Every picture of gfx.dat; each function returns a new 8-bit bitmap that the
// caller owns. Game pictures use the game palette, intro frames grey levels.
#pragma once

#include <allegro.h>

namespace gen {

constexpr int CELL = 32;
constexpr int SCREEN_SIZE = 400;
constexpr int FIGURE_FRAME_W = 70;
constexpr int FIGURE_FRAME_H = 75;
constexpr int INTRO_FRAMES = 12;
constexpr int FLYER_FRAMES = 3;

BITMAP* make_bubble_strip();        // template, marked frame, burst frame
BITMAP* make_figure_sheet(bool worried);
BITMAP* make_stamp();
BITMAP* make_flyer(int frame);
BITMAP* make_column_marker();
BITMAP* make_game_over_picture();
BITMAP* make_title_background();
BITMAP* make_menu_item(const char* label, bool highlighted);
BITMAP* make_scores_background();
BITMAP* make_name_background();
BITMAP* make_intro_frame(int frame);
BITMAP* make_font_sheet();
BITMAP* make_splash();

// Where the game draws text on the two score screens; the backgrounds keep
// these places calm.
constexpr int SCORE_ROW_Y[5] = {108, 143, 178, 213, 248};
constexpr int SCORE_NAME_X = 80;
constexpr int SCORE_VALUE_X = 290;
constexpr int NAME_ENTRY_Y = 190;
constexpr int FONT_CELL_W = 12;
constexpr int FONT_CELL_H = 20;
// Menu items sit at these heights of the title screen.
constexpr int PLAY_ITEM_Y = 126;
constexpr int QUIT_ITEM_Y = 185;
constexpr int MENU_ITEM_H = 52;

}  // namespace gen
