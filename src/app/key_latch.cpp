/*
 * Records from the keyboard callback when key presses arrive; key_down then counts a key as down
 * while the library says so or its press is recent.
 */
#include "app/key_latch.h"

#include <limits>

namespace {

// Needs its own test in down, since subtracting it from the present would overflow.
constexpr KeyLatch::Clock::rep NEVER = std::numeric_limits<KeyLatch::Clock::rep>::min();

KeyLatch g_latch;

void on_key_event(int code) { g_latch.event(code, KeyLatch::Clock::now()); }
END_OF_FUNCTION(on_key_event)

}  // namespace

KeyLatch::KeyLatch() {
  for (auto& at : pressed_at_) at.store(NEVER);
}

void KeyLatch::event(int code, Clock::time_point at) {
  // A release leaves the press time alone: pressed at 100 ms and let go at 105, the key still
  // counts until 134.
  if (code & RELEASE_BIT) return;
  if (code <= 0 || code >= KEY_MAX) return;
  pressed_at_[code].store(at.time_since_epoch().count());
}

bool KeyLatch::down(int scancode, bool library_down, Clock::time_point now) const {
  if (library_down) return true;
  if (scancode <= 0 || scancode >= KEY_MAX) return false;
  const Clock::rep at = pressed_at_[scancode].load();
  if (at == NEVER) return false;
  const Clock::duration since = now - Clock::time_point(Clock::duration(at));
  return since < HOLD;
}

void install_key_latch() {
  LOCK_FUNCTION(on_key_event);
  keyboard_lowlevel_callback = on_key_event;
}

const KeyLatch& game_key_latch() { return g_latch; }

bool key_down(int scancode) { return g_latch.down(scancode, key[scancode] != 0, KeyLatch::Clock::now()); }
