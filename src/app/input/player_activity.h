// Whether the player did anything at all: a key, a click or a move of the
// mouse. The title's wait for a demo and the demo itself watch for it.
#pragma once

#include <cstdint>

// What the player's devices showed at one look.
struct DeviceLook {
  bool any_key = false;
  // Every key pressed so far, the keys of every screen among them (M, F11,
  // Alt+Enter, Ctrl with + or -), which no screen sees held, and taps too
  // short for any look to see held.
  std::uint32_t key_presses = 0;
  int mouse_x = 0;
  int mouse_y = 0;
  int mouse_buttons = 0;
};

// Any look that differs from the one before it in a way the player made.
bool activity_between(const DeviceLook& before, const DeviceLook& now);

// Looks at the keys (as the screens that look once a tick read them) and the
// mouse.
DeviceLook look_at_devices();

// Remembers the last look; `changed` is true once the player has done
// anything since the one before.
class ActivityWatch {
 public:
  ActivityWatch() : last(look_at_devices()) {}
  bool changed() {
    const DeviceLook now = look_at_devices();
    const bool any = activity_between(last, now);
    last = now;
    return any;
  }

 private:
  DeviceLook last;
};

// Some key is held, the Pause key aside, whose state the library turns over
// at each press.
bool any_key_down();
