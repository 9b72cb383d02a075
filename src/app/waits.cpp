#include "app/waits.h"

#include "app/close_request.h"
#include "app/global_keys.h"
#include "app/platform/key_presses.h"
#include "app/platform/tick_wait.h"
#include "app/platform/timer_thread.h"
#include "app/platform/window.h"
#include "app/screen_note.h"
#include "app/sound.h"
#include "app/system.h"
#include "app/tick_timer_stop.h"

namespace {
constexpr int REST_SLICE_MS = 10;

// A key wait looks at the keyboard and the close request once a tick, as
// the screens read their input. Without a timer (headless runs) it looks
// again at once.
void sleep_until_next_look() {
  if (tick_timer_running()) wait_while_counter_is(g_ticks, g_ticks.load(), TICK_WAIT_SLICE_MS);
}

// Stopping the library's timer thread waits for its next look, up to 27 ms:
// done only once the player has left the screen alone this long, so that
// typing never waits on it.
constexpr int TIMER_THREAD_STOP_AFTER_MS = 250;

// Sleeps on the window's events, after a while with the timer thread stopped.
WindowRest rest_quietly(std::int32_t mark, int max_ms) {
  const int first = shorter_wait(TIMER_THREAD_STOP_AFTER_MS, max_ms);
  const WindowRest rest = rest_on_window_events(mark, first);
  if (rest != WindowRest::TIME_UP || first == max_ms) return rest;
  const IdleTimerThreadStop quiet;
  return rest_on_window_events(mark, max_ms == WAIT_FOREVER ? WAIT_FOREVER : max_ms - first);
}

}  // namespace

void sleep_until_woken(std::int32_t mark, int max_ms) {
  const std::int32_t ticks = g_ticks.load();
  // The library mixes sound on the thread a rest on the window holds up.
  const WindowRest rest = sound_playing() ? WindowRest::NOT_TAKEN : rest_quietly(mark, max_ms);
  if (rest == WindowRest::TIME_UP) return;
  // What came is handed on by the library's thread, whose wake-up ends this;
  // what wakes no one (a repaint, a property) costs one slice.
  const bool came = rest == WindowRest::SOMETHING_CAME;
  wait_while_counter_is(g_ticks, ticks, came ? shorter_wait(TICK_WAIT_SLICE_MS, max_ms) : max_ms,
                        mark);
}

void rest_until_woken(std::int32_t mark, int max_ms) {
  if (!tick_timer_running()) return;
  const TickTimerStop resting;
  sleep_until_woken(mark, max_ms);
}

void wait_while_key_down(int scancode) {
  while (key_down(scancode)) {
    throw_if_close_requested();
    handle_global_keys();
    sleep_until_next_look();
  }
}

void wait_for_keypress() {
  for (;;) {
    // Taken before the look: a key that comes after it wakes the rest.
    const std::int32_t mark = wake_mark();
    throw_if_close_requested();
    handle_global_keys();
    if (keypressed()) return;
    rest_until_woken(mark, note_wait_ms());
  }
}

void drain_keyboard() {
  while (keypressed()) readkey();
}

int wait_and_read_key() {
  wait_for_keypress();
  return readkey();
}

void fade_between(const PALETTE from, const PALETTE to, int speed) {
  throw_if_close_requested();
  fade_from(from, to, speed);
  throw_if_close_requested();
}

void rest_watching_close(int milliseconds) {
  while (milliseconds > 0) {
    throw_if_close_requested();
    const int slice = milliseconds < REST_SLICE_MS ? milliseconds : REST_SLICE_MS;
    rest(slice);
    milliseconds -= slice;
  }
  throw_if_close_requested();
}
