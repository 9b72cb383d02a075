/*
 * Stops the library's timer only if it runs with nothing to count, and restarts only what it
 * stopped.
 */
#include "app/loop/platform/timer_thread.h"

#include "app/loop/platform/window_rest_calls.h"

IdleTimerThreadStop::IdleTimerThreadStop()
    : stopped_(g_window_rest_calls.timer_running() && !g_window_rest_calls.timer_counting()) {
  if (stopped_) g_window_rest_calls.stop_timer_thread();
}

IdleTimerThreadStop::~IdleTimerThreadStop() {
  if (stopped_) g_window_rest_calls.start_timer_thread();
}
