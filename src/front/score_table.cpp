// The table of the five best scores, shown after every game until a key.
#include "front/score_table.h"

#include <string>

#include "app/close_request.h"
#include "app/images.h"
#include "app/palette_indices.h"
#include "app/screen_layout.h"
#include "app/system.h"
#include "app/waits.h"

const char* const SCORES_NOT_SAVED_TEXT = "SCORES NOT SAVED";

void draw_score_table(BITMAP* target, BITMAP* background, FONT* text_font,
                      const HighScoreEntry* rows, bool saved) {
  blit(background, target, 0, 0, 0, 0, target->w, target->h);
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    const int y = SCORE_FIRST_ROW_Y + SCORE_ROW_SPACING * i;
    const std::string name = high_score_name(rows[i]);
    textprintf_ex(target, text_font, SCORE_NAME_X, y, TEXT_COLOUR, -1, "%s", name.c_str());
    textprintf_ex(target, text_font, SCORE_VALUE_X, y, TEXT_COLOUR, -1, "%i",
                  static_cast<int>(rows[i].score));
  }
  if (!saved)
    textout_centre_ex(target, text_font, SCORES_NOT_SAVED_TEXT, target->w / 2, SCORE_UNSAVED_Y,
                      TEXT_COLOUR, -1);
}

void wait_for_fresh_key() {
  drain_keyboard();
  wait_for_keypress();
  drain_keyboard();
}

void show_high_scores(bool saved) {
  // A close that came during name entry ends the run before anything is drawn.
  throw_if_close_requested();
  draw_score_table(g_back_buffer, data_bitmap(OBJ_SCORES_BACKGROUND), g_font, g_high_scores, saved);
  present();
  RGB* game_palette = data_palette(OBJ_GAME_PALETTE);
  fade_between(g_white_palette, game_palette, FADE_IN_SPEED);
  wait_for_fresh_key();
  fade_between(game_palette, g_white_palette, FADE_OUT_SPEED);
  clear_to_color(g_back_buffer, HANDOVER_COLOUR);
  clear_to_color(screen, HANDOVER_COLOUR);
}
