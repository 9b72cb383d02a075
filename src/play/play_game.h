// One whole game, from the opening wipe to the game-over sequence.
#pragma once

#include <allegro.h>

#include "store/recording.h"

// Plays one game on a board of its own seed; `recorded` gets the game's
// recording, its score included. Returns the final score.
int play_game(Recording* recorded);

// The end of every game: the game-over sequence over `picture`, once a
// KEY_ESC that ended the game is let go, so that it does not cut the sequence
// short as well.
void play_ending(BITMAP* picture);
