/*
 * Packs a tick's command into one byte for a recording and unpacks it for a replay, which gets one
 * byte's command per call and empty commands after the last.
 */
#include "play/recorded_commands.h"

std::uint8_t taken_command(const PlayCommand& c, bool command_step, bool paused) {
  unsigned bits = 0;
  // A walk or fire that did not act is left out; the tick that takes it records it.
  if (command_step) {
    if (c.left) bits |= REC_LEFT;
    if (c.right) bits |= REC_RIGHT;
    if (c.fire) bits |= REC_FIRE;
    if (c.fire && c.fire_pressed) bits |= REC_FIRE_PRESSED;
  }
  if (c.next_row) bits |= REC_NEXT_ROW;
  if (c.next_row && c.next_row_pressed) bits |= REC_NEXT_ROW_PRESSED;
  if (c.quit) bits |= REC_QUIT;
  if (paused) bits |= REC_PAUSE;
  return static_cast<std::uint8_t>(bits);
}

PlayCommand unpack_command(std::uint8_t bits) {
  // REC_PAUSE is not unpacked, so a replay does not pause.
  PlayCommand c;
  c.left = (bits & REC_LEFT) != 0;
  c.right = (bits & REC_RIGHT) != 0;
  c.fire = (bits & REC_FIRE) != 0;
  c.fire_pressed = (bits & REC_FIRE_PRESSED) != 0;
  c.next_row = (bits & REC_NEXT_ROW) != 0;
  c.next_row_pressed = (bits & REC_NEXT_ROW_PRESSED) != 0;
  c.quit = (bits & REC_QUIT) != 0;
  return c;
}

void GameRecorder::tick_took(std::uint8_t command) {
  // Once set, too_long stays set, so no tick is added after a gap.
  if (too_long || recording.ticks >= RECORDING_MAX_TICKS ||
      recording.runs.size() >= RECORDING_MAX_RUNS) {
    too_long = true;
    return;
  }
  recording.add_tick(command);
}

ReplayCommands::ReplayCommands(const Recording& recording) : commands(recording.tick_commands()) {}

PlayCommand ReplayCommands::command(const PlayState&, const Board&) {
  if (exhausted()) return PlayCommand();
  return unpack_command(commands[next++]);
}
