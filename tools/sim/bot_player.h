// A simple player: finds a run it can complete into three or more, walks to
// it, grabs and throws; failing that, it moves bubbles off the tallest column.
// Deterministic, and it draws no random numbers of its own.
#pragma once

#include "sim/headless_game.h"

class BotPlayer : public HeadlessPlayer {
 public:
  PlayCommand command(int pass, const PlayState& state, const Board& board) override;
  static constexpr int NO_COLUMN = -1;

 private:
  bool fire_down = false;
  int grabbed_from = NO_COLUMN;
};
