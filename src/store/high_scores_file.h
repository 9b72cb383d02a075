// Reading the score file, shared by the load at start-up and the save, which
// reads the table on disk again before it merges into it.
#pragma once

#include <string>

#include "store/high_scores.h"
#include "store/kept_file.h"

enum class ScoreFileRead {
  READ,
  // Nothing at the name, or nothing that is a regular file.
  MISSING,
  // A file is there but could not be opened or read: it must not be replaced.
  UNREADABLE,
  // A file is there but it is no score table: it is kept aside, never cut.
  DAMAGED,
};

// Sets rows 0-4 of `rows` to what the file holds, as the load does; a file
// that cannot be read, or is damaged, leaves them, and `fault` (when given)
// says what is wrong with a damaged one. `open_flags` are added to the open's
// own, for a save that must not follow a link put there since it looked.
ScoreFileRead read_score_file(const char* path, int open_flags, HighScoreEntry* rows,
                              std::string* fault = nullptr);

// One line on stderr: the damaged score file at `path`, what is wrong with it
// and where it was kept aside, or why it could not be.
void report_damaged_score_file(const std::string& path, const std::string& fault, bool kept,
                               const std::string& kept_as_or_why);
