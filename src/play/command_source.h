// Where a game's commands come from: the player at the machine, a
// recording, or a tool's or a test's script.
#pragma once

#include "play/play_logic.h"

class Board;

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
