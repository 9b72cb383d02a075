#include "app/loop/platform/timer_slack.h"

#include <sys/prctl.h>

LentTimerSlack::LentTimerSlack(unsigned long nanoseconds) {
  previous_ = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  if (previous_ >= 0) prctl(PR_SET_TIMERSLACK, nanoseconds, 0, 0, 0);
}

LentTimerSlack::~LentTimerSlack() {
  // Back to the exact value: 0 would mean "the default", not the old one.
  if (previous_ > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous_), 0, 0, 0);
}
