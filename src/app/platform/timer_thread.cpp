#include "app/platform/timer_thread.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include "app/platform/ending_signals.h"

namespace {

// The library keeps its timers in a fixed table; an empty slot has neither
// kind of handler.
bool no_timer_installed() {
  for (int i = 0; i < MAX_TIMERS; ++i)
    if (_timer_queue[i].proc || _timer_queue[i].param_proc) return false;
  return true;
}

}  // namespace

IdleTimerThreadStop::IdleTimerThreadStop()
    : stopped_(timer_driver != nullptr && no_timer_installed()) {
  if (stopped_) remove_timer();
}

IdleTimerThreadStop::~IdleTimerThreadStop() {
  if (!stopped_) return;
  const EndingSignalsBlocked blocked;
  install_timer();
}
