// Whole games without a window or sound: the play logic and the board driven
// tick by tick by a player object, as the simulator, the golden replay and
// the benchmarks run them.
#pragma once

#include <string>
#include <vector>

#include "play/play_logic.h"

class Board;

// Supplies the keys of a game that nobody plays by hand.
class HeadlessPlayer {
 public:
  virtual ~HeadlessPlayer() = default;
  // KEY_0's state during tick `tick` (the tick reads it itself).
  virtual bool next_row_held(int /*tick*/) { return false; }
  // The keys held in the pass of tick `tick`, looked at after its tick.
  virtual PlayCommand command(int tick, const PlayState& state, const Board& board) = 0;
};

// A simple player: finds a run it can complete into three or more, walks to
// it, grabs and throws; failing that, it moves bubbles off the tallest column.
// Deterministic, and it draws no random numbers of its own.
class BotPlayer : public HeadlessPlayer {
 public:
  PlayCommand command(int tick, const PlayState& state, const Board& board) override;
  static constexpr int NO_COLUMN = -1;

 private:
  bool fire_down = false;
  int grabbed_from = NO_COLUMN;
};

// Replays held keys from a script. Each line is "<tick> <keys>": from that
// tick on the keys held are <keys>, letters L, R, F (fire), 0 (next row) and
// Q (quit), or "-" for none. Blank lines and lines from '#' are ignored.
class ScriptedPlayer : public HeadlessPlayer {
 public:
  // Throws std::runtime_error naming the line that cannot be read.
  explicit ScriptedPlayer(const std::string& script);
  bool next_row_held(int tick) override { return keys_at(tick).next_row; }
  PlayCommand command(int tick, const PlayState&, const Board&) override { return keys_at(tick); }

 private:
  struct Change {
    int tick;
    PlayCommand keys;
  };
  PlayCommand keys_at(int tick);
  std::vector<Change> changes;
  std::size_t next_change = 0;
  PlayCommand current;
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
