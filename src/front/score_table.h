// The table of the five best scores, shown after every game, and its parts:
// the drawing and the wait.
#pragma once

#include <allegro.h>

#include "store/high_scores.h"

// The text under the rows when they could not all be saved.
extern const char* const SCORES_NOT_SAVED_TEXT;

// The background, then rows 0-4: names as plain text, scores in decimal; and
// when `saved` is false, a line that says the scores were not saved.
void draw_score_table(BITMAP* target, BITMAP* background, FONT* text_font,
                      const HighScoreEntry* rows, bool saved = true);

// Discards keys typed before, waits for a key and takes it, so that it does
// not reach the next screen. Throws CloseRequested when the window is closed.
void wait_for_fresh_key();

// The screen: fades in, waits for a key and fades out to white. `saved`
// false adds the line that the scores were not saved.
void show_high_scores(bool saved);
