// Lends the calling thread a wider timer slack for as long as the object
// lives. On Linux a new thread starts with the slack of the thread that
// started it, so threads started meanwhile keep the wide slack for good, and
// the kernel may let their short sleeps run late by up to that much, folding
// their wake-ups into fewer.
#pragma once

#include <sys/prctl.h>

class LentTimerSlack {
 public:
  explicit LentTimerSlack(unsigned long nanoseconds) {
    previous_ = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (previous_ >= 0) prctl(PR_SET_TIMERSLACK, nanoseconds, 0, 0, 0);
  }
  ~LentTimerSlack() {
    // Back to the exact value: 0 would mean "the default", not the old one.
    if (previous_ > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous_), 0, 0, 0);
  }
  LentTimerSlack(const LentTimerSlack&) = delete;
  LentTimerSlack& operator=(const LentTimerSlack&) = delete;

 private:
  long previous_ = -1;
};
