// A pad's events as the device reports them, turned into the presses the
// game logs: a button going down, or a stick or the d-pad leaving its middle
// for one of its four ways. Plain code over plain state, so the rule is the
// same whoever reads the device.
#pragma once

#include <array>

struct PadEvent {
  bool button = false;  // else an axis
  // The state the device reports as it is opened, no press of the player's.
  bool initial = false;
  int number = 0;
  int value = 0;  // a button 0 or 1, an axis -32767 to 32767
};

class PadPresses {
 public:
  // The axes that walk and choose: the first stick's two, and on a pad of
  // more, the last pair, which is the d-pad on the common layouts (a last
  // axis of its own is a throttle and counts for nothing).
  explicit PadPresses(int axes);
  // The code (pad_codes.h) this event presses, or 0.
  int take(const PadEvent& event);

  // An axis counts as pushed from this far out, and as back in the middle
  // only nearer than RELEASE: a stick resting near the edge of the
  // threshold never trembles into presses.
  static constexpr int PUSH = 16384;
  static constexpr int RELEASE = 8192;
  static constexpr int MAX_AXES = 64;

 private:
  bool horizontal_axis(int axis) const;
  bool vertical_axis(int axis) const;
  int second_pair_ = -1;
  std::array<int, MAX_AXES> way_{};  // -1, 0 or +1 for each axis
};
