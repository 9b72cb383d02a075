#include "app/tick_loop.h"

#include "app/close_request.h"
#include "app/global_keys.h"
#include "app/platform/tick_wait.h"
#include "app/system.h"

int run_tick_pass(TickScreen& active, bool& ended) {
  active.begin_pass();
  int steps = 0;
  const bool paused = active.paused();
  while (!paused && g_ticks.load() != 0) {
    active.step();
    g_ticks.fetch_sub(1);
    ++steps;
  }
  if (steps > 0) {
    if (active.ended_by_ticks()) {
      ended = true;
      return steps;
    }
    active.draw();
  }
  active.after_draw();
  // Dropped only now, so that the pass that ends a pause drops the ticks that
  // came while it read its input, too.
  if (paused) g_ticks.store(0);
  ended = active.finished();
  return steps;
}

void run_tick_loop(TickScreen& active, bool wait_for_fresh_tick) {
  g_ticks.store(0);
  if (wait_for_fresh_tick) wait_for_tick(g_ticks);
  bool ended = false;
  while (!ended) {
    throw_if_close_requested();
    handle_global_keys();
    run_tick_pass(active, ended);
    // Sleep instead of spinning through empty passes; the next tick or a
    // close request wakes the loop.
    if (!ended) wait_while_counter_is(g_ticks, 0, TICK_WAIT_SLICE_MS);
  }
}
