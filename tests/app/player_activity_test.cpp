// What counts as the player doing something, as the title's wait for its
// demo and the demo itself see it.
#include "app/input/player_activity.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include "app/input/global_keys.h"
#include "app/input/platform/key_presses.h"
#include "app/media/sound.h"

namespace {

constexpr int RELEASE = 0x80;

// Every key the player presses and lets go between two looks is activity:
// the keys of every screen, which the screens never see, among them.
TEST(ActivityWatch, EveryKeyPressedAndLetGoBetweenTwoLooksCounts) {
  struct Case {
    const char* name;
    int scancode;
    int shifts;  // the modifiers as the library has them
  };
  const Case cases[] = {
      {"M", KEY_M, 0},
      {"F11", KEY_F11, 0},
      {"Alt+Enter", KEY_ENTER, KB_ALT_FLAG},
      {"Ctrl+plus", KEY_EQUALS, KB_CTRL_FLAG},
      {"Ctrl+minus", KEY_MINUS, KB_CTRL_FLAG},
      // Last: a tap counts as held for a while after it.
      {"a letter", KEY_X, 0},
  };
  install_key_latch();
  const bool sound_before = sound_on();
  for (const Case& c : cases) {
    for (int k = 0; k < KEY_MAX; ++k) key[k] = 0;
    key_shifts = c.shifts;
    ActivityWatch watch;
    EXPECT_FALSE(watch.changed()) << c.name << ": nothing done yet";
    keyboard_lowlevel_callback(c.scancode);
    keyboard_lowlevel_callback(c.scancode | RELEASE);
    EXPECT_TRUE(watch.changed()) << c.name;
    // Without a display the display's keys change nothing; M's change is
    // undone below.
    handle_global_keys();
    key_shifts = 0;
  }
  set_sound_on(sound_before);
  keyboard_lowlevel_callback = nullptr;
  keyboard_callback = nullptr;
}

}  // namespace
