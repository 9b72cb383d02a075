// A game's commands as a recording keeps them, and a recording played back
// as the commands of a game.
#pragma once

#include <cstdint>
#include <vector>

#include "play/play_logic.h"
#include "play/play_screen.h"
#include "store/recording.h"

// What a tick took of its command, packed: the row key and the quit key at
// every tick, the moves and fire only when the command step ran (a tick that
// is not ready reads neither), and whether the game paused after it.
std::uint8_t taken_command(const PlayCommand& command, bool command_step, bool paused);
// The command a replay gives a tick. A replay never pauses.
PlayCommand unpack_command(std::uint8_t bits);

// Collects the commands of a game as it is played.
class GameRecorder : public TickRecorder {
 public:
  explicit GameRecorder(std::uint32_t seed) { recording.seed = seed; }
  void tick_took(std::uint8_t command) override;
  Recording recording;
  // The game went on past what a recording may hold; it is not kept.
  bool too_long = false;
};

// Plays a recording back, one command per tick. A game given up during a
// pause ends with no tick of its own: the recording just runs out there, and
// so does its replay.
class ReplayCommands : public CommandSource {
 public:
  explicit ReplayCommands(const Recording& recording);
  PlayCommand command(const PlayState& state, const Board& board) override;
  bool exhausted() const { return next >= commands.size(); }
  int ticks_given() const { return static_cast<int>(next); }

 private:
  std::vector<std::uint8_t> commands;
  std::size_t next = 0;
};
