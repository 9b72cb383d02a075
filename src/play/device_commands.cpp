/*
 * Samples keys, pad and focus into one command per call, then spends only the parts that taken()
 * names, so input not yet acted on stays pending.
 */
#include "play/device_commands.h"

#include "app/base/player_choices.h"
#include "app/input/focus_watch.h"
#include "app/input/platform/pad_reader.h"

DeviceCommands::DeviceCommands(std::uint32_t focus_losses_at_start, ControlMap& map)
    : controls(map), focus_losses_seen(focus_losses_at_start) {
  controls.forget_presses();
}

PlayCommand DeviceCommands::command(const PlayState&, const Board&) {
  controls.poll();
  focus_losses_now = focus_losses();
  read = read_command(controls.presses, controls.pressed);
  read.command.focus_lost = focus_losses_now != focus_losses_seen;
  return read.command;
}

void DeviceCommands::taken(int parts) {
  spend_presses(controls.presses, read, parts);
  // Uses the count sampled by command(), so a loss arriving after that still shows as new next
  // time.
  if (parts & PART_QUIT_AND_PAUSE) focus_losses_seen = focus_losses_now;
}

void DeviceCommands::pausing() {
  if (look_for_pads && look_for_pad()) controls.use_keys(play_keys(), pad_buttons());
}
