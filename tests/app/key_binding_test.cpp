// The names of keys, read back as written and in any case, and the rules of
// binding one to an action of a game.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cctype>
#include <set>
#include <string>

#include "app/input/key_binding.h"
#include "app/input/key_names.h"

namespace {

// Walks the scancodes in both directions: key_name gives the name, and key_of_name must turn it
// back into the same number as written, in lower case and in upper case. Keys without a name are
// skipped, not failed.
TEST(KeyNames, EveryNameReadsBackAsItsKeyInAnyCaseAndNoTwoKeysShareOne) {
  std::set<std::string> seen;
  int named = 0;
  // Starts at 1 because 0 is what key_of_name answers for a name no key has, so it can't also
  // stand for a key.
  for (int scancode = 1; scancode < KEY_MAX; ++scancode) {
    const char* name = key_name(scancode);
    if (!name) continue;
    ++named;
    std::string lower = name, upper = name;
    // The inner cast matters: std::tolower is undefined for a negative char other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(key_of_name(name), scancode) << name;
    EXPECT_EQ(key_of_name(lower), scancode) << lower;
    EXPECT_EQ(key_of_name(upper), scancode) << upper;
    // The set holds lower-case forms, so two names that differ only in case count as a clash, as a
    // lookup in any case couldn't tell them apart.
    EXPECT_TRUE(seen.insert(lower).second) << "two keys are called " << name;
    // A name fits the controls page and the title's line of keys.
    EXPECT_LE(std::string(name).size(), 9u) << name;
  }
  // Without this floor, a key_name that returned null for every scancode would pass, since the
  // loop would check nothing.
  EXPECT_GT(named, 90) << "letters, digits, the keypad, function keys and the rest";
  struct Known {
    const char* name;
    int scancode;
  };
  // Ties names to the library's constants. The round trip above can't do this: if "Left" and
  // "Right" were exchanged in both directions, it would still hold.
  const Known known[] = {{"A", KEY_A},           {"z", KEY_Z},         {"0", KEY_0},
                         {"9", KEY_9},           {"Left", KEY_LEFT},   {"Right", KEY_RIGHT},
                         {"Space", KEY_SPACE},   {"Enter", KEY_ENTER}, {"Pause", KEY_PAUSE},
                         {"F12", KEY_F12},       {"F1", KEY_F1},       {"Pad7", KEY_7_PAD},
                         {"lctrl", KEY_LCONTROL}};
  for (const Known& k : known) EXPECT_EQ(key_of_name(k.name), k.scancode) << k.name;
  // Near misses must match no key: a bare prefix, a trailing space, a doubled letter, two digits,
  // a function key past F12.
  for (const char* nobody : {"", "Nowhere", "F13", "Pad", "Left ", "AA", "10"})
    EXPECT_EQ(key_of_name(nobody), 0) << '"' << nobody << '"';
}

// Arguments go in by slot order. All are plain ints, so two in the wrong order still compile.
PlayKeys keys_of(int left, int right, int fire, int next_row, int pause) {
  PlayKeys k;
  k.scancode = {left, right, fire, next_row, pause};
  return k;
}

TEST(KeyBinding, AFreeKeyBindsAHeldOneSwapsAndTheKeysOfEveryScreenAreRefused) {
  // The expected sets spell out the untouched slots, so they rely on the defaults being Left,
  // Right, Space, 0 and P. A changed default means changing these rows too.
  const PlayKeys d;
  struct Case {
    const char* what;
    PlayKey action;
    int scancode;
    BindResult result;
    PlayKeys after;
  };
  // In a swap the displaced action gets the key the other gave up: Left takes Space from fire, so
  // fire ends with KEY_LEFT and no action is left without a key.
  const Case cases[] = {
      {"a free letter", PLAY_KEY_LEFT, KEY_A, BindResult::BOUND,
       keys_of(KEY_A, KEY_RIGHT, KEY_SPACE, KEY_0, KEY_P)},
      {"the action's own key", PLAY_KEY_FIRE, KEY_SPACE, BindResult::BOUND, d},
      {"another action's key swaps", PLAY_KEY_LEFT, KEY_SPACE, BindResult::SWAPPED,
       keys_of(KEY_SPACE, KEY_RIGHT, KEY_LEFT, KEY_0, KEY_P)},
      {"pause takes fire's", PLAY_KEY_PAUSE, KEY_SPACE, BindResult::SWAPPED,
       keys_of(KEY_LEFT, KEY_RIGHT, KEY_P, KEY_0, KEY_SPACE)},
      {"a key the menus use", PLAY_KEY_FIRE, KEY_UP, BindResult::BOUND,
       keys_of(KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_0, KEY_P)},
      {"the Pause key pauses", PLAY_KEY_PAUSE, KEY_PAUSE, BindResult::BOUND,
       keys_of(KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_0, KEY_PAUSE)},
      {"the Pause key fires not", PLAY_KEY_FIRE, KEY_PAUSE, BindResult::REFUSED, d},
      {"F11", PLAY_KEY_LEFT, KEY_F11, BindResult::REFUSED, d},
      {"M", PLAY_KEY_FIRE, KEY_M, BindResult::REFUSED, d},
      {"Esc", PLAY_KEY_NEXT_ROW, KEY_ESC, BindResult::REFUSED, d},
      {"Ctrl's minus", PLAY_KEY_RIGHT, KEY_MINUS, BindResult::REFUSED, d},
      {"Ctrl's equals", PLAY_KEY_RIGHT, KEY_EQUALS, BindResult::REFUSED, d},
      {"Ctrl's keypad plus", PLAY_KEY_RIGHT, KEY_PLUS_PAD, BindResult::REFUSED, d},
      {"Ctrl's keypad minus", PLAY_KEY_RIGHT, KEY_MINUS_PAD, BindResult::REFUSED, d},
      {"a key with no name", PLAY_KEY_LEFT, KEY_PRTSCR, BindResult::REFUSED, d},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh defaults, so the order of the rows doesn't matter.
    PlayKeys keys;
    EXPECT_EQ(bind_play_key(keys, c.action, c.scancode), c.result) << c.what;
    // Compares the whole set, so a refusal that altered any slot would fail.
    EXPECT_EQ(keys, c.after) << c.what;
  }
  // Fire cannot be handed the Pause key by a swap either.
  PlayKeys paused_by_pause = keys_of(KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_0, KEY_PAUSE);
  EXPECT_EQ(bind_play_key(paused_by_pause, PLAY_KEY_PAUSE, KEY_SPACE), BindResult::REFUSED);
  // The swap is refused as a whole: pause doesn't take Space while fire keeps it.
  EXPECT_EQ(paused_by_pause, keys_of(KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_0, KEY_PAUSE));
}

PadButtons pad_of(int fire, int next_row, int pause) {
  PadButtons p;
  p.button = {fire, next_row, pause};
  return p;
}

TEST(PadBinding, AFreeButtonBindsAHeldOneSwapsAndTheBackButtonIsRefused) {
  const PadButtons d;
  struct Case {
    const char* what;
    PadAction action;
    int button;
    BindResult result;
    PadButtons after;
  };
  // Defaults are 0, 3 and 7. Fire taking 7 hands 0 to pause, giving 7, 3, 0. Buttons 31 and 32
  // mark the upper bound from either side, and -1 lies below the lower one.
  const Case cases[] = {
      {"a free button", PAD_FIRE, 2, BindResult::BOUND, pad_of(2, 3, 7)},
      {"its own", PAD_PAUSE, 7, BindResult::BOUND, d},
      {"another's swaps", PAD_FIRE, 7, BindResult::SWAPPED, pad_of(7, 3, 0)},
      {"the last the library keeps", PAD_NEXT_ROW, 31, BindResult::BOUND, pad_of(0, 31, 7)},
      {"button 1 goes back", PAD_FIRE, 1, BindResult::REFUSED, d},
      {"beyond the library's", PAD_FIRE, 32, BindResult::REFUSED, d},
      {"no button", PAD_PAUSE, -1, BindResult::REFUSED, d},
  };
  for (const Case& c : cases) {
    PadButtons pad;
    EXPECT_EQ(bind_pad_button(pad, c.action, c.button), c.result) << c.what;
    EXPECT_EQ(pad, c.after) << c.what;
  }
}

}  // namespace
