#include "app/loop/waits.h"

#include <optional>

#include "app/base/close_request.h"
#include "app/display/screen_note.h"
#include "app/input/global_keys.h"
#include "app/input/pad_codes.h"
#include "app/input/platform/key_presses.h"
#include "app/input/player_activity.h"
#include "app/loop/platform/tick_wait.h"
#include "app/loop/platform/timer_thread.h"
#include "app/loop/platform/window_rest.h"
#include "app/loop/rest_calls.h"
#include "app/loop/tick_timer_stop.h"
#include "app/loop/ticks.h"

namespace {
constexpr int REST_SLICE_MS = 10;
// A key let go shows at the window's next batch of events.
constexpr int KEY_WAIT_SLICE_MS = 5;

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
// While a sample plays the rest stays awake and looks this often whether it
// has ended, so that the rest goes quiet soon after it.
constexpr int SOUND_LOOK_MS = 100;
// A joystick wakes no one: while one is there a rest reads it this often.
constexpr int JOYSTICK_LOOK_MS = 100;

// One slice of a rest: as long as nothing may change unseen meanwhile.
int rest_slice(int left_ms, bool joystick, bool playing, bool timer_thread_stopped, int quiet_ms) {
  int slice = left_ms;
  if (joystick) slice = shorter_wait(slice, JOYSTICK_LOOK_MS);
  if (playing) return shorter_wait(slice, SOUND_LOOK_MS);
  if (!timer_thread_stopped) slice = shorter_wait(slice, TIMER_THREAD_STOP_AFTER_MS - quiet_ms);
  return slice;
}

}  // namespace

void sleep_until_woken(std::int32_t mark, int max_ms) {
  const RestCalls& calls = g_rest_calls;
  const std::int32_t ticks = g_ticks.load();
  const JoystickFlags joysticks = calls.read_joysticks();
  std::optional<IdleTimerThreadStop> timer_thread_stopped;
  // How long the window has been rested on, the timer thread running.
  int quiet_ms = 0;
  int left = max_ms;
  for (;;) {
    const bool playing = calls.sound_playing();
    const int slice =
        rest_slice(left, !joysticks.empty(), playing, timer_thread_stopped.has_value(), quiet_ms);
    if (playing) {
      // The library mixes sound on the thread a rest on the window holds up.
      if (calls.wait_awake(ticks, mark, slice)) return;
    } else {
      const WindowRest rest = calls.rest_on_window_events(mark, slice);
      if (rest == WindowRest::SOMETHING_CAME) {
        // What came is handed on by the library's thread, whose wake-up ends
        // this; what wakes no one (a repaint, a property) costs one slice.
        calls.wait_awake(ticks, mark, shorter_wait(TICK_WAIT_SLICE_MS, left));
        return;
      }
      if (rest == WindowRest::NOT_TAKEN) {
        if (calls.wait_awake(ticks, mark, slice)) return;
      } else if (!timer_thread_stopped) {
        quiet_ms += slice;
        if (quiet_ms >= TIMER_THREAD_STOP_AFTER_MS) timer_thread_stopped.emplace();
      }
    }
    if (slice == left) return;
    if (left != WAIT_FOREVER) left -= slice;
    if (!joysticks.empty() && calls.read_joysticks() != joysticks) return;
  }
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

void wait_until_no_key_down() {
  while (any_key_down()) {
    throw_if_close_requested();
    rest(KEY_WAIT_SLICE_MS);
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

namespace {

int next_pad_code(PressReader& pads) {
  for (int code = pads.next(); code != 0; code = pads.next())
    if (is_pad_code(code)) return code;
  return 0;
}

}  // namespace

KeyOrPad wait_for_key_or_pad(PressReader& pads) {
  for (;;) {
    const std::int32_t mark = wake_mark();
    throw_if_close_requested();
    handle_global_keys();
    KeyOrPad got;
    if (keypressed()) {
      got.key_value = readkey();
      return got;
    }
    got.pad_code = next_pad_code(pads);
    if (got.pad_code != 0) return got;
    rest_until_woken(mark, note_wait_ms());
  }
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
