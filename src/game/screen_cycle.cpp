#include "game/screen_cycle.h"

#include <cstdio>
#include <string>

#include "app/base/close_request.h"
#include "front/title.h"
#include "store/high_scores.h"
#include "store/recording_file.h"

// An empty row is no one's: any score takes it, and the save keeps it, since
// the file leaves empty rows out.
bool score_earns_a_row(int score) {
  const HighScoreEntry& last = g_high_scores[HIGH_SCORE_ROWS - 1];
  return last.empty || score > last.score;
}

bool save_scores(const char* score_file) {
  const ScoreSave saved = save_high_scores(score_file);
  if (saved.saved) return true;
  std::fprintf(stderr, "zirkulon: the scores were not saved to %s: %s\n", score_file,
               saved.why.c_str());
  return false;
}

namespace {

// `rows_unsaved` is kept up to date on every screen, so that a close on any
// of them knows what a failed save left waiting.
void play_one_game_keeping(const CycleScreens& screens, const char* score_file,
                           bool& rows_unsaved) {
  Recording recording;
  const int score = screens.play_game(&recording);
  const bool entered_a_row = score_earns_a_row(score);
  if (entered_a_row) {
    screens.enter_name(score);
    keep_replay_with_last_row(recording);
    rows_unsaved = true;
  }
  if (rows_unsaved) rows_unsaved = !save_scores(score_file);
  int chosen = 0;
  if (entered_a_row) {
    const int entered = row_of_last_insertion(g_high_scores);
    if (entered >= 0) chosen = entered;
  }
  screens.show_high_scores(chosen, !rows_unsaved);
}

}  // namespace

bool play_one_game(const CycleScreens& screens, const char* score_file, bool rows_unsaved) {
  play_one_game_keeping(screens, score_file, rows_unsaved);
  return rows_unsaved;
}

void run_screen_cycle(const CycleScreens& screens, const char* score_file) {
  int choice = 0;
  bool rows_unsaved = false;
  bool demo_played = false;
  try {
    while (choice != TITLE_QUIT) {
      choice = screens.run_title(demo_played);
      demo_played = false;
      if (choice == TITLE_PLAY) play_one_game_keeping(screens, score_file, rows_unsaved);
      if (choice == TITLE_IDLE) demo_played = !screens.play_demo();
      if (choice == TITLE_OPTIONS && screens.run_options) screens.run_options();
    }
  } catch (const CloseRequested&) {
    // The close button and a signal to end save only what a failed save
    // left waiting; a normal quit saves again whatever it holds.
    if (rows_unsaved) save_scores(score_file);
    throw;
  }
}
