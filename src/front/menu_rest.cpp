#include "front/menu_rest.h"

#include <algorithm>

#include "app/platform/tick_wait.h"

namespace {

int sooner(int a, int b) {
  if (a == WAIT_FOREVER) return b;
  if (b == WAIT_FOREVER) return a;
  return std::min(a, b);
}

}  // namespace

std::optional<int> menu_rest_ms(const MenuFrameSeen& seen) {
  // A held key or button is read frame by frame, and the pointer's place
  // after a display change comes in over several frames.
  if (seen.animated || seen.settling || seen.pointer_moved || seen.button_down || seen.key_steering)
    return std::nullopt;
  return sooner(seen.idle_left_ms, seen.note_ms);
}
