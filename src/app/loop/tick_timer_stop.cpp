#include "app/loop/tick_timer_stop.h"

#include <allegro.h>

#include "app/loop/platform/tick_wait.h"
#include "app/loop/ticks.h"

namespace {
// Stops held now; only the outermost stops and starts the timer.
int g_stops = 0;
}  // namespace

TickTimerStop::TickTimerStop() : stopped(g_stops++ == 0 && tick_timer_running()) {
  if (stopped) remove_int(timer_tick);
}

TickTimerStop::~TickTimerStop() {
  --g_stops;
  if (stopped) install_int_ex(timer_tick, BPS_TO_TIMER(TICKS_PER_SECOND));
}
