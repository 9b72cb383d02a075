// What a rest on the window, or a tick loop holding it, asks of the X
// connection and of the library's threads, in one replaceable table: a test puts its own calls in
// place to see each decision of a rest without an X server or the library's timer thread, and puts
// the table back after. Each call decides nothing itself.
#pragma once

#include <cstdint>

#include "app/loop/platform/tick_wait.h"

struct WindowRestCalls {
  // The library's X11 window is open.
  bool (*window_open)();
  // The library's X lock; its event thread waits on it while a rest holds it.
  void (*lock_display)();
  void (*unlock_display)();
  // Events read off the connection already, once what is queued is sent.
  int (*events_queued)();
  // Hands what the server sent to the library's handling on this thread, as
  // its event thread would: the keys, the pointer, the close button.
  void (*read_events)();
  // The X connection's descriptor.
  int (*connection)();
  DescriptorSleep (*sleep_on_descriptor)(int fd, std::int32_t mark, int max_ms);
  // The library's timer driver is installed, its thread running.
  bool (*timer_running)();
  // A timer is installed for that thread to count.
  bool (*timer_counting)();
  // Removes the timer driver, and its thread with it.
  void (*stop_timer_thread)();
  // Installs it again, its thread blind to the ending signals.
  void (*start_timer_thread)();
};

// The real calls.
extern const WindowRestCalls REAL_WINDOW_REST_CALLS;
// The calls the rests go through; the real ones unless a test changed them.
extern WindowRestCalls g_window_rest_calls;
