/*
 * Turns raw key events into per-key atomics that other threads read without a lock. The keyboard
 * hook queues the keys of every screen and passes other events to g_latch. From there key_down
 * answers from press times and key[], while a PressReader compares press counts with its own copy.
 */
#include "app/platform/key_presses.h"

#include <limits>

#include "app/global_keys.h"
#include "app/platform/tick_wait.h"

namespace {

// Stands for a key not pressed yet; test for it before any subtraction, which would overflow on
// it.
constexpr KeyLatch::Clock::rep NEVER = std::numeric_limits<KeyLatch::Clock::rep>::min();

KeyLatch g_latch;

bool in_key_table(int scancode) { return scancode > 0 && scancode < KEY_MAX; }

void on_key_event(int code) {
  constexpr int RELEASE_BIT = 0x80;
  const bool release = (code & RELEASE_BIT) != 0;
  // Releases skip the lookup and always reach event(), which is what clears a swallowed key's
  // flags.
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
  // Returning 0 makes the library drop the key from its buffer.
  return global_key_now(key_value >> SCANCODE_SHIFT) != GlobalKey::NONE ? 0 : key_value;
}
END_OF_FUNCTION(keep_out_global_keys)

}  // namespace

KeyLatch::KeyLatch() {
  for (auto& at : pressed_at_) at.store(NEVER);
  for (auto& count : presses_) count.store(0);
  for (auto& held : held_) held.store(false);
  for (auto& swallowed : swallowed_) swallowed.store(false);
}

bool KeyLatch::swallow(int scancode) {
  if (!in_key_table(scancode)) return false;
  swallowed_[scancode].store(true);
  return !held_[scancode].exchange(true);
}

void KeyLatch::event(int code, Clock::time_point at) {
  const int scancode = code & ~RELEASE_BIT;
  if (!in_key_table(scancode)) return;
  if (scancode == KEY_PAUSE) {
    if (away_.load()) return;
    // The time moves on even when nothing is counted, so each repeat is measured from the one
    // before: events at 0, 500, 530 and 560 ms count twice, at 0 and 500.
    const Clock::rep last = pressed_at_[scancode].exchange(at.time_since_epoch().count());
    if (last == NEVER || at - Clock::time_point(Clock::duration(last)) >= PAUSE_REPEAT_GAP)
      presses_[scancode].fetch_add(1);
    return;
  }
  if (code & RELEASE_BIT) {
    held_[scancode].store(false);
    swallowed_[scancode].store(false);
    return;
  }
  pressed_at_[scancode].store(at.time_since_epoch().count());
  // A repeat finds held_ already true and adds nothing, though it has renewed the press time
  // above.
  if (!held_[scancode].exchange(true)) presses_[scancode].fetch_add(1);
}

bool KeyLatch::down(int scancode, bool library_down, Clock::time_point now) const {
  if (!in_key_table(scancode)) return library_down;
  // Must come before library_down, since key[] still shows a swallowed key as down.
  if (swallowed_[scancode].load()) return false;
  if (library_down) return true;
  const Clock::rep at = pressed_at_[scancode].load();
  if (at == NEVER) return false;
  const Clock::duration since = now - Clock::time_point(Clock::duration(at));
  // Pressed at 100 ms and let go at 105, the key reads as down up to 133 and up from 134.
  return since < HOLD;
}

void KeyLatch::set_focus(bool has_focus) { away_.store(!has_focus); }

std::uint32_t KeyLatch::presses(int scancode) const {
  return in_key_table(scancode) ? presses_[scancode].load() : 0;
}

PressReader::PressReader(const KeyLatch& latch) : latch_(&latch) { forget_presses(); }

KeyRead PressReader::look(int scancode, bool library_down) const {
  KeyRead read;
  // Compared for inequality, not order, so the counts may wrap past their top.
  read.new_press = in_key_table(scancode) && latch_->presses(scancode) != taken_[scancode];
  read.down = library_down || read.new_press;
  return read;
}

void PressReader::take(int scancode) {
  // One step, not a jump to the latch's count: with 5 presses and 3 taken, one is still new
  // afterwards.
  if (in_key_table(scancode) && latch_->presses(scancode) != taken_[scancode]) ++taken_[scancode];
}

void PressReader::forget_presses() {
  for (int scancode = 0; scancode < KEY_MAX; ++scancode)
    taken_[scancode] = latch_->presses(scancode);
}

void install_key_latch() {
  LOCK_FUNCTION(on_key_event);
  keyboard_lowlevel_callback = on_key_event;
  LOCK_FUNCTION(keep_out_global_keys);
  keyboard_callback = keep_out_global_keys;
}

const KeyLatch& game_key_latch() { return g_latch; }

void set_key_latch_focus(bool has_focus) { g_latch.set_focus(has_focus); }

bool key_down(int scancode) {
  return g_latch.down(scancode, key[scancode] != 0, KeyLatch::Clock::now());
}
