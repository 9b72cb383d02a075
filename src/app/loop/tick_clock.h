// The logic ticks counted from the main thread's own reading of a steady
// clock, so that a loop which sleeps until the next tick needs no thread of
// the library's to count it. Each tick falls due at a whole sixtieth of a
// second from the start, so the count never drifts however late the loop
// looks.
#pragma once

#include <cstdint>

// Nanoseconds from any fixed start.
using NanosecondClock = std::int64_t (*)();
std::int64_t steady_nanoseconds();

class TickClock {
 public:
  explicit TickClock(NanosecondClock now = steady_nanoseconds);
  // The next tick falls due a whole tick from now: nothing that passed
  // before counts.
  void restart();
  // The ticks that fell due since the last count (all of them, after a
  // stall), counted once each.
  int count_due();
  // Milliseconds until the next tick falls due, rounded up; 0 when one is
  // due already.
  int ms_until_next() const;

 private:
  std::int64_t due_at(std::int64_t tick) const;

  NanosecondClock now_;
  std::int64_t start_ = 0;
  std::int64_t counted_ = 0;
};
