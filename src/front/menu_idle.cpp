/*
 * Measures idle time: due() polls the devices and restarts the count, while left_ms() only works
 * out the wait from what due() last saw.
 */
#include "front/menu_idle.h"

#include <algorithm>
#include <chrono>

#include "app/loop/platform/tick_wait.h"

namespace {

std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// now_ms() reads clock_, so clock_ must stay declared before last_activity_.
MenuIdle::MenuIdle(int idle_ms, bool after_activity, MenuClock clock)
    : idle_ms_(idle_ms), clock_(clock), last_activity_(now_ms()), counting_(!after_activity) {}

std::int64_t MenuIdle::now_ms() const { return clock_ ? clock_() : steady_ms(); }

bool MenuIdle::due() {
  if (idle_ms_ <= 0) return false;
  const std::int64_t now = now_ms();
  if (activity_.changed()) {
    last_activity_ = now;
    counting_ = true;
  }
  return counting_ && now - last_activity_ >= idle_ms_;
}

int MenuIdle::left_ms() const {
  if (idle_ms_ <= 0 || !counting_) return WAIT_FOREVER;
  const std::int64_t left = idle_ms_ - (now_ms() - last_activity_);
  // Clamped for an overdue menu: 5200 ms into a 5000 ms limit gives 0, not -200.
  return static_cast<int>(std::max<std::int64_t>(0, left));
}
