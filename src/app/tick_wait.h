// Lets the main thread sleep until the timer counts a tick instead of spinning
// on the counter. The timer runs on a thread of its own (not in a signal
// handler), so it can take the short lock that makes a missed wake-up
// impossible.
#pragma once

#include <atomic>
#include <cstdint>

// The longest a waiting loop sleeps between two looks at its input and the
// close request: half a tick, so a key held for one tick is always seen.
constexpr int TICK_WAIT_SLICE_MS = 8;

// Adds 1 to `counter` and wakes whoever waits on it.
void count_tick(std::atomic<std::int32_t>& counter);
// Returns as soon as `counter` no longer holds `value`, or after `max_ms`
// milliseconds; true when it changed. Counts made by count_tick wake it at
// once; other changes are seen when the time is up.
bool wait_while_counter_is(const std::atomic<std::int32_t>& counter, std::int32_t value, int max_ms);
// False where nothing counts ticks (headless tests and tools): there a wait
// for the next tick would never end.
bool tick_timer_running();
