// Boards laid out by hand for the play tests: every column emptied by
// grabbing, then built by throws from the top down.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

#include "board/board.h"

// `columns[c]` lists column c's colours from row 0 down to its foot. Callers
// avoid three of a colour together, so no throw here starts a resolution.
inline std::unique_ptr<Board> board_with(std::initializer_list<std::vector<int>> columns,
                                         unsigned seed = 1) {
  auto board = std::make_unique<Board>(10, seed);
  board->fill_opening();
  for (int c = 0; c < board->columns(); ++c)
    while (board->grab(c) != 0) {
    }
  int c = 0;
  for (const std::vector<int>& column : columns) {
    for (int colour : column) board->throw_bubbles(c, colour, 1);
    ++c;
  }
  board->update();
  return board;
}
