// Lets the main thread sleep until the timer counts a tick instead of spinning
// on the counter. The timer runs on a thread of its own (not in a signal
// handler), so it may wake a sleeper itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

// The longest a waiting loop sleeps between two looks at its input and the
// close request should the timer stall. Ticks and close requests wake it at
// once, and the key latch keeps a short tap for more than a tick.
constexpr int TICK_WAIT_SLICE_MS = 50;
// A wait with no time limit: only a tick, a key, a click, a focus change, a
// close request or a signal to end moves it.
constexpr int WAIT_FOREVER = -1;

// The shorter of two waits, either of which may be WAIT_FOREVER.
constexpr int shorter_wait(int a_ms, int b_ms) {
  if (a_ms == WAIT_FOREVER) return b_ms;
  if (b_ms == WAIT_FOREVER) return a_ms;
  return a_ms < b_ms ? a_ms : b_ms;
}

// Adds 1 to `counter` and wakes whoever waits.
void count_tick(std::atomic<std::int32_t>& counter);
// Wakes whoever waits without counting, e.g. for a close request.
void wake_waiters();
// Returns once `counter` no longer holds `value` (true), or when woken or
// after `max_ms` milliseconds (never with WAIT_FOREVER) with it unchanged
// (false). Counts made by
// count_tick wake it at once; other changes are seen when it wakes.
bool wait_while_counter_is(const std::atomic<std::int32_t>& counter, std::int32_t value,
                           int max_ms);
// The wake-up calls made so far; a wait given this mark returns at once when
// any came since, so nothing that happens between a look at the input and
// the sleep is slept through.
std::int32_t wake_mark();
bool wait_while_counter_is(const std::atomic<std::int32_t>& counter, std::int32_t value, int max_ms,
                           std::int32_t since_mark);
// How a sleep on a descriptor ended.
enum class DescriptorSleep {
  NOT_TAKEN,  // woken since the mark: nothing slept
  TIME_UP,    // `max_ms` went by
  READY,      // the descriptor can be read
  WOKEN,      // a wake-up call came meanwhile
};
// Sleeps until `fd` can be read, a wake-up call comes or `max_ms` go by
// (WAIT_FOREVER: no limit); returns at once if any wake-up came since `mark`.
// Every wake-up call ends it, whichever thread or signal handler makes it and
// however close to the look it comes, since each also makes a descriptor of
// ours readable while someone sleeps so.
DescriptorSleep sleep_on_descriptor(int fd, std::int32_t mark, int max_ms);

struct pollfd;
// The sleep of sleep_on_descriptor, after its last look: a test puts its own
// here to make something happen exactly between the look and the sleep.
using DescriptorPoll = int (*)(pollfd* fds, unsigned long count, const timespec* timeout);
extern const DescriptorPoll REAL_DESCRIPTOR_POLL;
extern DescriptorPoll g_descriptor_poll;

// False where nothing counts ticks (headless tests and tools): there a wait
// for the next tick would never end.
bool tick_timer_running();
