#include "app/loop/platform/window_rest.h"

#include "app/loop/platform/tick_wait.h"
#include "app/loop/platform/window_rest_calls.h"

WindowRest rest_on_window_events(std::int32_t mark, int max_ms) {
  const WindowRestCalls& x = g_window_rest_calls;
  if (!x.window_open()) return WindowRest::NOT_TAKEN;
  WindowRest rest = WindowRest::NOT_TAKEN;
  x.lock_display();
  if (wake_mark() != mark) {
    // Nothing to sleep through.
  } else if (x.events_queued() > 0) {
    // Read off the connection already: it would not wake the sleep.
    rest = WindowRest::SOMETHING_CAME;
  } else {
    // A signal to end, a tick or any other wake-up ends it too, even one
    // that lands between the look above and the sleep.
    switch (x.sleep_on_descriptor(x.connection(), mark, max_ms)) {
      case DescriptorSleep::NOT_TAKEN: break;
      case DescriptorSleep::TIME_UP: rest = WindowRest::TIME_UP; break;
      case DescriptorSleep::READY:
      case DescriptorSleep::WOKEN: rest = WindowRest::SOMETHING_CAME; break;
    }
  }
  x.unlock_display();
  return rest;
}
