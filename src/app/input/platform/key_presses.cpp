/*
 * Feeds every keyboard event into one latch on the library's side, and answers the game's
 * questions about keys from it. A press that belongs to every screen is swallowed and queued
 * elsewhere; others are timed, counted and logged, and pad presses join the same log. Readers on
 * other threads use atomics and take no lock, so the order of the stores matters. Key, mouse and
 * pad events all wake sleeping loops.
 */
#include "app/input/platform/key_presses.h"

#include <X11/Xlib.h>
#include <xalleg.h>

#include <climits>
#include <limits>

#include "app/input/global_keys.h"
#include "app/loop/platform/tick_wait.h"

namespace {

// Marks a key not pressed yet. It must be tested before any subtraction, since taking it from a
// time would overflow.
constexpr KeyLatch::Clock::rep NEVER = std::numeric_limits<KeyLatch::Clock::rep>::min();

KeyLatch g_latch;

// XQueryKeymap's answer: a bit for each of the 256 key codes.
constexpr int KEYCODES = 256;
constexpr int KEYMAP_BYTES = KEYCODES / CHAR_BIT;

bool in_key_table(int scancode) { return scancode > 0 && scancode < KEY_MAX; }

void on_key_event(int code) {
  constexpr int RELEASE_BIT = 0x80;
  // A release is never treated as a global key: it goes to event(), which ends the hold and the
  // swallowing whatever the modifiers are by then.
  const bool release = (code & RELEASE_BIT) != 0;
  const GlobalKey global = release ? GlobalKey::NONE : global_key_now(code);
  if (global != GlobalKey::NONE) {
    if (g_latch.swallow(code)) queue_global_key(global);
  } else {
    g_latch.event(code, KeyLatch::Clock::now());
  }
  // A paused game counts no ticks and sleeps until something happens.
  wake_waiters();
}
END_OF_FUNCTION(on_key_event)

// The keys of every screen never reach readkey() either.
int keep_out_global_keys(int key_value) {
  constexpr int SCANCODE_SHIFT = 8;
  // The library drops a key when this callback returns 0.
  return global_key_now(key_value >> SCANCODE_SHIFT) != GlobalKey::NONE ? 0 : key_value;
}
END_OF_FUNCTION(keep_out_global_keys)

}  // namespace

// Zero could be a real clock time, so pressed_at_ starts at NEVER instead.
KeyLatch::KeyLatch() {
  for (auto& at : pressed_at_) at.store(NEVER);
  for (auto& count : presses_) count.store(0);
  for (auto& held : held_) held.store(false);
  for (auto& slot : log_) slot.store(0);
  for (auto& swallowed : swallowed_) swallowed.store(false);
}

bool KeyLatch::swallow(int scancode) {
  if (!in_key_table(scancode)) return false;
  swallowed_[scancode].store(true);
  // exchange gives the state before this press: false means the key was up, so the press is new.
  return !held_[scancode].exchange(true);
}

void KeyLatch::let_go_unless(const std::function<bool(int)>& still_down) {
  for (int scancode = 1; scancode < KEY_MAX; ++scancode) {
    // The Pause key's releases say nothing: it is never held here.
    if (scancode == KEY_PAUSE || !held_[scancode].load() || still_down(scancode)) continue;
    // Only the hold and the swallowing end here; counts, log and press times stay, so no press is
    // made up.
    held_[scancode].store(false);
    swallowed_[scancode].store(false);
  }
}

void KeyLatch::event(int code, Clock::time_point at) {
  const int scancode = code & ~RELEASE_BIT;
  if (!in_key_table(scancode)) return;
  if (scancode == KEY_PAUSE) {
    if (away_.load()) return;
    // The time is renewed even when the press is not counted, so the gap runs from the latest
    // event: at 0, 60 and 120 ms only the first counts.
    const Clock::rep last = pressed_at_[scancode].exchange(at.time_since_epoch().count());
    if (last == NEVER || at - Clock::time_point(Clock::duration(last)) >= PAUSE_REPEAT_GAP) {
      presses_[scancode].fetch_add(1);
      log_press(scancode);
    }
    return;
  }
  if (code & RELEASE_BIT) {
    held_[scancode].store(false);
    swallowed_[scancode].store(false);
    return;
  }
  // Repeats renew the time too, before the held test below ends their handling.
  pressed_at_[scancode].store(at.time_since_epoch().count());
  if (held_[scancode].exchange(true)) return;
  presses_[scancode].fetch_add(1);
  log_press(scancode);
}

bool KeyLatch::down(int scancode, bool library_down, Clock::time_point now) const {
  if (!in_key_table(scancode)) return library_down;
  // Comes before library_down, because the library still reports a swallowed key as held.
  if (swallowed_[scancode].load()) return false;
  if (library_down) return true;
  const Clock::rep at = pressed_at_[scancode].load();
  if (at == NEVER) return false;
  const Clock::duration since = now - Clock::time_point(Clock::duration(at));
  return since < HOLD;
}

void KeyLatch::set_focus(bool has_focus) { away_.store(!has_focus); }

std::uint32_t KeyLatch::presses(int scancode) const {
  return in_key_table(scancode) ? presses_[scancode].load() : 0;
}

void KeyLatch::log_press(int code) {
  const std::lock_guard<std::mutex> one_writer(writing_);
  // Press 65 goes into slot 1, over press 1. logging_ announces that before the slot changes, and
  // logged_ offers the press only after it is written.
  const std::uint32_t n = logged_.load() + 1;
  logging_.store(n);
  log_[n % LOG_SIZE].store(code);
  logged_.store(n);
}

void KeyLatch::pad_press(int code) {
  // Counted before it is logged, so whoever finds the press in the log finds it in the count too.
  pad_presses_.fetch_add(1);
  log_press(code);
}

int KeyLatch::logged_press(std::uint32_t n) const {
  if (n == 0 || n > logged_.load()) return 0;
  // The slot is read first and judged afterwards. For press 1, logging_ at 64 gives 63 and the
  // value holds; at 65 it gives 64, and the value may be press 65's.
  const int scancode = log_[n % LOG_SIZE].load();
  // Overwritten, or being overwritten, by press n + LOG_SIZE.
  if (logging_.load() - n >= LOG_SIZE) return 0;
  return scancode;
}

PressReader::PressReader(const KeyLatch& latch) : latch_(&latch) { forget_presses(); }

int PressReader::next() {
  // The end is fixed once, so presses arriving meanwhile wait for the next call. Numbers no longer
  // kept give 0 and are stepped over.
  const std::uint32_t last = latch_->logged_presses();
  while (read_ != last) {
    const int scancode = latch_->logged_press(++read_);
    if (scancode != 0) return scancode;
  }
  return 0;
}

void PressReader::forget_presses() { read_ = latch_->logged_presses(); }

namespace {

std::atomic<std::uint32_t> g_mouse_presses{0};

void on_mouse_event(int flags) {
  // An event adds one press even if it carries the flags of several buttons.
  if (flags & (MOUSE_FLAG_LEFT_DOWN | MOUSE_FLAG_RIGHT_DOWN | MOUSE_FLAG_MIDDLE_DOWN))
    g_mouse_presses.fetch_add(1);
  // A resting menu lights the item under a moving pointer.
  wake_waiters();
}
END_OF_FUNCTION(on_mouse_event)

}  // namespace

void install_mouse_latch() {
  LOCK_FUNCTION(on_mouse_event);
  LOCK_VARIABLE(g_mouse_presses);
  mouse_callback = on_mouse_event;
}

std::uint32_t mouse_button_presses() { return g_mouse_presses.load(); }

void install_key_latch() {
  LOCK_FUNCTION(on_key_event);
  keyboard_lowlevel_callback = on_key_event;
  LOCK_FUNCTION(keep_out_global_keys);
  keyboard_callback = keep_out_global_keys;
}

const KeyLatch& game_key_latch() { return g_latch; }

void log_pad_press(int code) {
  g_latch.pad_press(code);
  // A resting screen takes a pad's press as it takes a key.
  wake_waiters();
}

void forget_keys_let_go() {
  if (!system_driver || system_driver->id != SYSTEM_XWINDOWS || !_xwin.display) return;
  // Under the lock the window thread hands keys over with: no press comes
  // between the look at the keyboard and the letting go.
  XLOCK();
  char keymap[KEYMAP_BYTES] = {};
  XQueryKeymap(_xwin.display, keymap);
  std::array<bool, KEY_MAX> down{};
  for (int keycode = 0; keycode < KEYCODES; ++keycode) {
    // Several key codes may lead to one scancode, and one of them down is enough. Key code 50 is
    // bit 2 of byte 6.
    const int scancode = _xwin.keycode_to_scancode[keycode];
    if (in_key_table(scancode) && (keymap[keycode / CHAR_BIT] & (1 << (keycode % CHAR_BIT))))
      down[scancode] = true;
  }
  g_latch.let_go_unless([&down](int scancode) { return down[scancode]; });
  XUNLOCK();
}

void set_key_latch_focus(bool has_focus) { g_latch.set_focus(has_focus); }

// The scancode must lie within key[], which is read before the latch looks at its range.
bool key_down(int scancode) {
  return g_latch.down(scancode, key[scancode] != 0, KeyLatch::Clock::now());
}
