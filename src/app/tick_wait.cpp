#include "app/tick_wait.h"

#include <allegro.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
std::mutex g_tick_mutex;
std::condition_variable g_tick_counted;
}  // namespace

void count_tick(std::atomic<std::int32_t>& counter) {
  {
    // Under the lock, so a waiter cannot test the counter and then miss the
    // wake-up that follows.
    std::lock_guard<std::mutex> lock(g_tick_mutex);
    counter.fetch_add(1);
  }
  g_tick_counted.notify_all();
}

bool wait_while_counter_is(const std::atomic<std::int32_t>& counter, std::int32_t value, int max_ms) {
  std::unique_lock<std::mutex> lock(g_tick_mutex);
  return g_tick_counted.wait_for(lock, std::chrono::milliseconds(max_ms),
                                 [&] { return counter.load() != value; });
}

bool tick_timer_running() { return timer_driver != nullptr; }
