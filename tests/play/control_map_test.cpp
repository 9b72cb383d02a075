/*
 * Checks how a ControlMap turns Allegro's key[] and joy[] arrays and a KeyLatch's recorded presses
 * into game actions. Building a map settles its bindings from what joystick 0 has at that moment;
 * after that poll() does the work, writing what is held into pressed[] and appending what was
 * newly pressed to presses. The two results have different sources: key[] and the joy[] flags feed
 * pressed[], while events given to the latch feed the queue. A test therefore describes the
 * devices first, then builds the map, then sets inputs and polls. The fixture wipes the shared
 * arrays around each test.
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstring>
#include <functional>
#include <vector>

#include "app/input/pad_codes.h"
#include "play/control_map.h"

namespace {

// Describes fake joysticks through Allegro's own globals, as the joystick
// driver would, and puts them back afterwards.
class ControlMapTest : public ::testing::Test {
 protected:
  void SetUp() override { forget_devices(); }
  void TearDown() override { forget_devices(); }
  // Static, and also called between the cases of a table. key[] is volatile, which memset does not
  // accept, hence the cast; its elements are single bytes, so KEY_MAX is its size in bytes too.
  static void forget_devices() {
    num_joysticks = 0;
    std::memset(joy, 0, sizeof(JOYSTICK_INFO) * MAX_JOYSTICKS);
    std::memset(const_cast<char*>(key), 0, KEY_MAX);
  }
};

// Points into joystick 0 alone. Direction 0 picks d1, Allegro's left or up, and any other value
// picks d2, right or down; the tests compare these addresses with the map's own pointers.
int* axis_flag(int stick, int axis, int direction) {
  JOYSTICK_AXIS_INFO& a = joy[0].stick[stick].axis[axis];
  return direction == 0 ? &a.d1 : &a.d2;
}
int* button_flag(int button) { return &joy[0].button[button].b; }

// The devices are set up by a call and not stored as data, because the cases write to the same
// global arrays and must do so just before their map is built.
struct JoystickCase {
  const char* name;
  std::function<void()> describe;
  // The joy[] flag each action should read, or null for keyboard only.
  std::function<std::vector<int*>()> expected_flags;
};

TEST_F(ControlMapTest, BindsOnlyWhatJoystickZeroHas) {
  // One null for each action. The cases copy it and fill in just the flags they expect, so an
  // action left out is checked to be unbound as well.
  const std::vector<int*> none(ACTION_COUNT, nullptr);
  const JoystickCase cases[] = {
      {"no joystick", [] { num_joysticks = 0; }, [&] { return none; }},
      {"two buttons, no stick",
       [] {
         num_joysticks = 1;
         joy[0].num_buttons = 2;
       },
       [&] {
         // Button 1 goes back, by its presses alone.
         std::vector<int*> f = none;
         // FIRE is the lone flag here: NEXT_ROW and PAUSE ask for buttons 3 and 7, which a pad of
         // two buttons lacks.
         f[ACTION_FIRE] = button_flag(0);
         return f;
       }},
      {"one stick with one axis",
       [] {
         num_joysticks = 1;
         joy[0].num_sticks = 1;
         joy[0].stick[0].num_axis = 1;
       },
       [&] {
         std::vector<int*> f = none;
         // One axis is enough to walk, since LEFT and RIGHT are the two directions of axis 0 on
         // stick 0.
         f[ACTION_LEFT] = axis_flag(0, 0, 0);
         f[ACTION_RIGHT] = axis_flag(0, 0, 1);
         return f;
       }},
      {"a full pad",
       [] {
         num_joysticks = 1;
         joy[0].num_sticks = 1;
         joy[0].stick[0].num_axis = 2;
         joy[0].num_buttons = 8;
       },
       [&] {
         // No button gives a game up: that takes a pause.
         std::vector<int*> f = none;
         f[ACTION_LEFT] = axis_flag(0, 0, 0);
         f[ACTION_RIGHT] = axis_flag(0, 0, 1);
         f[ACTION_FIRE] = button_flag(0);
         f[ACTION_NEXT_ROW] = button_flag(3);
         f[ACTION_PAUSE] = button_flag(7);
         return f;
       }},
      {"a described pad while the driver reports none",
       [] {
         // The count decides, not the contents of joy[]: at 0 everything stays unbound though
         // joy[0] describes a full pad.
         num_joysticks = 0;
         joy[0].num_sticks = 1;
         joy[0].stick[0].num_axis = 2;
         joy[0].num_buttons = 8;
       },
       [&] { return none; }},
      {"only the second joystick has inputs",
       [] {
         // Joystick 0 is present by the count but has no sticks or buttons, and joystick 1's
         // inputs are not taken in its place.
         num_joysticks = 2;
         joy[1].num_sticks = 1;
         joy[1].stick[0].num_axis = 2;
         joy[1].num_buttons = 8;
       },
       [&] { return none; }},
  };
  for (const JoystickCase& c : cases) {
    // The wipe keeps one case's buttons from showing up in the next, and the map is built after
    // describe() because it binds at construction.
    forget_devices();
    c.describe();
    const ControlMap map;
    const std::vector<int*> expected = c.expected_flags();
    for (int i = 0; i < ACTION_COUNT; ++i) {
      EXPECT_EQ(map.joy_flag[i], expected[i]) << c.name << ", action " << i;
      // An unbound action has a null flag and -1 in all four binding fields, so it cannot be
      // mistaken for stick 0 or button 0.
      if (!map.joy_flag[i]) {
        const ControlBinding& b = map.binding[i];
        EXPECT_TRUE(b.joystick == -1 && b.stick == -1 && b.axis == -1 &&
                    b.direction_or_button == -1)
            << c.name << ", action " << i << " should be unbound";
      }
      // Construction presses nothing; pressed[] is filled by a poll.
      EXPECT_EQ(map.pressed[i], 0);
    }
  }
}

TEST_F(ControlMapTest, AcceptedBindingsKeepTheirFields) {
  num_joysticks = 1;
  joy[0].num_sticks = 1;
  joy[0].stick[0].num_axis = 2;
  joy[0].num_buttons = 8;
  const ControlMap map;
  struct Expected {
    int action, stick, axis, direction_or_button;
  };
  // direction_or_button has two readings. With a stick and an axis it is the direction, 0 or 1;
  // with both of those at -1 it is the button's number, as 7 for PAUSE.
  const Expected cases[] = {{ACTION_LEFT, 0, 0, 0},
                            {ACTION_RIGHT, 0, 0, 1},
                            {ACTION_FIRE, -1, -1, 0},
                            {ACTION_NEXT_ROW, -1, -1, 3},
                            {ACTION_PAUSE, -1, -1, 7}};
  for (const Expected& e : cases) {
    const ControlBinding& b = map.binding[e.action];
    EXPECT_EQ(b.joystick, 0) << e.action;
    EXPECT_EQ(b.stick, e.stick) << e.action;
    EXPECT_EQ(b.axis, e.axis) << e.action;
    EXPECT_EQ(b.direction_or_button, e.direction_or_button) << e.action;
  }
}

// The player's keys come first, so a key bound to an action of a game is
// that action's alone, even a key a fixed row also names (Up, Enter); the
// keys they replaced are nobody's.
TEST_F(ControlMapTest, EveryKeyOfThePlayScreenHasItsRowThePlayersOwnFirst) {
  // ACTION_COUNT, one past the last action, means a key that does nothing.
  struct Expected {
    int scancode, action;
  };
  struct Case {
    const char* what;
    PlayKeys keys;
    std::vector<Expected> expected;
  };
  PlayKeys rebound;
  // The slots run left, right, fire, next row, pause. This set puts Up and Enter on actions and
  // leaves PAUSE with the Pause key alone, so P must fall free while Esc keeps its action.
  rebound.scancode = {KEY_A, KEY_D, KEY_UP, KEY_ENTER, KEY_PAUSE};
  const Case cases[] = {
      {"the defaults",
       PlayKeys{},
       {{KEY_UP, ACTION_COUNT},
        {KEY_DOWN, ACTION_COUNT},
        {KEY_LEFT, ACTION_LEFT},
        {KEY_RIGHT, ACTION_RIGHT},
        {KEY_SPACE, ACTION_FIRE},
        {KEY_ENTER, ACTION_COUNT},
        {KEY_M, ACTION_COUNT},
        {KEY_I, ACTION_COUNT},
        {KEY_ESC, ACTION_ESC},
        {KEY_0, ACTION_NEXT_ROW},
        {KEY_P, ACTION_PAUSE},
        {KEY_PAUSE, ACTION_PAUSE},
        {KEY_A, ACTION_COUNT},
        {KEY_1, ACTION_COUNT}}},
      {"rebound",
       rebound,
       {{KEY_A, ACTION_LEFT},
        {KEY_D, ACTION_RIGHT},
        {KEY_UP, ACTION_FIRE},
        {KEY_ENTER, ACTION_NEXT_ROW},
        {KEY_PAUSE, ACTION_PAUSE},
        {KEY_ESC, ACTION_ESC},
        {KEY_DOWN, ACTION_COUNT},
        {KEY_LEFT, ACTION_COUNT},
        {KEY_RIGHT, ACTION_COUNT},
        {KEY_SPACE, ACTION_COUNT},
        {KEY_0, ACTION_COUNT},
        {KEY_P, ACTION_COUNT}}},
  };
  for (const Case& c : cases) {
    const KeyRows rows = key_rows(c.keys);
    for (const Expected& e : c.expected)
      EXPECT_EQ(action_of_key(rows, e.scancode), e.action) << c.what << ": " << e.scancode;
    // The library turns key[KEY_PAUSE] over at every press; what a pad
    // holds is in joy[], never key[].
    for (const KeyRow& row : rows)
      EXPECT_EQ(row.held_counts, row.scancode != KEY_PAUSE && !is_pad_code(row.scancode))
          << c.what << ": " << row.scancode;
  }
}

// A rebound key walks, fires and pauses through the same queue, and the key
// it replaced does nothing.
TEST_F(ControlMapTest, ReboundKeysQueueTheirActionsAndTheOldKeysNone) {
  KeyLatch latch;
  PlayKeys keys;
  keys.scancode = {KEY_A, KEY_D, KEY_LCONTROL, KEY_N, KEY_SPACE};
  // The map goes on using the latch it is given: events arrive after construction and poll()
  // collects them. The latch is declared first so that it outlives the map.
  ControlMap map(latch, keys);
  // The events share one time, so the order of the queue can come only from the order of the
  // calls.
  const auto at = KeyLatch::Clock::now();
  // Five of these eight presses count: D, left Control, A, Space and N. Space, the default fire
  // key, now pauses; Left, 0 and P have lost their actions.
  for (int code : {KEY_D, KEY_LEFT, KEY_LCONTROL, KEY_0, KEY_A, KEY_SPACE, KEY_N, KEY_P})
    latch.event(code, at);
  map.poll();
  const ControlAction expected[] = {ACTION_RIGHT, ACTION_FIRE, ACTION_LEFT, ACTION_PAUSE,
                                    ACTION_NEXT_ROW};
  // Fatal, so that the loop after it does not index past the end of a short queue.
  ASSERT_EQ(map.presses.size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(map.presses[i].action, expected[i]) << i;
}

// Presses of different keys, and a joystick input that became active, wait
// in one queue in the order they came; a held key's repeats add nothing.
TEST_F(ControlMapTest, PollQueuesPressesInTheOrderTheyCame) {
  num_joysticks = 1;
  joy[0].num_buttons = 1;
  joy[0].num_sticks = 1;
  joy[0].stick[0].num_axis = 1;
  KeyLatch latch;
  ControlMap map(latch);
  const auto at = KeyLatch::Clock::now();
  // A code with 0x80 set is the key's release, as in Allegro's keyboard callback. The second
  // KEY_LEFT is a repeat, as no release came between, and A has no action, so nine events give
  // five presses. The second KEY_RIGHT counts because that key had been let go.
  const int events[] = {KEY_RIGHT, KEY_RIGHT | 0x80, KEY_LEFT,  KEY_LEFT, KEY_LEFT | 0x80,
                        KEY_A,     KEY_PAUSE,        KEY_RIGHT, KEY_0};
  for (int code : events) latch.event(code, at);
  // The pad's button takes two steps: the latch's press puts FIRE in the queue, and the flag in
  // joy[] makes it held.
  latch.pad_press(pad_button_code(0));
  joy[0].button[0].b = 1;
  map.poll();
  const ControlAction expected[] = {ACTION_RIGHT, ACTION_LEFT,     ACTION_PAUSE,
                                    ACTION_RIGHT, ACTION_NEXT_ROW, ACTION_FIRE};
  ASSERT_EQ(map.presses.size(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(map.presses[i].action, expected[i]) << i;
  EXPECT_EQ(map.pressed[ACTION_FIRE], 1) << "the button, held";
  EXPECT_EQ(map.pressed[ACTION_RIGHT], 0) << "tapped, not held";
  // Polling appends to the queue and does not clear it, so the size stays at 6 when nothing new
  // came.
  map.poll();
  EXPECT_EQ(map.presses.size(), 6) << "the button still down is no new press";
  joy[0].stick[0].axis[0].d1 = 1;
  joy[0].button[0].b = 0;
  map.poll();
  EXPECT_EQ(map.presses.size(), 6) << "what the library holds is no press: the pad's log is";
  latch.pad_press(pad_direction_code(PAD_LEFT));
  latch.pad_press(pad_button_code(0));
  joy[0].button[0].b = 1;
  map.poll();
  ASSERT_EQ(map.presses.size(), 8);
  EXPECT_EQ(map.presses[6].action, ACTION_LEFT);
  EXPECT_EQ(map.presses[7].action, ACTION_FIRE);
  // Drops all eight presses. The button and the axis are still on in joy[], so the next poll would
  // queue them again if holding counted as pressing.
  map.forget_presses();
  map.poll();
  EXPECT_EQ(map.presses.size(), 0) << "forgotten, and held inputs are no new press";
}

// The pad's bound buttons and its d-pad: on a pad of eight axes the library
// makes four sticks, the last the d-pad, which walks as the first stick does.
TEST_F(ControlMapTest, ThePadsButtonsAreThePlayersAndItsDPadWalksAndChooses) {
  num_joysticks = 1;
  joy[0].num_sticks = 4;
  for (int s = 0; s < 4; ++s) joy[0].stick[s].num_axis = 2;
  joy[0].num_buttons = 11;
  PadButtons pad;
  // The slots run fire, next row, pause, as the flags checked next show.
  pad.button = {5, 2, 9};
  KeyLatch latch;
  ControlMap map(latch, PlayKeys{}, pad);
  EXPECT_EQ(map.joy_flag[ACTION_FIRE], button_flag(5));
  EXPECT_EQ(map.joy_flag[ACTION_NEXT_ROW], button_flag(2));
  EXPECT_EQ(map.joy_flag[ACTION_PAUSE], button_flag(9));
  // Walking has a second flag: hat_flag points into stick 3, the last of the four. FIRE is no
  // direction and so has none.
  EXPECT_EQ(map.hat_flag[ACTION_LEFT], axis_flag(3, 0, 0));
  EXPECT_EQ(map.hat_flag[ACTION_RIGHT], axis_flag(3, 0, 1));
  EXPECT_EQ(map.hat_flag[ACTION_FIRE], nullptr);
  joy[0].stick[3].axis[0].d2 = 1;
  map.poll();
  EXPECT_NE(map.pressed[ACTION_RIGHT], 0) << "the d-pad held walks on";
  // Button 0, the default for fire, gave way to 5 and does nothing; button 1 still goes back
  // though the player's choice does not list it. With Down dropped too, six codes leave four
  // presses.
  for (int code : {pad_button_code(0), pad_button_code(9), pad_button_code(5), pad_button_code(1),
                   pad_button_code(2), pad_direction_code(PAD_DOWN)})
    latch.pad_press(code);
  map.poll();
  const ControlAction expected[] = {ACTION_PAUSE, ACTION_FIRE, ACTION_BACK, ACTION_NEXT_ROW};
  ASSERT_EQ(map.presses.size(), 4) << "button 0 is no action of this player's, nor is Down";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(map.presses[i].action, expected[i]) << i;
}

TEST_F(ControlMapTest, PollTakesTheKeyFirstThenTheJoystickFlag) {
  num_joysticks = 1;
  joy[0].num_sticks = 1;
  joy[0].stick[0].num_axis = 2;
  joy[0].num_buttons = 1;
  // Built without a latch: what is held comes straight from key[] and joy[].
  ControlMap map;
  struct Case {
    bool space;
    int button;
    int expected;
  };
  // The flag's value goes through as Allegro left it; the key gives 1.
  const Case cases[] = {{false, 0, 0}, {true, 0, 1},  {false, 1, 1},
                        {true, 1, 1},  {false, 7, 7}, {true, 7, 1}};
  // One map serves all six rows, so each poll must overwrite the last result. After button value 7
  // alone gives 7, Space held with the same 7 gives 1, because the key is looked at first.
  for (const Case& c : cases) {
    key[KEY_SPACE] = c.space ? 1 : 0;
    joy[0].button[0].b = c.button;
    map.poll();
    EXPECT_EQ(map.pressed[ACTION_FIRE], c.expected) << c.space << " " << c.button;
  }
  // An action without a joystick input follows its key alone.
  key[KEY_ESC] = 1;
  map.poll();
  EXPECT_EQ(map.pressed[ACTION_ESC], 1);
  key[KEY_ESC] = 0;
  // The stick goes left as Esc is let go, so a flag read for the wrong action would show up in ESC
  // or RIGHT.
  joy[0].stick[0].axis[0].d1 = 1;
  map.poll();
  EXPECT_EQ(map.pressed[ACTION_ESC], 0);
  EXPECT_EQ(map.pressed[ACTION_LEFT], 1);
  EXPECT_EQ(map.pressed[ACTION_RIGHT], 0);
}

// Code that reads pressed[] twice between polls gets the same answer, even when key[] has moved
// on.
TEST_F(ControlMapTest, PressedIsASnapshotOfThePollOnly) {
  ControlMap map;
  key[KEY_LEFT] = 1;
  EXPECT_EQ(map.pressed[ACTION_LEFT], 0) << "not polled yet";
  map.poll();
  EXPECT_EQ(map.pressed[ACTION_LEFT], 1);
  key[KEY_LEFT] = 0;
  EXPECT_EQ(map.pressed[ACTION_LEFT], 1) << "unchanged until the next poll";
  map.poll();
  EXPECT_EQ(map.pressed[ACTION_LEFT], 0);
}

TEST_F(ControlMapTest, SetUpControlsRebindsTheGlobalMapToTheJoysticksPresent) {
  // Binding with no joystick first gives a known start, so the flag seen later can only come from
  // the second call.
  set_up_controls();
  EXPECT_EQ(g_controls.joy_flag[ACTION_FIRE], nullptr);
  num_joysticks = 1;
  joy[0].num_buttons = 1;
  set_up_controls();
  EXPECT_EQ(g_controls.joy_flag[ACTION_FIRE], button_flag(0));
  // The fixture clears joy[] and key[] but not g_controls, which would otherwise stay bound to a
  // joystick for whatever runs next.
  num_joysticks = 0;
  set_up_controls();
}

}  // namespace
