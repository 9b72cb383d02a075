// The play screen: one game on the shared tick loop, whoever plays it, with
// its pause.
#pragma once

#include <cstdint>
#include <memory>

#include "app/base/resource.h"
#include "app/loop/tick_loop.h"
#include "app/loop/tick_timer_stop.h"
#include "play/command_source.h"
#include "play/play_logic.h"

// The board of every game is this many columns and visible rows.
constexpr int BOARD_SIZE = 10;

// Told of the command each tick took, packed as a recording keeps it.
class TickRecorder {
 public:
  virtual ~TickRecorder() = default;
  virtual void tick_took(std::uint8_t command) = 0;
};

// One game on the shared tick loop, whoever plays it. Each logic tick freezes
// its own command, runs the tick (KEY_0), then the command step when the
// figure is ready and the quit test, all on that command: a seed and the
// commands of each tick replay the game at any frame rate. No tick runs after
// the one that ended the game. The frame is drawn after the pass's ticks.
//
// The pause key, or a lost focus, pauses the game after the tick that saw it:
// from then on its passes run no tick, the ticks that pass are never caught
// up, and the screen shows the last frame dimmed under a note of the key that
// goes on. That key goes on; KEY_ESC still ends the game.
class PlayScreen : public TickScreen {
 public:
  PlayScreen(PlayState& game, Board& game_board, PlayListener& events, CommandSource& source)
      : state(game), board(game_board), listener(events), commands(source) {}
  // Every tick's command goes to `recorder` from now on (null: nowhere).
  void record_into(TickRecorder* recorder) { tick_recorder = recorder; }
  void begin_pass() override;
  void step() override;
  void draw() override;
  void after_draw() override;
  bool finished() const override { return !state.running; }
  bool paused() const override { return paused_; }
  // A paused game's timer is stopped: nothing moves until a key.
  bool still() const override { return paused_; }

 protected:
  // Puts the paused picture on the screen, or takes it away; the back buffer
  // holds the game's last frame again once the pause is over.
  virtual void show_pause(bool on);

 private:
  void set_paused(bool on);

  PlayState& state;
  Board& board;
  PlayListener& listener;
  CommandSource& commands;
  TickRecorder* tick_recorder = nullptr;
  // The command of a paused pass.
  PlayCommand frozen;
  bool paused_ = false;
  // A tick of this pass saw the pause key or a lost focus.
  bool pause_due = false;
  // The pause key was seen down and not yet seen up.
  bool pause_latch = false;
  BitmapPtr last_frame;
  // A paused game counts no ticks: its loop sleeps, with no time limit,
  // until a key, a click, a focus change or the close button wakes it.
  std::unique_ptr<TickTimerStop> resting;
};
