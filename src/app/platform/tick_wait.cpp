#include "app/platform/tick_wait.h"

#include <allegro.h>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

namespace {

// Moves on every tick and every wake-up call: a sleeper goes to sleep only
// while it still holds the value it saw before its last look at the counter,
// so nothing counted after that look can be slept through.
std::atomic<std::int32_t> g_wake_calls{0};
std::atomic<int> g_sleepers{0};

// The kernel's own wait on one word costs one system call for the sleeper
// and one for the waker, half of what a condition variable takes.
static_assert(sizeof(g_wake_calls) == sizeof(std::int32_t) &&
                  std::atomic<std::int32_t>::is_always_lock_free,
              "the futex word must be a plain 32-bit integer");

std::int32_t* futex_word() { return reinterpret_cast<std::int32_t*>(&g_wake_calls); }

void sleep_unless_moved(std::int32_t seen, int max_ms) {
  timespec timeout{max_ms / 1000, (max_ms % 1000) * 1'000'000L};
  syscall(SYS_futex, futex_word(), FUTEX_WAIT_PRIVATE, seen,
          max_ms == WAIT_FOREVER ? nullptr : &timeout, nullptr, 0);
}

void wake_sleepers() {
  syscall(SYS_futex, futex_word(), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

}  // namespace

void wake_waiters() {
  g_wake_calls.fetch_add(1);
  // A sleeper counted after this look has not gone to sleep yet, and will
  // find g_wake_calls moved when it does.
  if (g_sleepers.load() > 0) wake_sleepers();
}

void count_tick(std::atomic<std::int32_t>& counter) {
  counter.fetch_add(1);
  wake_waiters();
}

bool wait_while_counter_is(const std::atomic<std::int32_t>& counter, std::int32_t value,
                           int max_ms) {
  return wait_while_counter_is(counter, value, max_ms, g_wake_calls.load());
}

std::int32_t wake_mark() { return g_wake_calls.load(); }

bool wait_while_counter_is(const std::atomic<std::int32_t>& counter, std::int32_t value, int max_ms,
                           std::int32_t seen) {
  if (counter.load() != value) return true;
  g_sleepers.fetch_add(1);
  sleep_unless_moved(seen, max_ms);
  g_sleepers.fetch_sub(1);
  return counter.load() != value;
}

bool tick_timer_running() { return timer_driver != nullptr; }
