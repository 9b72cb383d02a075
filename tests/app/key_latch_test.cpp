/*
 * Feeds press and release codes with made-up times into a KeyLatch and looks at whether a key
 * reads as down. The looks combine three inputs: the events fed in, the library's own word on the
 * key, and the time of the look. Times are offsets from one fixed base, so no case waits; the last
 * test runs on the real clock, through the keyboard callback that install_key_latch sets.
 */
#include "app/key_latch.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = KeyLatch::Clock;
using std::chrono::milliseconds;

// An hour past the clock's epoch, so a default time point lies far before each look.
const Clock::time_point T0 = Clock::time_point(std::chrono::hours(1));
constexpr int RELEASE = 0x80;

// What a look at KEY_LEFT `look_at_ms` after T0 reads, given the events.
struct Case {
  const char* what;
  int events[3];  // key codes as the library reports them; 0 ends the list
  int events_at_ms;
  bool library_down;
  int look_at_ms;
  bool down;
};

TEST(KeyLatch, CountsATapAsDownForTwoTicksFromItsPress) {
  const Case cases[] = {
      {"never touched", {0}, 0, false, 0, false},
      {"held, as the library says", {0}, 0, true, 500, true},
      {"tap folded into one batch, seen at once", {KEY_LEFT, KEY_LEFT | RELEASE, 0}, 0, false, 0, true},
      {"tap folded into one batch, a tick late", {KEY_LEFT, KEY_LEFT | RELEASE, 0}, 0, false, 17, true},
      {"tap folded into one batch, last moment", {KEY_LEFT, KEY_LEFT | RELEASE, 0}, 0, false, 33, true},
      {"tap folded into one batch, over", {KEY_LEFT, KEY_LEFT | RELEASE, 0}, 0, false, 34, false},
      {"a release alone is no press", {KEY_LEFT | RELEASE, 0}, 0, false, 0, false},
      {"another key's press", {KEY_RIGHT, 0}, 0, false, 0, false},
      {"a press counts from when it came", {KEY_LEFT, 0}, 100, false, 120, true},
  };
  for (const Case& c : cases) {
    KeyLatch latch;
    // The bound of 3 ends a list that fills the array without a 0.
    for (int i = 0; i < 3 && c.events[i] != 0; ++i) latch.event(c.events[i], T0 + milliseconds(c.events_at_ms));
    EXPECT_EQ(latch.down(KEY_LEFT, c.library_down, T0 + milliseconds(c.look_at_ms)), c.down) << c.what;
  }
}

TEST(KeyLatch, APressAgainStartsTheHoldAgain) {
  KeyLatch latch;
  latch.event(KEY_0, T0);
  latch.event(KEY_0 | RELEASE, T0);
  latch.event(KEY_0, T0 + milliseconds(30));
  EXPECT_TRUE(latch.down(KEY_0, false, T0 + milliseconds(60)));
  // The second press came at 30 ms, so 60 is 30 ms into its hold and 64 is 34 ms, just over.
  EXPECT_FALSE(latch.down(KEY_0, false, T0 + milliseconds(64)));
}

TEST(KeyLatch, CodesOutsideTheKeyTableAreIgnored) {
  KeyLatch latch;
  const int codes[] = {0, -1, KEY_MAX, 200, 255, 0x7fffffff};
  for (int code : codes) latch.event(code, T0);
  const int scancodes[] = {0, -1, KEY_MAX, 200};
  for (int scancode : scancodes) {
    EXPECT_FALSE(latch.down(scancode, false, T0)) << scancode;
  }
}

// The game's own latch is fed by the keyboard's low-level hook: a press that
// never shows in key[] still reads as down.
TEST(KeyLatch, TheInstalledHookFeedsTheGamesLatch) {
  install_key_latch();
  ASSERT_NE(keyboard_lowlevel_callback, nullptr);
  key[KEY_M] = 0;
  // The hook's own time is unknown, so the looks use the earliest and latest it can be.
  const Clock::time_point before = Clock::now();
  keyboard_lowlevel_callback(KEY_M);
  keyboard_lowlevel_callback(KEY_M | RELEASE);
  const Clock::time_point after = Clock::now();
  // The press came between `before` and `after`.
  EXPECT_TRUE(game_key_latch().down(KEY_M, false, before + KeyLatch::HOLD - Clock::duration(1)));
  EXPECT_FALSE(game_key_latch().down(KEY_M, false, after + KeyLatch::HOLD));
  EXPECT_FALSE(game_key_latch().down(KEY_N, false, after));
  // The callback is global to the process, so it is unset for later tests.
  keyboard_lowlevel_callback = nullptr;
}

}  // namespace
