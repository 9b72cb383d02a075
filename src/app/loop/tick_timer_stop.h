// Stops the logic timer for as long as it lives, so that a screen at rest is
// woken only by what it waits for, not sixty times a second. The ticks it
// would have counted are never counted; the timer starts afresh after it.
// One held inside another changes nothing. Main thread only.
#pragma once

class TickTimerStop {
 public:
  TickTimerStop();
  ~TickTimerStop();
  TickTimerStop(const TickTimerStop&) = delete;
  TickTimerStop& operator=(const TickTimerStop&) = delete;

 private:
  // Where nothing counts ticks (headless runs), or an outer one holds it,
  // there is nothing to stop.
  bool stopped;
};
