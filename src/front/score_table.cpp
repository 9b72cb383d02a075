// The table of the five best scores, shown after every game until a key
// other than the ones that choose and watch a row.
#include "front/score_table.h"

#include <string>

#include "app/base/close_request.h"
#include "app/display/screen.h"
#include "app/display/screen_layout.h"
#include "app/input/pad_codes.h"
#include "app/input/platform/key_presses.h"
#include "app/loop/waits.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"
#include "store/recording_file.h"

namespace {
constexpr int KEY_SHIFT = 8;
}  // namespace

TableAction score_table_take_key(int& chosen, int scancode) {
  if (scancode == KEY_UP) {
    if (chosen > 0) --chosen;
    return TableAction::MOVED;
  }
  if (scancode == KEY_DOWN) {
    if (chosen < HIGH_SCORE_ROWS - 1) ++chosen;
    return TableAction::MOVED;
  }
  return scancode == KEY_ENTER ? TableAction::WATCH : TableAction::LEAVE;
}

const char* const SCORES_NOT_SAVED_TEXT = "SCORES NOT SAVED";

void draw_score_table(BITMAP* target, BITMAP* background, FONT* text_font,
                      const HighScoreEntry* rows, int chosen, bool chosen_has_replay, bool saved) {
  blit(background, target, 0, 0, 0, 0, target->w, target->h);
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    const int y = SCORE_FIRST_ROW_Y + SCORE_ROW_SPACING * i;
    const std::string name = high_score_name(rows[i]);
    if (i == chosen)
      textprintf_ex(target, text_font, SCORE_MARKER_X, y, TEXT_COLOUR, -1, "%s", CHOSEN_MARKER);
    textprintf_ex(target, text_font, SCORE_NAME_X, y, TEXT_COLOUR, -1, "%s", name.c_str());
    // An empty row has no score to show: it is no one's yet.
    if (!rows[i].empty)
      textprintf_ex(target, text_font, SCORE_VALUE_X, y, TEXT_COLOUR, -1, "%i",
                    static_cast<int>(rows[i].score));
  }
  textout_centre_ex(target, text_font, SCORE_TABLE_KEYS, target->w / 2, SCORE_KEYS_Y, LINE_COLOUR,
                    -1);
  if (!saved)
    textout_centre_ex(target, text_font, SCORES_NOT_SAVED_TEXT, target->w / 2, SCORE_UNSAVED_Y,
                      TEXT_COLOUR, -1);
  else if (chosen >= 0 && !chosen_has_replay)
    textprintf_centre_ex(target, text_font, target->w / 2, SCORE_NO_REPLAY_Y, TEXT_COLOUR, -1, "%s",
                         NO_REPLAY);
}

void wait_for_fresh_key() {
  drain_keyboard();
  wait_for_keypress();
  drain_keyboard();
}

namespace {

void show_table(int chosen, const TableReplays& replays, bool saved) {
  draw_score_table(g_back_buffer, data_bitmap(OBJ_SCORES_BACKGROUND), g_font, g_high_scores, chosen,
                   !replays.paths[chosen].empty(), saved);
  present();
}

}  // namespace

void show_high_scores(int chosen, TableReplays replays, bool saved) {
  // A close that came during name entry ends the run before anything is drawn.
  throw_if_close_requested();
  if (chosen < 0 || chosen >= HIGH_SCORE_ROWS) chosen = 0;
  show_table(chosen, replays, saved);
  RGB* game_palette = data_palette(OBJ_GAME_PALETTE);
  fade_between(g_white_palette, game_palette, FADE_IN_SPEED);
  drain_keyboard();
  PressReader pads(game_key_latch());
  for (;;) {
    const KeyOrPad got = wait_for_key_or_pad(pads);
    // A pad chooses, watches and goes back (button 1); its other presses
    // do nothing here.
    const int scancode =
        got.pad_code != 0 ? menu_key_of_pad(got.pad_code) : got.key_value >> KEY_SHIFT;
    if (scancode == 0) continue;
    const TableAction action = score_table_take_key(chosen, scancode);
    if (action == TableAction::LEAVE) break;
    if (action == TableAction::WATCH && !replays.paths[chosen].empty()) {
      Recording recording;
      if (replays.watch && load_replay(replays.paths[chosen], &recording)) {
        fade_between(game_palette, g_white_palette, FADE_OUT_SPEED);
        replays.watch(recording);
        // The key that left the replay is not the table's.
        wait_until_no_key_down();
        drain_keyboard();
        pads.forget_presses();
        show_table(chosen, replays, saved);
        fade_between(g_white_palette, game_palette, FADE_IN_SPEED);
        continue;
      }
      // Refused: shown as none from now on.
      replays.paths[chosen].clear();
    }
    show_table(chosen, replays, saved);
  }
  drain_keyboard();
  fade_between(game_palette, g_white_palette, FADE_OUT_SPEED);
  clear_for_handover();
}
