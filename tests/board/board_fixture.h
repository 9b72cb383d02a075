// Positions as rows of digits: build a board from them and print one back,
// so a test reads like the board it is about.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"

namespace board_test {

constexpr int SIZE = 10;
constexpr unsigned DEFAULT_SEED = 1;

// Rows from row 0, one digit 0-5 per column; missing rows and columns are empty.
inline std::vector<std::int32_t> cells_from_rows(const std::vector<std::string>& rows,
                                                 int size = SIZE) {
  std::vector<std::int32_t> cells(static_cast<std::size_t>(size) * size, 0);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) cells[c + r * size] = rows[r][c] - '0';
  return cells;
}

// A seeded board holding the position; the seed fixes its column offsets.
inline std::unique_ptr<Board> board_from_rows(const std::vector<std::string>& rows,
                                              unsigned seed = DEFAULT_SEED) {
  auto board = std::make_unique<Board>(SIZE, seed);
  board->load_cells(cells_from_rows(rows, board->columns()));
  return board;
}

// Cell values from row 0 down to the lowest row holding a bubble (storage
// rows included), with trailing empty columns trimmed.
inline std::vector<std::string> rows_of(const Board& board) {
  std::vector<std::string> rows;
  for (int r = 0; r < 2 * board.rows(); ++r) {
    std::string line;
    for (int c = 0; c < board.columns(); ++c) line += static_cast<char>('0' + board.cell_at(c, r));
    line.erase(line.find_last_not_of('0') + 1);
    rows.push_back(line);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// States of the visible rows: '.' idle, 'm' marked, 'b' burst, 'f' falling.
inline std::vector<std::string> states_of(const Board& board) {
  static const char letters[] = ".mbf";
  std::vector<std::string> rows;
  for (int r = 0; r < board.rows(); ++r) {
    std::string line;
    for (int c = 0; c < board.columns(); ++c) line += letters[board.state_at(c, r)];
    line.erase(line.find_last_not_of('.') + 1);
    rows.push_back(line);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

inline int bubble_count(const Board& board) {
  int n = 0;
  for (int r = 0; r < 2 * board.rows(); ++r)
    for (int c = 0; c < board.columns(); ++c) n += board.cell_at(c, r) != 0;
  return n;
}

// Calls update until it reports stable or `limit` calls have run; returns the
// number of calls made, the stable one included.
inline int settle(Board& board, int limit = 1000) {
  for (int tick = 1; tick <= limit; ++tick)
    if (board.update()) return tick;
  return -1;
}

}  // namespace board_test
