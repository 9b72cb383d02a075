#include "game/screen_cycle.h"

#include "front/title.h"
#include "store/high_scores.h"
#include "store/recording_file.h"

bool score_earns_a_row(int score) { return score > g_high_scores[HIGH_SCORE_ROWS - 1].score; }

void play_one_game(const CycleScreens& screens, const char* score_file) {
  Recording recording;
  const int score = screens.play_game(&recording);
  int chosen = 0;
  if (score_earns_a_row(score)) {
    screens.enter_name(score);
    keep_replay_with_last_row(recording);
    save_high_scores(score_file);
    const int entered = row_of_last_insertion(g_high_scores);
    if (entered >= 0) chosen = entered;
  }
  screens.show_high_scores(chosen);
}

void run_screen_cycle(const CycleScreens& screens, const char* score_file) {
  int choice = 0;
  while (choice != TITLE_QUIT) {
    choice = screens.run_title();
    if (choice == TITLE_PLAY) play_one_game(screens, score_file);
    if (choice == TITLE_IDLE) screens.play_demo();
  }
}
