#include "app/loop/main_thread_ticks.h"

#include "app/input/global_keys.h"
#include "app/loop/platform/tick_wait.h"
#include "app/loop/platform/window_rest_calls.h"
#include "app/loop/rest_calls.h"
#include "app/loop/ticks.h"
#include "app/loop/waits.h"

MainThreadTicks::MainThreadTicks(NanosecondClock now) : clock_(now) {
  if (!g_window_rest_calls.timer_running()) return;
  // The library's tick first, so that its thread has nothing left to count.
  ticks_stopped_.emplace();
  thread_stopped_.emplace();
  clock_.restart();
}

MainThreadTicks::~MainThreadTicks() { let_go(); }

void MainThreadTicks::hold() {
  if (held_ || !g_window_rest_calls.window_open()) return;
  g_window_rest_calls.lock_display();
  held_ = true;
}

void MainThreadTicks::let_go() {
  if (!held_) return;
  held_ = false;
  g_window_rest_calls.unlock_display();
}

void MainThreadTicks::look() {
  if (!counts()) return;
  // Unheld, the library's thread hands them on.
  if (held_) g_window_rest_calls.read_events();
  const int due = clock_.count_due();
  if (due > 0) g_ticks.fetch_add(due);
}

void MainThreadTicks::handle_global_keys() {
  // A new display mode meets the library's event thread.
  if (global_keys_waiting()) let_go();
  ::handle_global_keys();
}

void MainThreadTicks::sleep_until_next_tick(std::int32_t mark) {
  if (!counts()) {
    wait_while_counter_is(g_ticks, 0, TICK_WAIT_SLICE_MS, mark);
    return;
  }
  const int ms = clock_.ms_until_next();
  if (ms == 0) return;
  const RestCalls& calls = g_rest_calls;
  if (calls.sound_playing()) {
    // The library's thread mixes it: let it run.
    let_go();
    calls.wait_awake(g_ticks.load(), mark, ms);
    return;
  }
  hold();
  if (calls.rest_on_window_events(mark, ms) == WindowRest::NOT_TAKEN)
    calls.wait_awake(g_ticks.load(), mark, ms);
}

void MainThreadTicks::rest(std::int32_t mark, int max_ms) {
  let_go();
  sleep_until_woken(mark, max_ms);
  if (counts()) clock_.restart();
}
