// The library's window thread hands over key events in batches, so a short
// tap can arrive as a press and its release in one batch, and key[] never
// shows the key down to anyone. The latch remembers when each press arrived
// and counts the key as down for at least two ticks from then.
#pragma once

#include <allegro.h>

#include <array>
#include <atomic>
#include <chrono>

class KeyLatch {
 public:
  using Clock = std::chrono::steady_clock;
  // Two ticks: a look made once a tick sees it even when that look is late.
  // Every game action that a held key repeats takes longer than this.
  static constexpr Clock::duration HOLD = std::chrono::milliseconds(34);

  KeyLatch();
  // A key event as the library reports it: the scancode, with bit 7 set for
  // a release.
  void event(int code, Clock::time_point at);
  // Whether the key counts as down, given the library's own state of it.
  bool down(int scancode, bool library_down, Clock::time_point now) const;

 private:
  static constexpr int RELEASE_BIT = 0x80;
  std::array<std::atomic<Clock::rep>, KEY_MAX> pressed_at_;
};

// Hooks the game's latch to the keyboard; call after install_keyboard().
void install_key_latch();
// What the game reads instead of key[scancode].
bool key_down(int scancode);
// The latch the hook feeds, for tests.
const KeyLatch& game_key_latch();
