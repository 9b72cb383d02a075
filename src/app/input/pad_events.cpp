/*
 * Turns device events into pad codes, remembering each axis's last way so that one push gives one
 * press.
 */
#include "app/input/pad_events.h"

#include "app/input/pad_codes.h"

namespace {
constexpr int STICK_AXES = 2;
}  // namespace

PadPresses::PadPresses(int axes) {
  // Whole pairs only: 7 axes make 3 pairs and second_pair_ 4; 2 axes leave it at -1.
  const int pairs = axes / STICK_AXES;
  if (pairs > 1) second_pair_ = (pairs - 1) * STICK_AXES;
}

bool PadPresses::horizontal_axis(int axis) const { return axis == 0 || axis == second_pair_; }

bool PadPresses::vertical_axis(int axis) const {
  return axis == 1 || (second_pair_ >= 0 && axis == second_pair_ + 1);
}

int PadPresses::take(const PadEvent& e) {
  if (e.button) {
    const bool pressed = e.value != 0 && !e.initial;
    return pressed && e.number >= 0 && e.number < PAD_BUTTON_COUNT ? pad_button_code(e.number) : 0;
  }
  if (e.number < 0 || e.number >= MAX_AXES) return 0;
  int& way = way_[static_cast<std::size_t>(e.number)];
  // Between RELEASE and PUSH the way stays: 20000 presses, 10000 then 20000 again does not.
  const int was = way;
  if (e.value <= -PUSH)
    way = -1;
  else if (e.value >= PUSH)
    way = +1;
  else if (e.value > -RELEASE && e.value < RELEASE)
    way = 0;
  // The way is already stored, so a stick reported as pushed at opening presses nothing until it
  // has moved.
  if (e.initial || way == was || way == 0) return 0;
  if (horizontal_axis(e.number)) return pad_direction_code(way < 0 ? PAD_LEFT : PAD_RIGHT);
  if (vertical_axis(e.number)) return pad_direction_code(way < 0 ? PAD_UP : PAD_DOWN);
  return 0;
}
