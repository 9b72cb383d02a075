#include "front/menu_rest.h"

#include "app/loop/platform/tick_wait.h"

std::optional<int> menu_rest_ms(const MenuFrameSeen& seen) {
  // A held key or button is read frame by frame, and the pointer's place
  // after a display change comes in over several frames.
  if (seen.settling || seen.pointer_moved || seen.button_down || seen.key_steering)
    return std::nullopt;
  return shorter_wait(seen.idle_left_ms, seen.note_ms);
}
