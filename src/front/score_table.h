// The table of the five best scores, shown after every game, and its parts:
// the drawing and the wait.
#pragma once

#include <allegro.h>

#include "store/high_scores.h"

// The background, then rows 0-4: names as plain text, scores in decimal.
void draw_score_table(BITMAP* target, BITMAP* background, FONT* text_font,
                      const HighScoreEntry* rows);

// Discards keys typed before, waits for a key and takes it, so that it does
// not reach the next screen. Throws CloseRequested when the window is closed.
void wait_for_fresh_key();

// The screen: fades in, waits for a key and fades out to white.
void show_high_scores();
