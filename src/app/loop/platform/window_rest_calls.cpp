/*
 * Fills the replaceable table with thin wrappers over Allegro's X11 internals, Xlib and the
 * library's timer. The wrappers that use the display don't check it, so window_open() has to be
 * true first.
 */
#include "app/loop/platform/window_rest_calls.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <xalleg.h>

#include "app/base/platform/ending_signals.h"

namespace {

bool window_open() {
  return system_driver && system_driver->id == SYSTEM_XWINDOWS && _xwin.display;
}

void lock_display() { XLOCK(); }
void unlock_display() { XUNLOCK(); }

// When the queue is empty this sends waiting requests and takes in what has already arrived,
// without blocking.
int events_queued() { return XEventsQueued(_xwin.display, QueuedAfterFlush); }
void read_events() { _xwin_handle_input(); }

int connection() { return ConnectionNumber(_xwin.display); }

bool timer_running() { return timer_driver != nullptr; }

// The library keeps its timers in a fixed table; an empty slot has neither
// kind of handler.
bool timer_counting() {
  for (int i = 0; i < MAX_TIMERS; ++i)
    if (_timer_queue[i].proc || _timer_queue[i].param_proc) return true;
  return false;
}

void stop_timer_thread() { remove_timer(); }

void start_timer_thread() {
  // A new thread inherits the signal mask of its creator, so the block must be in place while
  // install_timer() runs.
  const EndingSignalsBlocked blocked;
  install_timer();
}

}  // namespace

const WindowRestCalls REAL_WINDOW_REST_CALLS = {
    window_open,    lock_display,      unlock_display,      events_queued,
    read_events,    connection,        sleep_on_descriptor, timer_running,
    timer_counting, stop_timer_thread, start_timer_thread};
WindowRestCalls g_window_rest_calls = REAL_WINDOW_REST_CALLS;
