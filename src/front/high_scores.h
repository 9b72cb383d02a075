// The table of the five best scores and its 90-byte file.
#pragma once

#include <cstdint>

constexpr int HIGH_SCORE_ROWS = 5;
constexpr int HIGH_SCORE_NAME_BYTES = 16;

struct HighScoreEntry {
  std::int32_t score;
  char name[HIGH_SCORE_NAME_BYTES];
};

// Rows 0-4 are the table; row 5 is the candidate row of an insertion.
extern HighScoreEntry g_high_scores[HIGH_SCORE_ROWS + 1];

void reset_high_scores(const char* name, int score);
int load_high_scores(const char* file_name);
int save_high_scores(const char* file_name);
void insert_high_score(const char* name, int score);
int compare_high_scores(const void* a, const void* b);
