#include "app/loop/tick_loop.h"

#include "app/base/close_request.h"
#include "app/display/screen_note.h"
#include "app/loop/main_thread_ticks.h"
#include "app/loop/platform/tick_wait.h"
#include "app/loop/ticks.h"
#include "app/loop/waits.h"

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

int loop_wait_ms(const TickScreen& active) {
  // A note on the screen goes by itself, so its time must be kept.
  return active.still() ? note_wait_ms() : TICK_WAIT_SLICE_MS;
}

void run_tick_loop(TickScreen& active, bool wait_for_fresh_tick) {
  g_ticks.store(0);
  MainThreadTicks pacing;
  // Counting from its own clock, the loop starts on a fresh tick anyway.
  if (wait_for_fresh_tick && !pacing.counts()) wait_for_tick(g_ticks);
  bool ended = false;
  while (!ended) {
    throw_if_close_requested();
    pacing.look();
    // Taken before the input is read: a key that comes while the pass runs
    // moves it, and the sleep below then returns at once.
    const std::int32_t mark = wake_mark();
    pacing.handle_global_keys();
    run_tick_pass(active, ended);
    // Sleep instead of spinning through empty passes; the next tick, a key
    // or a close request wakes the loop.
    if (ended) break;
    // A still screen has stopped the timer: it rests on the window's events.
    if (active.still())
      pacing.rest(mark, loop_wait_ms(active));
    else
      pacing.sleep_until_next_tick(mark);
  }
}
