// Lends the calling thread a wider timer slack for as long as the object
// lives. On Linux a new thread starts with the slack of the thread that
// started it, so threads started meanwhile keep the wide slack for good, and
// the kernel may let their short sleeps run late by up to that much, folding
// their wake-ups into fewer.
#pragma once

class LentTimerSlack {
 public:
  explicit LentTimerSlack(unsigned long nanoseconds);
  ~LentTimerSlack();
  LentTimerSlack(const LentTimerSlack&) = delete;
  LentTimerSlack& operator=(const LentTimerSlack&) = delete;

 private:
  long previous_ = -1;
};
