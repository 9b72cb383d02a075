/*
 * Keeps timer_tick uninstalled for an object's lifetime, then reinstalls it, provided the timer
 * ran at construction.
 */
#include "app/tick_timer_stop.h"

#include <allegro.h>

#include "app/platform/tick_wait.h"
#include "app/system.h"

TickTimerStop::TickTimerStop() : stopped(tick_timer_running()) {
  if (stopped) remove_int(timer_tick);
}

TickTimerStop::~TickTimerStop() {
  if (stopped) install_int_ex(timer_tick, BPS_TO_TIMER(TICKS_PER_SECOND));
}
