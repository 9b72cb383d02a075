#include "app/waits.h"

#include "app/close_request.h"
#include "app/global_keys.h"
#include "app/platform/key_presses.h"
#include "app/platform/tick_wait.h"
#include "app/system.h"

namespace {
constexpr int REST_SLICE_MS = 10;

// A key wait looks at the keyboard and the close request once a tick, as
// the screens read their input. Without a timer (headless runs) it looks
// again at once.
void sleep_until_next_look() {
  if (tick_timer_running()) wait_while_counter_is(g_ticks, g_ticks.load(), TICK_WAIT_SLICE_MS);
}
}  // namespace

void wait_while_key_down(int scancode) {
  while (key_down(scancode)) {
    throw_if_close_requested();
    handle_global_keys();
    sleep_until_next_look();
  }
}

void wait_for_keypress() {
  while (!keypressed()) {
    throw_if_close_requested();
    handle_global_keys();
    sleep_until_next_look();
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
