// The play screen: one whole game, from the opening wipe to the game-over
// sequence. Returns the final score.
#pragma once

#include "app/tick_loop.h"
#include "play/play_logic.h"

int play_game();

// The board of every game is this many columns and visible rows.
constexpr int BOARD_SIZE = 10;
constexpr int POP_VOLUME = 200;
constexpr int THROW_VOLUME = 220;

// The player's command at this moment: polls g_controls and reads key[].
PlayCommand read_player_command();

// The game loop's adapter to the shared tick loop: the logic's tick, the
// frame, and after it the command step and the quit test, all from the real
// keyboard and joystick.
class PlayScreen : public TickScreen {
 public:
  PlayScreen(PlayState& state, Board& board, PlayListener& listener)
      : state(state), board(board), listener(listener) {}
  void step() override;
  void draw() override;
  void after_draw() override;
  bool finished() const override { return !state.running; }

 private:
  PlayState& state;
  Board& board;
  PlayListener& listener;
};
