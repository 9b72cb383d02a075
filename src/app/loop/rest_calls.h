// What a rest between looks at the input leans on, in one replaceable table:
// a test puts its own calls in place to drive a rest slice by slice without a
// window, a sound card, a joystick or a clock, and puts the table back after.
#pragma once

#include <cstdint>
#include <vector>

#include "app/loop/platform/window_rest.h"

// Every button and stick direction of every joystick, on or off.
using JoystickFlags = std::vector<bool>;

struct RestCalls {
  // A sample is being played by the library's sound card.
  bool (*sound_playing)();
  WindowRest (*rest_on_window_events)(std::int32_t mark, int max_ms);
  // Sleeps with the library's threads awake until a tick counted after
  // `ticks`, a wake-up since `mark`, or `max_ms`; true when one came.
  bool (*wait_awake)(std::int32_t ticks, std::int32_t mark, int max_ms);
  // Reads the joysticks afresh; empty when there is none.
  JoystickFlags (*read_joysticks)();
};

// The real calls.
extern const RestCalls REAL_REST_CALLS;
// The calls the rests go through; the real ones unless a test changed them.
extern RestCalls g_rest_calls;
