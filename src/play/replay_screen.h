// Watching a recorded game on the real play screen: the same board, figure,
// bursts and sounds, played from the recording's commands, with "REPLAY" or
// "DEMO" in the panel.
#pragma once

#include "app/input/platform/key_presses.h"
#include "app/input/player_activity.h"
#include "app/loop/tick_loop.h"
#include "play/play_screen.h"
#include "play/recorded_commands.h"
#include "store/recording.h"

enum class ReplayKind {
  // From the score table: sounds on; Esc leaves, Space held plays 4x.
  WATCH,
  // On the title: silent; any key, click or mouse move leaves.
  DEMO,
};

constexpr const char* REPLAY_LABEL = "REPLAY";
constexpr const char* DEMO_LABEL = "DEMO";
// What a watched replay answers, at the foot of its frames.
constexpr const char* REPLAY_KEYS = "Space: faster   Esc: leave";
// Ticks a replay runs per tick of the timer while Space is held.
constexpr int FAST_REPLAY_TICKS = 4;
// The last frame stays this long before the fade.
constexpr int REPLAY_END_HOLD_TICKS = 60;

// What the viewer asks of a replay at the start of a pass.
struct ViewerInput {
  bool leave = false;
  bool fast = false;
};

// The replay's own pass over the game's play screen: the viewer's input is
// read first, then the game's ticks (four a tick when fast), the frame with
// its label, and once the game is over a short hold of the last frame.
class ReplayScreen : public TickScreen {
 public:
  ReplayScreen(ReplayKind kind, PlayState& state, Board& board, PlayListener& events,
               ReplayCommands& commands);
  void begin_pass() override;
  void step() override;
  void draw() override;
  void after_draw() override { game.after_draw(); }
  bool finished() const override;
  // True when the viewer left before the game's end.
  bool left() const { return left_; }

 protected:
  // The viewer's keys and mouse, once a pass.
  virtual ViewerInput viewer_input();

 private:
  ReplayKind kind;
  PlayState& state;
  Board& board;
  ReplayCommands& commands;
  PlayScreen game;
  // Anything the player does ends a demo.
  ActivityWatch activity;
  // A pad's presses: its back button leaves a watched replay.
  PressReader pad_presses{game_key_latch()};
  bool fast = false;
  bool left_ = false;
  int hold = REPLAY_END_HOLD_TICKS;
};

// The label in the panel, right-aligned on the score's line.
void draw_replay_label(BITMAP* target, const char* label);
// REPLAY_KEYS centred on the frame's last line, in the light line colour:
// quieter than the game's own text, a hint beside it.
void draw_replay_keys(BITMAP* target);

// Plays `recording` full screen until its game ends or the viewer leaves,
// then fades to white. Returns whether the viewer left early.
bool watch_replay(const Recording& recording, ReplayKind kind);
