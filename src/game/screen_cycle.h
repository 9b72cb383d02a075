// The cycle of screens between start-up and shutdown: the title, and after
// each game the name entry when the score earns a row, then the score table.
#pragma once

#include "store/recording.h"

// The screens the cycle runs. The game gives it the real ones; a test gives
// it stand-ins that need no window.
struct CycleScreens {
  // `demo_played`: the title comes back from a demo that played to its end,
  // so its next demo waits until the player has done something.
  int (*run_title)(bool demo_played);
  int (*play_game)(Recording* recorded);
  void (*enter_name)(int score);
  // `chosen_row`: the row the table opens on; `saved` is false when rows on
  // show could not be written to the file.
  void (*show_high_scores)(int chosen_row, bool saved);
  // The title was left alone: the demo plays. True when the player ended it.
  bool (*play_demo)();
  // The title's options item: the options screen, then the title again.
  void (*run_options)();
};

// A score earns a row when it beats the last of the five kept rows, or that
// row is empty; a tie does not.
bool score_earns_a_row(int score);
// Saves the table to `score_file`. When that fails, one line on stderr says
// so and why; the game goes on. True when saved.
bool save_scores(const char* score_file);
// One game and the screens after it. A name entered is saved to `score_file`
// at once with the game's recording, so that a closed window or a killed
// process cannot lose them; so are rows an earlier save could not write
// (`rows_unsaved`), and the score table tells when rows are left unsaved. The
// table opens on the row just entered, or on the best row. Returns whether
// rows are still unsaved.
bool play_one_game(const CycleScreens& screens, const char* score_file, bool rows_unsaved = false);
// The title, and a game whenever it answers play, the options screen when
// it answers options, the demo whenever it was left alone, until it answers
// quit. One demo for each spell of leaving the
// title alone: one that plays to its end is not followed by another until
// the player does something. A close request (CloseRequested) leaves it too,
// once it has saved the rows a failed save left waiting.
void run_screen_cycle(const CycleScreens& screens, const char* score_file);
