// From the control map's presses and held actions to the command of one read:
// a small pure step, so any reader (a pass, a tick, a test) turns the same
// presses into the same commands.
#pragma once

#include <cstdint>

#include "play/control_map.h"
#include "play/play_logic.h"

// The parts of a command that a read acted on. A press stays in the queue
// until a read has acted on the part it belongs to.
enum CommandPart {
  PART_MOVES_AND_FIRE = 1,  // the command step ran
  PART_NEXT_ROW = 2,        // every tick
  PART_QUIT_AND_PAUSE = 4,  // every tick, and every pass of a pause
  ALL_COMMAND_PARTS = 7,
  // Every press the read saw is spent, whether it acted or not: a pause
  // swallows the keys pressed during it.
  PART_EVERY_PRESS_SEEN = 8,
};

constexpr std::uint32_t NO_PRESS = 0;

// A command and the queued presses it stands for, by part.
struct CommandRead {
  PlayCommand command;
  std::uint32_t figure_press = NO_PRESS;
  std::uint32_t next_row_press = NO_PRESS;
  std::uint32_t quit_press = NO_PRESS;
  std::uint32_t pause_press = NO_PRESS;
  std::uint32_t back_press = NO_PRESS;
  // The newest press the read saw.
  std::uint32_t newest_seen = NO_PRESS;
};

// The command step takes the oldest walk or fire press: that press alone
// moves the figure or fires, whatever is held. With none waiting, held walk
// keys walk on; a held fire key acts only by its press. KEY_0, Esc and the
// pause keys act while held and by their oldest press.
CommandRead read_command(const PressQueue& presses, const int (&held)[ACTION_COUNT]);

// Spends the presses of the parts acted on (CommandPart bits).
void spend_presses(PressQueue& presses, const CommandRead& read, int parts);
