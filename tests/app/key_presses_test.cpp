#include "app/input/platform/key_presses.h"

#include "app/input/focus_watch.h"
#include "app/input/global_keys.h"
#include "app/input/pad_codes.h"
#include "app/media/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using Clock = KeyLatch::Clock;
using std::chrono::milliseconds;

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
      {"tap folded into one batch, seen at once",
       {KEY_LEFT, KEY_LEFT | RELEASE, 0},
       0,
       false,
       0,
       true},
      {"tap folded into one batch, a tick late",
       {KEY_LEFT, KEY_LEFT | RELEASE, 0},
       0,
       false,
       17,
       true},
      {"tap folded into one batch, last moment",
       {KEY_LEFT, KEY_LEFT | RELEASE, 0},
       0,
       false,
       33,
       true},
      {"tap folded into one batch, over", {KEY_LEFT, KEY_LEFT | RELEASE, 0}, 0, false, 34, false},
      {"a release alone is no press", {KEY_LEFT | RELEASE, 0}, 0, false, 0, false},
      {"another key's press", {KEY_RIGHT, 0}, 0, false, 0, false},
      {"a press counts from when it came", {KEY_LEFT, 0}, 100, false, 120, true},
  };
  for (const Case& c : cases) {
    KeyLatch latch;
    for (int i = 0; i < 3 && c.events[i] != 0; ++i)
      latch.event(c.events[i], T0 + milliseconds(c.events_at_ms));
    EXPECT_EQ(latch.down(KEY_LEFT, c.library_down, T0 + milliseconds(c.look_at_ms)), c.down)
        << c.what;
  }
}

TEST(KeyLatch, APressAgainStartsTheHoldAgain) {
  KeyLatch latch;
  latch.event(KEY_0, T0);
  latch.event(KEY_0 | RELEASE, T0);
  latch.event(KEY_0, T0 + milliseconds(30));
  EXPECT_TRUE(latch.down(KEY_0, false, T0 + milliseconds(60)));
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
  key[KEY_B] = 0;
  const Clock::time_point before = Clock::now();
  keyboard_lowlevel_callback(KEY_B);
  keyboard_lowlevel_callback(KEY_B | RELEASE);
  const Clock::time_point after = Clock::now();
  // The press came between `before` and `after`.
  EXPECT_TRUE(game_key_latch().down(KEY_B, false, before + KeyLatch::HOLD - Clock::duration(1)));
  EXPECT_FALSE(game_key_latch().down(KEY_B, false, after + KeyLatch::HOLD));
  EXPECT_FALSE(game_key_latch().down(KEY_N, false, after));
  keyboard_lowlevel_callback = nullptr;
}

// A reader takes the latch's presses one by one, of every key, in the order
// they came, whenever it looks: no look has a clock, so a press waits as long
// as the reader does.
TEST(PressReader, ReadsEveryPressOnceInTheOrderItCame) {
  struct ReadCase {
    const char* what;
    std::vector<int> events;  // key codes as the library reports them
    std::vector<int> read;    // the scancodes the reader must give, in order
  };
  const ReadCase cases[] = {
      {"nothing", {}, {}},
      {"a tap", {KEY_SPACE, KEY_SPACE | RELEASE}, {KEY_SPACE}},
      {"right, left, right",
       {KEY_RIGHT, KEY_RIGHT | RELEASE, KEY_LEFT, KEY_LEFT | RELEASE, KEY_RIGHT,
        KEY_RIGHT | RELEASE},
       {KEY_RIGHT, KEY_LEFT, KEY_RIGHT}},
      {"a held key's repeats are one press", {KEY_LEFT, KEY_LEFT, KEY_LEFT}, {KEY_LEFT}},
      {"overlapping keys, by their presses",
       {KEY_LEFT, KEY_SPACE, KEY_LEFT | RELEASE, KEY_SPACE | RELEASE, KEY_LEFT},
       {KEY_LEFT, KEY_SPACE, KEY_LEFT}},
      {"a release alone is no press", {KEY_0 | RELEASE}, {}},
  };
  for (const ReadCase& c : cases) {
    KeyLatch latch;
    PressReader reader(latch);
    int at_ms = 0;
    for (int code : c.events) latch.event(code, T0 + milliseconds(at_ms += 1000));
    std::vector<int> got;
    for (int scancode = reader.next(); scancode != 0; scancode = reader.next())
      got.push_back(scancode);
    EXPECT_EQ(got, c.read) << c.what;
    EXPECT_EQ(reader.next(), 0) << c.what << ": read once";
  }
}

// The keyboard's thread and the pad's log at once: every press of each is in
// the log once, each thread's in its own order, whoever wrote first.
TEST(PressReader, KeysAndThePadsPressesLoggedAtOnceAreEachThereOnceInTheirOrder) {
  constexpr int PRESSES = 24;  // within the log's keep, so a reader loses none
  static_assert(2 * PRESSES <= static_cast<int>(KeyLatch::LOG_SIZE), "the log keeps them all");
  for (int round = 0; round < 50; ++round) {
    KeyLatch latch;
    PressReader reader(latch);
    std::thread keys([&latch] {
      for (int i = 0; i < PRESSES; ++i) {
        const int key = i % 2 ? KEY_LEFT : KEY_RIGHT;
        latch.event(key, T0 + milliseconds(2 * i));
        latch.event(key | RELEASE, T0 + milliseconds(2 * i + 1));
      }
    });
    std::thread pad([&latch] {
      for (int i = 0; i < PRESSES; ++i) latch.pad_press(pad_button_code(i % PAD_BUTTON_COUNT));
    });
    keys.join();
    pad.join();
    std::vector<int> from_keys, from_pad;
    for (int code = reader.next(); code != 0; code = reader.next())
      (is_pad_code(code) ? from_pad : from_keys).push_back(code);
    ASSERT_EQ(from_keys.size(), static_cast<std::size_t>(PRESSES)) << "round " << round;
    ASSERT_EQ(from_pad.size(), static_cast<std::size_t>(PRESSES)) << "round " << round;
    for (int i = 0; i < PRESSES; ++i) {
      EXPECT_EQ(from_keys[static_cast<std::size_t>(i)], i % 2 ? KEY_LEFT : KEY_RIGHT) << i;
      EXPECT_EQ(from_pad[static_cast<std::size_t>(i)], pad_button_code(i % PAD_BUTTON_COUNT)) << i;
    }
    EXPECT_EQ(latch.pad_presses(), static_cast<std::uint32_t>(PRESSES));
  }
}

TEST(PressReader, EachReaderKeepsItsOwnPlace) {
  KeyLatch latch;
  latch.event(KEY_0, T0);
  PressReader before(latch);
  latch.event(KEY_0 | RELEASE, T0);
  latch.event(KEY_0, T0);
  PressReader after(latch);
  EXPECT_EQ(after.next(), 0) << "made before the reader";
  latch.event(KEY_M, T0);
  EXPECT_EQ(before.next(), KEY_0);
  EXPECT_EQ(before.next(), KEY_M);
  EXPECT_EQ(after.next(), KEY_M);
  latch.event(KEY_N, T0);
  after.forget_presses();
  EXPECT_EQ(after.next(), 0);
  EXPECT_EQ(before.next(), KEY_N);
}

// A reader that falls more than the log's length behind loses the oldest
// presses, never reads one press as another.
TEST(PressReader, AReaderFarBehindSkipsWhatTheLatchNoLongerKeeps) {
  KeyLatch latch;
  PressReader reader(latch);
  const int keys[] = {KEY_LEFT, KEY_RIGHT, KEY_SPACE};
  const int presses = static_cast<int>(KeyLatch::LOG_SIZE) + 5;
  for (int i = 0; i < presses; ++i) {
    latch.event(keys[i % 3], T0);
    latch.event(keys[i % 3] | RELEASE, T0);
  }
  int read = 0;
  for (int scancode = reader.next(); scancode != 0; scancode = reader.next()) {
    const int n = presses - static_cast<int>(KeyLatch::LOG_SIZE) + read;
    EXPECT_EQ(scancode, keys[n % 3]) << "press " << n;
    ++read;
  }
  EXPECT_EQ(read, static_cast<int>(KeyLatch::LOG_SIZE));
}

TEST(PressReader, TheInstalledHookLogsPresses) {
  install_key_latch();
  PressReader reader(game_key_latch());
  keyboard_lowlevel_callback(KEY_B);
  keyboard_lowlevel_callback(KEY_B | RELEASE);
  EXPECT_EQ(reader.next(), KEY_B);
  EXPECT_EQ(reader.next(), 0);
  keyboard_lowlevel_callback = nullptr;
}

// After the window loses the focus and gets it back, the Pause key's presses
// count again, through the callbacks the driver calls.
TEST(PressReader, ThePauseKeyCountsAgainOnceTheFocusIsBack) {
  install_key_latch();
  PressReader reader(game_key_latch());
  on_focus_lost();
  keyboard_lowlevel_callback(KEY_PAUSE | RELEASE);
  EXPECT_EQ(reader.next(), 0) << "the library letting go of the key";
  on_focus_back();
  std::this_thread::sleep_for(KeyLatch::PAUSE_REPEAT_GAP);
  keyboard_lowlevel_callback(KEY_PAUSE);
  EXPECT_EQ(reader.next(), KEY_PAUSE);
  keyboard_lowlevel_callback = nullptr;
}

// The library reports each press of the Pause key, and each of its repeats,
// as a press and a release by turns, and never the key's own release.
TEST(PressReader, EachPressOfThePauseKeyCountsWhicheverWayItIsReported) {
  struct Event {
    int code, at_ms;
    std::uint32_t presses_after;
  };
  const Event events[] = {
      {KEY_PAUSE, 0, 1},               // a tap
      {KEY_PAUSE | RELEASE, 500, 2},   // the next tap, reported as a release
      {KEY_PAUSE, 1000, 3},            // held: the press...
      {KEY_PAUSE | RELEASE, 1660, 4},  // ...its first repeat, after the delay, looks like a press
      {KEY_PAUSE, 1700, 4},            // the repeats that follow
      {KEY_PAUSE | RELEASE, 1740, 4},
      {KEY_PAUSE, 1780, 4},
      {KEY_PAUSE | RELEASE, 2000, 5},  // a tap again
  };
  KeyLatch latch;
  for (const Event& e : events) {
    latch.event(e.code, T0 + milliseconds(e.at_ms));
    EXPECT_EQ(latch.presses(KEY_PAUSE), e.presses_after) << "at " << e.at_ms << " ms";
  }
}

// Without the focus no key reaches the window: the library lets go of the
// keys it holds, and the Pause key's release is then no press.
TEST(PressReader, KeysLetGoOfForALostFocusAreNoPresses) {
  KeyLatch latch;
  latch.event(KEY_PAUSE, T0);
  latch.event(KEY_SPACE, T0);
  latch.set_focus(false);
  latch.event(KEY_PAUSE | RELEASE, T0 + milliseconds(500));
  latch.event(KEY_SPACE | RELEASE, T0 + milliseconds(500));
  EXPECT_EQ(latch.presses(KEY_PAUSE), 1u);
  latch.set_focus(true);
  latch.event(KEY_SPACE, T0 + milliseconds(900));
  EXPECT_EQ(latch.presses(KEY_SPACE), 2u) << "Space was let go of all the same";
  latch.event(KEY_PAUSE | RELEASE, T0 + milliseconds(900));
  EXPECT_EQ(latch.presses(KEY_PAUSE), 2u);
}

TEST(GlobalKeys, EachKeyOfEveryScreenWithItsModifiers) {
  struct KeyCase {
    int scancode;
    bool ctrl, alt, letters_typed;
    GlobalKey expected;
  };
  const GlobalKey NONE = GlobalKey::NONE;
  const KeyCase cases[] = {
      {KEY_F11, false, false, false, GlobalKey::FULL_SCREEN},
      {KEY_F11, false, false, true, GlobalKey::FULL_SCREEN},
      {KEY_F10, false, false, false, NONE},
      {KEY_ENTER, false, true, false, GlobalKey::FULL_SCREEN},
      {KEY_ENTER_PAD, false, true, true, GlobalKey::FULL_SCREEN},
      {KEY_ENTER, false, false, false, NONE},
      {KEY_ENTER, true, true, false, NONE},
      {KEY_EQUALS, true, false, false, GlobalKey::LARGER},
      {KEY_PLUS_PAD, true, false, true, GlobalKey::LARGER},
      {KEY_EQUALS, false, false, false, NONE},
      {KEY_PLUS_PAD, false, false, false, NONE},
      {KEY_MINUS, true, false, false, GlobalKey::SMALLER},
      {KEY_MINUS_PAD, true, false, false, GlobalKey::SMALLER},
      {KEY_MINUS, false, false, false, NONE},
      {KEY_M, false, false, false, GlobalKey::SOUND},
      {KEY_M, false, false, true, NONE},
      {KEY_M, true, false, false, NONE},
      {KEY_M, false, true, false, NONE},
      {KEY_N, false, false, false, NONE},
      {KEY_SPACE, false, false, false, NONE},
  };
  for (const KeyCase& c : cases) {
    KeyModifiers m;
    m.ctrl = c.ctrl;
    m.alt = c.alt;
    EXPECT_EQ(global_key_for(c.scancode, m, c.letters_typed), c.expected)
        << c.scancode << (c.ctrl ? " ctrl" : "") << (c.alt ? " alt" : "")
        << (c.letters_typed ? " typing" : "");
  }
}

PlayerSettings g_kept;
int g_keeps = 0;

// A key of every screen never reaches the screens: not as a held or pressed
// key, not in readkey(); the loops apply it once per press, and the settings
// are kept after it.
TEST(GlobalKeys, TheHookTakesThemAwayFromTheScreensAndQueuesEachPressOnce) {
  install_key_latch();
  on_settings_changed([](const PlayerSettings& s) {
    g_kept = s;
    ++g_keeps;
  });
  g_keeps = 0;
  const bool sound_before = sound_on();
  set_sound_volume(4);
  const std::uint32_t presses_before = game_key_latch().presses(KEY_M);
  key[KEY_M] = 1;  // as the library has it while the key is held
  keyboard_lowlevel_callback(KEY_M);
  keyboard_lowlevel_callback(KEY_M);  // a held key's repeat
  EXPECT_FALSE(key_down(KEY_M));
  EXPECT_EQ(game_key_latch().presses(KEY_M), presses_before);
  EXPECT_EQ(keyboard_callback(KEY_M << 8 | 'm'), 0);
  handle_global_keys();
  EXPECT_EQ(sound_on(), !sound_before);
  EXPECT_EQ(g_keeps, 1);
  EXPECT_EQ(g_kept.sound_on, !sound_before);
  EXPECT_EQ(g_kept.volume, 4) << "M keeps the volume";
  keyboard_lowlevel_callback(KEY_M | RELEASE);
  key[KEY_M] = 0;
  handle_global_keys();
  EXPECT_EQ(g_keeps, 1) << "a repeat is no press";
  {
    // Typing a name, M is a letter like any other.
    const LettersTyped letters;
    keyboard_lowlevel_callback(KEY_M);
    EXPECT_TRUE(key_down(KEY_M));
    EXPECT_EQ(keyboard_callback(KEY_M << 8 | 'm'), KEY_M << 8 | 'm');
    keyboard_lowlevel_callback(KEY_M | RELEASE);
    handle_global_keys();
    EXPECT_EQ(g_keeps, 1);
  }
  // Without a display, the display's keys change nothing and keep nothing.
  keyboard_lowlevel_callback(KEY_F11);
  keyboard_lowlevel_callback(KEY_F11 | RELEASE);
  handle_global_keys();
  EXPECT_EQ(g_keeps, 1);
  set_sound_on(sound_before);
  set_sound_volume(MAX_SOUND_VOLUME);
  on_settings_changed(nullptr);
  keyboard_lowlevel_callback = nullptr;
  keyboard_callback = nullptr;
}

}  // namespace

// A window that loses the keyboard while a key is down never sees it let go:
// the keys the keyboard no longer holds are let go of, so the next press of
// one is a press again, while a key still held goes on repeating.
TEST(KeyLatch, KeysWhoseReleaseWasMissedAreLetGoOfUnlessStillDown) {
  struct LetGoCase {
    const char* what;
    bool swallowed;  // a key of every screen, else a screen's key
    bool still_down;
    bool next_press_is_new;
  };
  const LetGoCase cases[] = {
      {"a key of every screen, let go", true, false, true},
      {"a key of every screen, still held", true, true, false},
      {"a screen's key, let go", false, false, true},
      {"a screen's key, still held", false, true, false},
  };
  for (const LetGoCase& c : cases) {
    KeyLatch latch;
    if (c.swallowed) {
      EXPECT_TRUE(latch.swallow(KEY_F11)) << c.what;
    } else {
      latch.event(KEY_F11, T0);
    }
    int asked = 0;
    latch.let_go_unless([&](int scancode) {
      EXPECT_EQ(scancode, KEY_F11) << c.what << ": only held keys are looked at";
      ++asked;
      return c.still_down;
    });
    EXPECT_EQ(asked, 1) << c.what;
    if (c.swallowed) {
      EXPECT_EQ(latch.swallow(KEY_F11), c.next_press_is_new) << c.what;
    } else {
      latch.event(KEY_F11, T0 + milliseconds(100));
      EXPECT_EQ(latch.presses(KEY_F11), c.next_press_is_new ? 2U : 1U) << c.what;
    }
  }
}
