// The table of the five best scores, shown after every game, and its parts:
// the choice of a row, the drawing and the wait. A row whose game was kept
// can be watched again from here.
#pragma once

#include <allegro.h>

#include <array>
#include <string>

#include "store/high_scores.h"
#include "store/recording.h"

// The text under the rows when they could not all be saved.
extern const char* const SCORES_NOT_SAVED_TEXT;
// The keys the table answers, under everything else. Any key other than Up,
// Down and Enter leaves, but the one a player looks for is Esc.
constexpr const char* SCORE_TABLE_KEYS = "Enter: watch   Esc: back";

// What a key does on the table.
enum class TableAction {
  MOVED,  // Up or Down chose another row (or stayed at the end)
  WATCH,  // Enter: watch the chosen row's game
  LEAVE,  // any other key: back to the title
};
// Up and Down move `chosen` within rows 0-4; `scancode` is readkey's high byte.
TableAction score_table_take_key(int& chosen, int scancode);

// The background, then rows 0-4: names as plain text, scores in decimal; a
// marker beside the chosen row, "no replay" under the table when that row
// has no game to watch, and the keys at the foot. A `chosen` of -1 marks nothing. When `saved` is
// false, the line that says the scores were not saved stands in that note's
// place: the game just entered was not kept either.
void draw_score_table(BITMAP* target, BITMAP* background, FONT* text_font,
                      const HighScoreEntry* rows, int chosen = -1, bool chosen_has_replay = true,
                      bool saved = true);
constexpr const char* CHOSEN_MARKER = ">";

// Discards keys typed before, waits for a key and takes it, so that it does
// not reach the next screen. Throws CloseRequested when the window is closed.
void wait_for_fresh_key();

// The recordings of the rows, and how to watch one.
struct TableReplays {
  // Each row's recording file, or empty.
  std::array<std::string, HIGH_SCORE_ROWS> paths;
  // Plays a recording and returns once the viewer is back; null: none.
  void (*watch)(const Recording& recording) = nullptr;
};

// The screen: fades in on the `chosen` row, lets the player choose and watch
// rows, and fades out to white at any other key. `saved` false adds the line
// that the scores were not saved.
void show_high_scores(int chosen, TableReplays replays, bool saved = true);
