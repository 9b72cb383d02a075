// Whole games without a window or sound: the play screen's own passes, one
// tick each with drawing off, played by a player object, as the simulator,
// the golden replay and the benchmarks run them.
#pragma once

#include "play/play_logic.h"
#include "store/recording.h"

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

// Plays one game on a board seeded with `seed`, of at most `tick_limit` ticks,
// one tick a pass. Sounds are neither played nor drawn for: they take their
// numbers from another generator than the board's. With `recording`, every
// tick's command is recorded into it, as the real game records.
GameFigures play_headless_game(unsigned seed, HeadlessPlayer& player, int tick_limit,
                               Recording* recording = nullptr);

// Plays a recording back, one tick a pass, until the game ends or the
// recording runs out.
GameFigures replay_headless(const Recording& recording);
