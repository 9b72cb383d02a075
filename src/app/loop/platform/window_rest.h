// The sleep of a screen at rest, on the library's X11 window: on the X
// connection itself, holding the library's X lock, so that the library's
// event thread waits on the lock and wakes no one.
#pragma once

#include <cstdint>

// How a rest on the window's events ended.
enum class WindowRest {
  NOT_TAKEN,       // no X window, or woken since the mark: nothing slept
  TIME_UP,         // `max_ms` went by
  SOMETHING_CAME,  // from the server (perhaps before the sleep), or a
                   // wake-up call; the library's thread has yet to hand it on
};
// Sleeps until the X server sends anything, a wake-up call comes (a signal to
// end, a tick, any thread's wake_waiters()) or `max_ms` go by
// (WAIT_FOREVER: no limit), holding the library's X lock meanwhile: its
// background thread, which otherwise wakes some 65 times a second, waits on
// the lock and costs nothing. That thread also mixes the
// sound, so rest here only while no sample plays. Nothing is slept if any
// wake-up came since `mark` (wake_mark()).
WindowRest rest_on_window_events(std::int32_t mark, int max_ms);
