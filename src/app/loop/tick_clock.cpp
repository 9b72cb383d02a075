#include "app/loop/tick_clock.h"

#include <chrono>

#include "app/loop/ticks.h"

namespace {
constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;
constexpr std::int64_t NS_PER_MS = 1'000'000;
}  // namespace

std::int64_t steady_nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TickClock::TickClock(NanosecondClock now) : now_(now) { restart(); }

void TickClock::restart() {
  start_ = now_();
  counted_ = 0;
}

// Multiplied before it is divided, so a sixtieth's remainder is never lost;
// rounded up, as count_due counts a tick only once its whole time is past.
std::int64_t TickClock::due_at(std::int64_t tick) const {
  return start_ + (tick * NS_PER_SECOND + TICKS_PER_SECOND - 1) / TICKS_PER_SECOND;
}

int TickClock::count_due() {
  const std::int64_t elapsed = now_() - start_;
  const std::int64_t due = elapsed < 0 ? 0 : elapsed * TICKS_PER_SECOND / NS_PER_SECOND;
  const std::int64_t fresh = due - counted_;
  counted_ = due;
  return fresh > 0 ? static_cast<int>(fresh) : 0;
}

int TickClock::ms_until_next() const {
  const std::int64_t left = due_at(counted_ + 1) - now_();
  if (left <= 0) return 0;
  return static_cast<int>((left + NS_PER_MS - 1) / NS_PER_MS);
}
