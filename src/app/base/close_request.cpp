#include "app/base/close_request.h"

#include <allegro.h>

#include <atomic>

#include "app/loop/platform/tick_wait.h"

namespace {
std::atomic<bool> g_close_requested{false};
}  // namespace

void on_close_button() {
  g_close_requested.store(true);
  // Sleeping loops look at once instead of at their next tick.
  wake_waiters();
}
END_OF_FUNCTION(on_close_button)

bool close_requested() { return g_close_requested.load(); }

void throw_if_close_requested() {
  if (close_requested()) throw CloseRequested{};
}

void clear_close_request() { g_close_requested.store(false); }
