// The logic ticks, sixty a second: counted into g_ticks, taken by the
// screens' loops.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int TICKS_PER_SECOND = 60;

// Logic ticks not yet run. The library's timer adds, or a tick loop's own
// clock (main_thread_ticks.h); the screens' loops take.
extern std::atomic<std::int32_t> g_ticks;
// The library's timer calls this once a tick.
void timer_tick();
// Returns once `counter` holds a different value than on entry.
void wait_for_tick(const std::atomic<std::int32_t>& counter);
