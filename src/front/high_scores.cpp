// The table of the five best scores.
#include "front/high_scores.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

HighScoreEntry g_high_scores[HIGH_SCORE_ROWS + 1];

namespace {
constexpr int ALL_ROWS = HIGH_SCORE_ROWS + 1;
constexpr int CANDIDATE_ROW = HIGH_SCORE_ROWS;
}  // namespace

// The name must end in a zero or offer at least 16 readable bytes.
void store_high_score_name(HighScoreEntry& row, const char* name) {
  int i = 0;
  while (i < HIGH_SCORE_NAME_BYTES && name[i] != '\0') {
    row.name[i] = name[i];
    ++i;
  }
  if (i < HIGH_SCORE_NAME_BYTES) row.name[i] = '\0';
}

std::string high_score_name(const HighScoreEntry& row) {
  // A 16-character name has no zero after it, so the search stops at the field's end instead of
  // running on past it.
  const void* end = std::memchr(row.name, '\0', HIGH_SCORE_NAME_BYTES);
  const std::size_t length =
      end ? static_cast<const char*>(end) - row.name : static_cast<std::size_t>(HIGH_SCORE_NAME_BYTES);
  return std::string(row.name, length);
}

void reset_high_scores(const char* name, int score) {
  // The candidate row is left out; an insertion fills it before sorting.
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    store_high_score_name(g_high_scores[i], name);
    g_high_scores[i].score = score;
  }
}

// Second minus first, so the sort runs from high to low; widened so that
// extreme scores cannot wrap the sign.
int compare_high_scores(const void* a, const void* b) {
  const std::int64_t first = static_cast<const HighScoreEntry*>(a)->score;
  const std::int64_t second = static_cast<const HighScoreEntry*>(b)->score;
  const std::int64_t difference = second - first;
  // Clamping keeps the sign: INT32_MAX against INT32_MIN differ by 4294967295, which cut to 32
  // bits would read as -1 and turn the order round.
  if (difference > INT32_MAX) return INT32_MAX;
  if (difference < INT32_MIN) return INT32_MIN;
  return static_cast<int>(difference);
}

void insert_high_score(const char* name, int score) {
  store_high_score_name(g_high_scores[CANDIDATE_ROW], name);
  g_high_scores[CANDIDATE_ROW].score = score;
  // The lowest of the six sinks into the candidate row, to be overwritten next time: 25 added to
  // 50, 40, 30, 20, 10 pushes out the 10.
  std::qsort(g_high_scores, ALL_ROWS, sizeof(HighScoreEntry), compare_high_scores);
}
