// The play screen: one whole game, from the opening wipe to the game-over
// sequence. Returns the final score.
#pragma once

#include <cstdint>
#include <memory>

#include "app/platform/key_presses.h"
#include "app/resource.h"
#include "app/tick_loop.h"
#include "app/tick_timer_stop.h"
#include "play/control_map.h"
#include "play/play_logic.h"
#include "play/press_commands.h"
#include "store/recording.h"

// Plays one game on a board of its own seed; `recorded` gets the game's
// recording, its score included.
int play_game(Recording* recorded);

// The board of every game is this many columns and visible rows.
constexpr int BOARD_SIZE = 10;
constexpr int POP_VOLUME = 200;
constexpr int THROW_VOLUME = 220;

// Where a game's commands come from: the keyboard and joystick, or a player
// that a tool or a test scripts.
class CommandSource {
 public:
  virtual ~CommandSource() = default;
  // The command of the tick about to run, asked once before it; or, in a
  // pause, once a pass. The state and board are as the last tick left them.
  virtual PlayCommand command(const PlayState& state, const Board& board) = 0;
  // Called after every tick, and every pass of a pause, with the
  // CommandParts it acted on (press_commands.h).
  virtual void taken(int /*parts*/) {}
  // The game pauses: a moment to look for devices that came or went.
  virtual void pausing() {}
};

// The player at the machine: polls g_controls, whose one table holds every
// key the play screen reads, and watches the window's focus. Presses wait in the
// control map's queue in the order they came; each is spent by the first
// tick that acts on its part, however short it was.
class DeviceCommands : public CommandSource {
 public:
  // Focus losses after `focus_losses_at_start` pause the game. Presses made
  // before the game began are forgotten.
  explicit DeviceCommands(std::uint32_t focus_losses_at_start, ControlMap& controls = g_controls);
  PlayCommand command(const PlayState& state, const Board& board) override;
  void taken(int parts) override;
  // With `look_for_pads` set, a pause looks for a pad plugged in or pulled
  // out since (the game's own player; tests keep the pads they fake).
  void pausing() override;
  bool look_for_pads = false;

 private:
  ControlMap& controls;
  CommandRead read;
  std::uint32_t focus_losses_seen;
  std::uint32_t focus_losses_now = 0;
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

// The end of every game: the game-over sequence over `picture`, once a
// KEY_ESC that ended the game is let go, so that it does not cut the sequence
// short as well.
void play_ending(BITMAP* picture);
