// Reading the score file, shared by the load at start-up and the save, which
// reads the table on disk again before it merges into it.
#pragma once

#include "store/high_scores.h"
#include "store/kept_file.h"

// What a look at the score file found: READ, MISSING, or UNREADABLE, which
// must never be replaced.
using ScoreFileRead = KeptRead;

// Overlays rows 0-4 of `rows` with what the file holds, as the load does; a
// file that cannot be read leaves them. `open_flags` are added to the open's
// own, for a save that must not follow a link put there since it looked.
ScoreFileRead read_score_file(const char* path, int open_flags, HighScoreEntry* rows);
