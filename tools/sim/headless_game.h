// Whole games without a window or sound: the play screen's own passes, one
// tick each with drawing off, played by a player object, as the simulator,
// the golden replay and the benchmarks run them.
#pragma once

#include "play/play_logic.h"

class Board;

// Supplies the keys of a game that nobody plays by hand.
class HeadlessPlayer {
 public:
  virtual ~HeadlessPlayer() = default;
  // The keys held through pass `pass` (its one tick and its command step),
  // asked before the tick, with the state and board as the last pass left
  // them.
  virtual PlayCommand command(int pass, const PlayState& state, const Board& board) = 0;
};

enum class HeadlessEnd { ROW_PUSH_LOST, THROW_LOST, QUIT, TICK_LIMIT };

struct GameFigures {
  unsigned seed = 0;
  int score = 0;
  int ticks = 0;
  int popped = 0;
  // Most bursting passes in the resolution after one throw: 1 for a plain
  // match, more for each chain reaction that followed.
  int longest_chain = 0;
  int rows_pushed = 0;
  HeadlessEnd end = HeadlessEnd::TICK_LIMIT;
};

// Seeds rand() with `seed` and plays one game of at most `tick_limit` ticks.
// Sounds are not played but their random draws are made, so that the game
// takes the same random numbers as the real one given the same commands; only
// the board shake of the last second before a row, a drawing-only draw, is
// missing.
GameFigures play_headless_game(unsigned seed, HeadlessPlayer& player, int tick_limit);
