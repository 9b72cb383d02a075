// The play screen: one whole game, from the opening wipe to the game-over
// sequence. Returns the final score.
#pragma once

#include "app/resource.h"
#include "app/tick_loop.h"
#include "play/play_logic.h"

int play_game();

// The board of every game is this many columns and visible rows.
constexpr int BOARD_SIZE = 10;
constexpr int POP_VOLUME = 200;
constexpr int THROW_VOLUME = 220;

// Where a game's commands come from: the keyboard and joystick, or a player
// that a tool or a test scripts.
class CommandSource {
 public:
  virtual ~CommandSource() = default;
  // The command for the pass about to run, asked once before its ticks; the
  // state and board are as the last frame showed them.
  virtual PlayCommand command(const PlayState& state, const Board& board) = 0;
};

// The player at the machine: polls g_controls, reads KEY_0 and KEY_ESC.
class DeviceCommands : public CommandSource {
 public:
  PlayCommand command(const PlayState& state, const Board& board) override;
};

// The game's two sounds, played with a jittered pitch as the logic reports
// its events. A missing file is silence; the random draws are made all the
// same.
class PlaySounds : public PlayListener {
 public:
  PlaySounds();
  void popped(int count) override;
  void threw() override;

 private:
  SamplePtr pop;
  SamplePtr throw_;
};

// One pass of the game on the shared tick loop, whoever plays it: the command
// is frozen at the start of the pass, its ticks run with it (KEY_0), the frame
// is drawn, then the command step (when the figure is ready) and the quit
// test read that same command.
class PlayScreen : public TickScreen {
 public:
  PlayScreen(PlayState& game, Board& game_board, PlayListener& events, CommandSource& source)
      : state(game), board(game_board), listener(events), commands(source) {}
  void begin_pass() override;
  void step() override;
  void draw() override;
  void after_draw() override;
  bool finished() const override { return !state.running; }

 private:
  PlayState& state;
  Board& board;
  PlayListener& listener;
  CommandSource& commands;
  PlayCommand frozen;
};
