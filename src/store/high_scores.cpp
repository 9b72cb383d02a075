// The table of the five best scores.
#include "store/high_scores.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

HighScoreEntry g_high_scores[HIGH_SCORE_ROWS + 1];

namespace {
constexpr int ALL_ROWS = HIGH_SCORE_ROWS + 1;
constexpr int CANDIDATE_ROW = HIGH_SCORE_ROWS;
constexpr char FIRST_PRINTABLE = ' ';
constexpr char LAST_PRINTABLE = '~';
constexpr char UNPRINTABLE_SHOWN_AS = '?';

// What reset gave each row, stored into a zeroed row as at program start.
HighScoreEntry g_default_row;
// The rows inserted since the last reset, load or save, whole as they went
// into row 5: a save adds these, and only these, to the table on disk.
std::vector<HighScoreEntry> g_new_rows;
// The recordings that go with those rows.
std::vector<std::string> g_new_replays;
// The row inserted last in this run, and whether there was one.
HighScoreEntry g_last_inserted;
bool g_any_inserted = false;

void forget_new_rows() {
  g_new_rows.clear();
  g_new_replays.clear();
}

// A new row goes below the rows it ties with, as the recordings of tied rows
// are ordered: stable, which qsort need not be.
void insert_row(HighScoreEntry* table, const HighScoreEntry& row) {
  table[CANDIDATE_ROW] = row;
  std::stable_sort(table, table + ALL_ROWS, [](const HighScoreEntry& a, const HighScoreEntry& b) {
    return compare_high_scores(&a, &b) < 0;
  });
}

}  // namespace

void store_high_score_name(HighScoreEntry& row, const char* name) {
  int i = 0;
  while (i < HIGH_SCORE_NAME_BYTES && name[i] != '\0') {
    // The file's reader takes printable text only.
    const bool printable = name[i] >= FIRST_PRINTABLE && name[i] <= LAST_PRINTABLE;
    row.name[i] = printable ? name[i] : UNPRINTABLE_SHOWN_AS;
    ++i;
  }
  if (i < HIGH_SCORE_NAME_BYTES) row.name[i] = '\0';
}

std::string high_score_name(const HighScoreEntry& row) {
  const void* end = std::memchr(row.name, '\0', HIGH_SCORE_NAME_BYTES);
  const std::size_t length = end ? static_cast<const char*>(end) - row.name
                                 : static_cast<std::size_t>(HIGH_SCORE_NAME_BYTES);
  return std::string(row.name, length);
}

void reset_high_scores(const char* name, int score) {
  g_default_row = HighScoreEntry{};
  store_high_score_name(g_default_row, name);
  g_default_row.score = score;
  forget_new_rows();
  g_any_inserted = false;
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    store_high_score_name(g_high_scores[i], name);
    g_high_scores[i].score = score;
    g_high_scores[i].empty = false;
  }
}

// Second minus first, so the sort runs from high to low; widened so that
// extreme scores cannot wrap the sign.
int compare_high_scores(const void* a, const void* b) {
  const auto& first_row = *static_cast<const HighScoreEntry*>(a);
  const auto& second_row = *static_cast<const HighScoreEntry*>(b);
  if (first_row.empty != second_row.empty) return first_row.empty ? 1 : -1;
  const std::int64_t first = first_row.score;
  const std::int64_t second = second_row.score;
  const std::int64_t difference = second - first;
  if (difference > INT32_MAX) return INT32_MAX;
  if (difference < INT32_MIN) return INT32_MIN;
  return static_cast<int>(difference);
}

void insert_high_score(const char* name, int score) {
  HighScoreEntry row = g_high_scores[CANDIDATE_ROW];
  store_high_score_name(row, name);
  row.score = score;
  row.empty = false;
  g_new_rows.push_back(row);
  g_last_inserted = row;
  g_any_inserted = true;
  insert_row(g_high_scores, row);
}

void default_high_scores(HighScoreEntry* table) {
  for (int i = 0; i < ALL_ROWS; ++i)
    table[i] = i < HIGH_SCORE_ROWS ? g_default_row : HighScoreEntry{};
}

void merge_new_high_scores(HighScoreEntry* table) {
  for (const HighScoreEntry& row : g_new_rows) insert_row(table, row);
}

void adopt_saved_high_scores(const HighScoreEntry* table) {
  std::copy(table, table + ALL_ROWS, g_high_scores);
  forget_new_rows();
}

void forget_new_high_scores() { forget_new_rows(); }

void attach_replay_to_last_new_row(std::string encoded) {
  if (!g_new_rows.empty()) g_new_replays.push_back(std::move(encoded));
}

std::vector<std::string> new_row_replays() { return g_new_replays; }

int row_of_last_insertion(const HighScoreEntry* rows) {
  if (!g_any_inserted) return -1;
  const std::string name = high_score_name(g_last_inserted);
  // A row goes in below the rows it ties with, so it is the last of them.
  for (int i = HIGH_SCORE_ROWS - 1; i >= 0; --i)
    if (!rows[i].empty && rows[i].score == g_last_inserted.score &&
        high_score_name(rows[i]) == name)
      return i;
  return -1;
}
