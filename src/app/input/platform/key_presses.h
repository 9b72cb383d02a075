// The library's window thread hands over key events in batches, so a short
// tap can arrive as a press and its release in one batch, and key[] never
// shows the key down to anyone. The latch sees every event as it comes: it
// remembers when each press arrived, for the screens that look at the keys
// once a tick, and counts and logs the presses of every key in the order
// they came, for readers that must lose none, nor mix up their order,
// however long they take to look again.
#pragma once

#include <allegro.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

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
  // A release the window never saw, since it lost the keyboard meanwhile
  // (its own remaking does that), would make the key's next press a repeat:
  // every key held here that `still_down` denies is let go.
  void let_go_unless(const std::function<bool(int scancode)>& still_down);

  // A pad's press (pad_codes.h), from the pad's own thread: it joins the
  // log in its place among the keys'.
  void pad_press(int code);
  // Pad presses so far.
  std::uint32_t pad_presses() const { return pad_presses_.load(); }

  // The presses counted above, of every key and of the pad, in the order
  // they came: numbered from 1, the last LOG_SIZE kept.
  static constexpr std::uint32_t LOG_SIZE = 64;
  std::uint32_t logged_presses() const { return logged_.load(); }
  // The scancode of press number `n`, or 0 when it is not kept (yet).
  int logged_press(std::uint32_t n) const;

 private:
  // Called by the window thread and the pad's.
  void log_press(int code);

  static constexpr int RELEASE_BIT = 0x80;
  std::array<std::atomic<Clock::rep>, KEY_MAX> pressed_at_;
  std::array<std::atomic<std::uint32_t>, KEY_MAX> presses_;
  std::array<std::atomic<bool>, KEY_MAX> held_;
  std::array<std::atomic<bool>, KEY_MAX> swallowed_;
  std::atomic<bool> away_{false};
  // A slot is written between `logging_` and `logged_` moving on, so a
  // reader that finds `logging_` within LOG_SIZE after its read knows the
  // slot was not overwritten under it.
  std::array<std::atomic<int>, LOG_SIZE> log_;
  std::atomic<std::uint32_t> logging_{0};
  std::atomic<std::uint32_t> logged_{0};
  // One writer at a time; readers take no lock.
  std::mutex writing_;
  std::atomic<std::uint32_t> pad_presses_{0};
};

// Reads the latch's presses one by one in the order they came, each once.
// Each reader keeps its own place, so a press that comes and goes between two
// of its looks is there at the next look, whenever that is.
class PressReader {
 public:
  // Presses made before now are not this reader's.
  explicit PressReader(const KeyLatch& latch);
  // The scancode of the next press, or 0 when none waits. Presses the latch
  // no longer keeps (more than KeyLatch::LOG_SIZE behind) are skipped.
  int next();
  // Every press so far counts as read.
  void forget_presses();

 private:
  const KeyLatch* latch_;
  std::uint32_t read_ = 0;
};

// Hooks the game's latch to the keyboard; call after install_keyboard().
// Every key event also wakes the loops that sleep on the tick counter.
void install_key_latch();
// After the window was made anew: the game's latch lets go of the keys the
// keyboard no longer holds down.
void forget_keys_let_go();
// Tells the game's latch when the window loses or gets back the focus.
void set_key_latch_focus(bool has_focus);
// What the screens that look once a tick read instead of key[scancode].
bool key_down(int scancode);
// The mouse's buttons come in the same batches: a click can go down and up
// between two looks at mouse_b. Hooks a count of button presses to the
// mouse, and every move and click wakes the loops that sleep on the tick
// counter; call after install_mouse().
void install_mouse_latch();
// Presses of any mouse button so far.
std::uint32_t mouse_button_presses();
// The latch the hook feeds: the readers of the play screen read it, and
// tests look into it.
const KeyLatch& game_key_latch();
// A pad's press into the game's latch, and a wake-up for whoever rests.
void log_pad_press(int code);
