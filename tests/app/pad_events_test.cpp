// A pad's events become presses: a button going down, a stick or the d-pad
// leaving the middle for a way; nothing while a way is held, nothing for the
// state the device reports as it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input/pad_codes.h"
#include "app/input/pad_events.h"

namespace {

// The first field tells a button from an axis, so the two helpers differ only there. They fill
// PadEvent by position and must follow the order of its fields.
PadEvent button(int n, int value, bool initial = false) { return {true, initial, n, value}; }
PadEvent axis(int n, int value, bool initial = false) { return {false, initial, n, value}; }

constexpr int L = pad_direction_code(PAD_LEFT), R = pad_direction_code(PAD_RIGHT),
              U = pad_direction_code(PAD_UP), D = pad_direction_code(PAD_DOWN);

TEST(PadPresses, EachButtonDownAndEachWayOutOfTheMiddleIsOnePress) {
  // The number of axes is part of a case because it decides which of them are the d-pad.
  struct Case {
    const char* what;
    int axes;
    std::vector<PadEvent> events;
    std::vector<int> presses;
  };
  // A push starts at 16384 and is over somewhere below 9000: 15000 and 9000 still count as held,
  // 8191 lets go. With eight axes the d-pad is 6 and 7, with four it is 2 and 3, and with three
  // the axis 2 is ignored.
  const Case cases[] = {
      {"a button down, then up", 8, {button(0, 1), button(0, 0)}, {pad_button_code(0)}},
      {"two buttons in turn",
       8,
       {button(7, 1), button(3, 1), button(7, 0)},
       {pad_button_code(7), pad_button_code(3)}},
      {"the opening state presses nothing",
       8,
       {button(0, 1, true), axis(0, -32767, true), axis(0, 0)},
       {}},
      {"a flick left and back", 8, {axis(0, -32767), axis(0, 0)}, {L}},
      {"a stick pushed on is one press", 8, {axis(0, 20000), axis(0, 32767), axis(0, 17000)}, {R}},
      {"short of the push is nothing", 8, {axis(0, 16383), axis(0, -16383)}, {}},
      {"trembling about the push is one press",
       8,
       {axis(0, 16384), axis(0, 15000), axis(0, 16500), axis(0, 9000), axis(0, 16384)},
       {R}},
      {"back nearly to the middle, then out again, is two",
       8,
       {axis(0, 32767), axis(0, 8191), axis(0, 32767)},
       {R, R}},
      {"straight over from left to right", 8, {axis(0, -32767), axis(0, 32767)}, {L, R}},
      {"up and down on the stick", 8, {axis(1, -32767), axis(1, 0), axis(1, 32767)}, {U, D}},
      {"the d-pad of eight axes walks and chooses",
       8,
       {axis(6, -32767), axis(6, 0), axis(7, 32767)},
       {L, D}},
      {"triggers and the second stick do nothing",
       8,
       {axis(2, 32767), axis(3, -32767), axis(4, 32767), axis(5, -32767)},
       {}},
      {"on four axes the second pair is the d-pad", 4, {axis(2, 32767), axis(3, -32767)}, {R, U}},
      {"a throttle of its own does nothing", 3, {axis(2, 32767), axis(0, 32767)}, {R}},
      {"on a stick of two axes alone", 2, {axis(0, -32767), axis(1, 32767)}, {L, D}},
      {"out-of-range numbers are nothing",
       8,
       {button(40, 1), axis(70, 32767), axis(-1, 32767)},
       {}},
  };
  for (const Case& c : cases) {
    // The pad remembers which ways are held from one event to the next, so each case starts with a
    // new one. Fed 32767, 8191, 32767 on axis 0, it presses right, lets go, and presses right
    // again.
    PadPresses pad(c.axes);
    std::vector<int> presses;
    // take gives 0 when an event presses nothing, so no press may ever have the code 0. The order
    // is compared as well as the codes.
    for (const PadEvent& e : c.events)
      if (const int code = pad.take(e)) presses.push_back(code);
    EXPECT_EQ(presses, c.presses) << c.what;
  }
}

TEST(PadCodes, AMenuTakesTheWaysAcceptAndBack) {
  struct Case {
    int code, key;
  };
  // The last two cases must give 0: a button with no part in a menu, and a keyboard key, which is
  // not a pad code at all.
  const Case cases[] = {{L, KEY_LEFT},
                        {R, KEY_RIGHT},
                        {U, KEY_UP},
                        {D, KEY_DOWN},
                        {pad_button_code(PAD_ACCEPT_BUTTON), KEY_ENTER},
                        {pad_button_code(PAD_BACK_BUTTON), KEY_ESC},
                        {pad_button_code(7), 0},
                        {KEY_A, 0}};
  for (const Case& c : cases) EXPECT_EQ(menu_key_of_pad(c.code), c.key) << c.code;
  // Pad codes must not overlap the keyboard's, whose highest is KEY_MAX - 1, since both are told
  // apart by number alone.
  EXPECT_FALSE(is_pad_code(KEY_MAX - 1));
  EXPECT_TRUE(is_pad_code(pad_button_code(0)));
  EXPECT_TRUE(is_pad_code(D));
  // Down is the last pad code. A direction added after it would move the end of the range and this
  // line with it.
  EXPECT_FALSE(is_pad_code(D + 1));
}

}  // namespace
