// The library's window thread hands over key events in batches, so a short
// tap can arrive as a press and its release in one batch, and key[] never
// shows the key down to anyone. The latch sees every event as it comes: it
// remembers when each press arrived, for the screens that look at the keys
// once a tick, and counts the presses, for readers that must not lose one
// however long they take to look again.
#pragma once

#include <allegro.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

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
  // Whether the key counts as down, given the library's own state of it:
  // held, or pressed less than HOLD ago.
  bool down(int scancode, bool library_down, Clock::time_point now) const;
  // Presses of the key so far. A held key's repeats come as presses without
  // a release between them; only a press after a release counts.
  //
  // The Pause key is the odd one: the library never reports its release, and
  // reports its presses, a held key's repeats among them, as a press and a
  // release by turns. Each of those counts as a press unless it follows the
  // one before within PAUSE_REPEAT_GAP, as repeats do; a key held past the
  // keyboard's repeat delay still counts twice.
  std::uint32_t presses(int scancode) const;
  static constexpr Clock::duration PAUSE_REPEAT_GAP = std::chrono::milliseconds(100);
  // While the window is without the focus no key reaches it; the library
  // then lets go of every key it holds down, the Pause key too, and that
  // release is no press of it.
  void set_focus(bool has_focus);
  // A press that is no screen's (a key of every screen, global_keys.h): the
  // key counts as up, and pressed no more, until it is let go. True for a
  // new press, false for a held key's repeat.
  bool swallow(int scancode);

 private:
  static constexpr int RELEASE_BIT = 0x80;
  std::array<std::atomic<Clock::rep>, KEY_MAX> pressed_at_;
  std::array<std::atomic<std::uint32_t>, KEY_MAX> presses_;
  std::array<std::atomic<bool>, KEY_MAX> held_;
  std::array<std::atomic<bool>, KEY_MAX> swallowed_;
  std::atomic<bool> away_{false};
};

// What one look of a PressReader saw of a key.
struct KeyRead {
  // Held, or pressed since the reader last took a press.
  bool down = false;
  // A press the reader has not taken yet: it counts even when the key was
  // already down at the last look, since it was let go in between.
  bool new_press = false;
};

// A press is kept until a read has seen it, not for a fixed time: each
// reader keeps its own count of the presses it has taken, so a press that
// comes and goes between two of its looks counts at the next look, whenever
// that is, and never at two.
class PressReader {
 public:
  // Presses made before now are not this reader's.
  explicit PressReader(const KeyLatch& latch);
  KeyRead look(int scancode, bool library_down) const;
  // Spends one press that a look reported as new. Presses that came after
  // that look stay for the next one.
  void take(int scancode);
  // Every press so far counts as taken.
  void forget_presses();

 private:
  const KeyLatch* latch_;
  std::array<std::uint32_t, KEY_MAX> taken_;
};

// Hooks the game's latch to the keyboard; call after install_keyboard().
// Every key event also wakes the loops that sleep on the tick counter.
void install_key_latch();
// Tells the game's latch when the window loses or gets back the focus.
void set_key_latch_focus(bool has_focus);
// What the screens that look once a tick read instead of key[scancode].
bool key_down(int scancode);
// The latch the hook feeds: the readers of the play screen read it, and
// tests look into it.
const KeyLatch& game_key_latch();
