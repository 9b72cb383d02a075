// The table of the five best scores, and reading and writing its file.
#pragma once

#include <cstdint>
#include <string>

constexpr int HIGH_SCORE_ROWS = 5;
constexpr int HIGH_SCORE_NAME_BYTES = 16;

struct HighScoreEntry {
  std::int32_t score;
  char name[HIGH_SCORE_NAME_BYTES];
};

// Rows 0-4 are the table; row 5 is the candidate row of an insertion.
extern HighScoreEntry g_high_scores[HIGH_SCORE_ROWS + 1];

void reset_high_scores(const char* name, int score);
// -1 when read, 0 when the file cannot be opened. Only a regular file (or a
// link to one) is read: anything else counts as missing and leaves the table.
int load_high_scores(const char* file_name);
// -1 once the new table is durably in place, folder entry included; 0 when
// anything failed, and then the old file is as it was unless only that last
// flush of the folder failed. A link is kept: the file it leads to is
// replaced. A directory, FIFO or device at the name is left alone.
int save_high_scores(const char* file_name);
void insert_high_score(const char* name, int score);
int compare_high_scores(const void* a, const void* b);

// Copies plain text: at most 16 characters, then a zero when there is room;
// the bytes after that zero keep what they held.
void store_high_score_name(HighScoreEntry& row, const char* name);
// The row's name: up to the first zero byte, or all 16 bytes.
std::string high_score_name(const HighScoreEntry& row);
