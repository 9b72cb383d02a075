// The play screen: one whole game, from the opening wipe to the game-over
// sequence. Returns the final score.
#pragma once

int play_game();
