// How a tick loop paces itself in the game: the main thread counts the
// ticks from its own clock and sleeps until the next one on the X
// connection, holding the library's X lock, so that neither of the
// library's threads wakes. Its timer thread is stopped (nothing is left for
// it to count) and its event thread waits on the lock while the loop reads
// the window's events itself. While a sample plays the lock is let go,
// since that thread also mixes the sound. Where the library's timer is not
// running (headless runs), someone else counts g_ticks and the loop only
// waits for them. One loop at a time: a loop inside another's pass would
// find nothing counting.
#pragma once

#include <cstdint>
#include <optional>

#include "app/loop/platform/timer_thread.h"
#include "app/loop/tick_clock.h"
#include "app/loop/tick_timer_stop.h"

class MainThreadTicks {
 public:
  explicit MainThreadTicks(NanosecondClock now = steady_nanoseconds);
  ~MainThreadTicks();
  MainThreadTicks(const MainThreadTicks&) = delete;
  MainThreadTicks& operator=(const MainThreadTicks&) = delete;

  // Before a pass: the window's events handed on, the ticks due counted
  // into g_ticks.
  void look();
  // Applies the keys of every screen with the window let go: a new display
  // mode meets the library's event thread.
  void handle_global_keys();
  // Sleeps until the next tick, the window's next event or any wake-up
  // since `mark`.
  void sleep_until_next_tick(std::int32_t mark);
  // The rest of a still screen (sleep_until_woken), which holds the window
  // itself; the ticks start afresh after it.
  void rest(std::int32_t mark, int max_ms);
  // False where someone else counts g_ticks.
  bool counts() const { return ticks_stopped_.has_value(); }

 private:
  void hold();
  void let_go();

  std::optional<TickTimerStop> ticks_stopped_;
  std::optional<IdleTimerThreadStop> thread_stopped_;
  TickClock clock_;
  bool held_ = false;
};
