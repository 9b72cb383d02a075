// The cycle of screens between start-up and shutdown: the title, and after
// each game the name entry when the score earns a row, then the score table.
#pragma once

#include "store/recording.h"

// The screens the cycle runs. The game gives it the real ones; a test gives
// it stand-ins that need no window.
struct CycleScreens {
  int (*run_title)();
  int (*play_game)(Recording* recorded);
  void (*enter_name)(int score);
  // `chosen_row`: the row the table opens on.
  void (*show_high_scores)(int chosen_row);
  // The title was left alone: the demo plays.
  void (*play_demo)();
};

// A score earns a row when it beats the last of the five kept rows; a tie
// does not.
bool score_earns_a_row(int score);
// One game and the screens after it. A name entered is saved to `score_file`
// at once with the game's recording, so that a closed window or a killed
// process cannot lose them. The table opens on the row just entered, or on
// the best row.
void play_one_game(const CycleScreens& screens, const char* score_file);
// The title, and a game whenever it answers play, the demo whenever it was
// left alone, until it answers quit.
void run_screen_cycle(const CycleScreens& screens, const char* score_file);
