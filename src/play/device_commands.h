// The player at the machine as a source of commands: keys and pad through
// the control map, and the window's focus.
#pragma once

#include <cstdint>

#include "play/command_source.h"
#include "play/control_map.h"
#include "play/press_commands.h"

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
