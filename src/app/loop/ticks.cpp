/*
 * Keeps the count of pending logic ticks, which the timer callback raises, and sleeps in slices
 * that notice a close request.
 */
#include "app/loop/ticks.h"

#include <allegro.h>

#include "app/base/close_request.h"
#include "app/loop/platform/tick_wait.h"

std::atomic<std::int32_t> g_ticks{0};

void timer_tick() { count_tick(g_ticks); }
END_OF_FUNCTION(timer_tick)

void wait_for_tick(const std::atomic<std::int32_t>& counter) {
  const std::int32_t start = counter.load();
  do {
    throw_if_close_requested();
  } while (!wait_while_counter_is(counter, start, TICK_WAIT_SLICE_MS));
}
