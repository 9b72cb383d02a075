#include "game/screen_cycle.h"

#include "front/title.h"
#include "store/high_scores.h"

bool score_earns_a_row(int score) { return score > g_high_scores[HIGH_SCORE_ROWS - 1].score; }

void play_one_game(const CycleScreens& screens, const char* score_file) {
  const int score = screens.play_game();
  if (score_earns_a_row(score)) {
    screens.enter_name(score);
    save_high_scores(score_file);
  }
  screens.show_high_scores();
}

void run_screen_cycle(const CycleScreens& screens, const char* score_file) {
  int choice = 0;
  while (choice != TITLE_QUIT) {
    choice = screens.run_title();
    if (choice == TITLE_PLAY) play_one_game(screens, score_file);
  }
}
