// The library's timer runs on a thread of its own that wakes some thirty-six
// times a second even with nothing to count. A sleep with no timer installed
// stops that thread for as long as it lasts.
#pragma once

class IdleTimerThreadStop {
 public:
  // Stops the library's timer where it runs and counts nothing.
  IdleTimerThreadStop();
  // Starts it again, its thread blind to the ending signals as at the start.
  ~IdleTimerThreadStop();
  IdleTimerThreadStop(const IdleTimerThreadStop&) = delete;
  IdleTimerThreadStop& operator=(const IdleTimerThreadStop&) = delete;

 private:
  bool stopped_;
};
