/*
 * Supplies the real calls behind g_rest_calls, for sound, sleeping and joysticks.
 */
#include "app/loop/rest_calls.h"

#include <allegro.h>

#include "app/loop/platform/tick_wait.h"
#include "app/loop/ticks.h"
#include "app/media/sound.h"

namespace {

bool wait_awake(std::int32_t ticks, std::int32_t mark, int max_ms) {
  // A wake-up that counts no tick leaves g_ticks unchanged; the moved mark tells it from time
  // running out.
  return wait_while_counter_is(g_ticks, ticks, max_ms, mark) || wake_mark() != mark;
}

JoystickFlags read_joysticks() {
  JoystickFlags flags;
  if (num_joysticks <= 0) return flags;
  poll_joystick();
  for (int j = 0; j < num_joysticks; ++j) {
    const JOYSTICK_INFO& stick = joy[j];
    // Buttons come first, then two flags an axis: 4 buttons and one stick of two axes give 8
    // flags.
    for (int b = 0; b < stick.num_buttons; ++b) flags.push_back(stick.button[b].b != 0);
    for (int s = 0; s < stick.num_sticks; ++s)
      for (int a = 0; a < stick.stick[s].num_axis; ++a) {
        flags.push_back(stick.stick[s].axis[a].d1 != 0);
        flags.push_back(stick.stick[s].axis[a].d2 != 0);
      }
  }
  return flags;
}

}  // namespace

const RestCalls REAL_REST_CALLS = {sound_playing, rest_on_window_events, wait_awake,
                                   read_joysticks};
RestCalls g_rest_calls = REAL_REST_CALLS;
