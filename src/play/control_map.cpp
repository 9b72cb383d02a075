#include "play/control_map.h"

#include <allegro.h>

#include <algorithm>
#include <iterator>

#include "app/base/player_choices.h"
#include "app/input/pad_codes.h"
#include "app/input/platform/key_presses.h"

// Built before main runs, when no joystick driver is installed, so it has no joystick input until
// set_up_controls replaces it.
ControlMap g_controls;

namespace {

constexpr int DEFAULT_JOYSTICK = 0;
constexpr int DEFAULT_STICK = 0;
constexpr int HORIZONTAL_AXIS = 0;
// The axis flags: d1 is left or up, d2 right or down.
constexpr int NEGATIVE_DIRECTION = 0;
constexpr int POSITIVE_DIRECTION = 1;

constexpr bool HELD_COUNTS = true;
constexpr bool PRESSES_ONLY = false;

// The action of each of the player's keys, in the order of PlayKey.
constexpr ControlAction BOUND_ACTIONS[PLAY_KEY_COUNT] = {ACTION_LEFT, ACTION_RIGHT, ACTION_FIRE,
                                                         ACTION_NEXT_ROW, ACTION_PAUSE};

// key[KEY_PAUSE] turns over at every press: only its presses count.
bool counts_held(int scancode) { return scancode == KEY_PAUSE ? PRESSES_ONLY : HELD_COUNTS; }

// The first stick's; the d-pad is read too where the pad has one (hat_flag).
ControlBinding default_binding(int action, const PadButtons& pad) {
  switch (action) {
    case ACTION_LEFT:
      return ControlBinding(DEFAULT_JOYSTICK, DEFAULT_STICK, HORIZONTAL_AXIS, NEGATIVE_DIRECTION);
    case ACTION_RIGHT:
      return ControlBinding(DEFAULT_JOYSTICK, DEFAULT_STICK, HORIZONTAL_AXIS, POSITIVE_DIRECTION);
    case ACTION_FIRE: return ControlBinding(DEFAULT_JOYSTICK, pad.button[PAD_FIRE]);
    case ACTION_NEXT_ROW: return ControlBinding(DEFAULT_JOYSTICK, pad.button[PAD_NEXT_ROW]);
    case ACTION_PAUSE: return ControlBinding(DEFAULT_JOYSTICK, pad.button[PAD_PAUSE]);
    // Giving a game up takes a pause first: no button brushed in play does it.
    default: return ControlBinding();
  }
}

// The d-pad: the last stick of two axes after the first, as the library
// pairs a pad's axes into sticks (pad_events.h reads the same pair).
int hat_stick() {
  if (num_joysticks <= DEFAULT_JOYSTICK) return -1;
  const JOYSTICK_INFO& j = joy[DEFAULT_JOYSTICK];
  for (int s = j.num_sticks - 1; s > DEFAULT_STICK; --s)
    if (j.stick[s].num_axis >= 2) return s;
  return -1;
}

ControlBinding hat_binding(int action) {
  const int stick = hat_stick();
  if (stick < 0) return ControlBinding();
  switch (action) {
    case ACTION_LEFT:
      return ControlBinding(DEFAULT_JOYSTICK, stick, HORIZONTAL_AXIS, NEGATIVE_DIRECTION);
    case ACTION_RIGHT:
      return ControlBinding(DEFAULT_JOYSTICK, stick, HORIZONTAL_AXIS, POSITIVE_DIRECTION);
    default: return ControlBinding();
  }
}

// The flag Allegro keeps for the bound input, or null when this joystick
// lacks it: such an action answers to its key alone.
int* joystick_flag(const ControlBinding& b) {
  if (b.joystick < 0 || b.joystick >= num_joysticks) return nullptr;
  JOYSTICK_INFO& j = joy[b.joystick];
  if (b.stick != -1) {
    if (b.stick >= j.num_sticks || b.axis >= j.stick[b.stick].num_axis) return nullptr;
    JOYSTICK_AXIS_INFO& a = j.stick[b.stick].axis[b.axis];
    if (b.direction_or_button == NEGATIVE_DIRECTION) return &a.d1;
    if (b.direction_or_button == POSITIVE_DIRECTION) return &a.d2;
    return nullptr;
  }
  if (b.direction_or_button < 0 || b.direction_or_button >= j.num_buttons) return nullptr;
  return &j.button[b.direction_or_button].b;
}

}  // namespace

KeyRows key_rows(const PlayKeys& keys, const PadButtons& pad) {
  KeyRows rows{};
  std::size_t n = 0;
  for (int i = 0; i < PLAY_KEY_COUNT; ++i) {
    const int scancode = keys.scancode[static_cast<std::size_t>(i)];
    rows[n++] = {BOUND_ACTIONS[i], scancode, counts_held(scancode)};
  }
  // The Pause key pauses whatever else does.
  const KeyRow fixed_rows[] = {
      {ACTION_ESC, KEY_ESC, HELD_COUNTS},
      {ACTION_PAUSE, KEY_PAUSE, PRESSES_ONLY},
  };
  // The pad's presses; what it holds the library's joy[] says (joy_flag).
  const KeyRow pad_rows[] = {
      {ACTION_LEFT, pad_direction_code(PAD_LEFT), PRESSES_ONLY},
      {ACTION_RIGHT, pad_direction_code(PAD_RIGHT), PRESSES_ONLY},
      {ACTION_FIRE, pad_button_code(pad.button[PAD_FIRE]), PRESSES_ONLY},
      {ACTION_NEXT_ROW, pad_button_code(pad.button[PAD_NEXT_ROW]), PRESSES_ONLY},
      {ACTION_PAUSE, pad_button_code(pad.button[PAD_PAUSE]), PRESSES_ONLY},
      {ACTION_BACK, pad_button_code(PAD_BACK_BUTTON), PRESSES_ONLY},
  };
  static_assert(PLAY_KEY_COUNT + std::size(fixed_rows) + std::size(pad_rows) == KEY_ROW_COUNT,
                "a key row has no room");
  for (const KeyRow& row : fixed_rows) rows[n++] = row;
  for (const KeyRow& row : pad_rows) rows[n++] = row;
  return rows;
}

int action_of_key(const KeyRows& rows, int scancode) {
  for (const KeyRow& row : rows)
    if (row.scancode == scancode) return row.action;
  return ACTION_COUNT;
}

ControlBinding::ControlBinding() : joystick(-1), stick(-1), axis(-1), direction_or_button(-1) {}

ControlBinding::ControlBinding(int joystick_index, int stick_index, int axis_index, int direction)
    : joystick(joystick_index),
      stick(stick_index),
      axis(axis_index),
      direction_or_button(direction) {}

ControlBinding::ControlBinding(int joystick_index, int button)
    : joystick(joystick_index), stick(-1), axis(-1), direction_or_button(button) {}

ControlMap::ControlMap(const KeyLatch& latch, const PlayKeys& keys, const PadButtons& pad)
    : pressed(), rows(key_rows(keys, pad)), reader(latch), keys_(keys), pad_(pad) {
  bind_pad();
}

void ControlMap::bind_pad() {
  for (int i = 0; i < ACTION_COUNT; ++i) {
    const ControlBinding wanted = default_binding(i, pad_);
    joy_flag[i] = joystick_flag(wanted);
    binding[i] = joy_flag[i] ? wanted : ControlBinding();
    hat_flag[i] = joystick_flag(hat_binding(i));
  }
}

void ControlMap::poll() {
  poll_joystick();
  for (int i = 0; i < ACTION_COUNT; ++i) pressed[i] = 0;
  for (const KeyRow& row : rows)
    if (row.held_counts && key[row.scancode]) pressed[row.action] = 1;
  // The keys' presses and the pad's, in the one order they came.
  for (int code = reader.next(); code != 0; code = reader.next()) {
    const int action = action_of_key(rows, code);
    if (action != ACTION_COUNT) presses.push(static_cast<ControlAction>(action));
  }
  for (int i = 0; i < ACTION_COUNT; ++i) {
    int joy_now = joy_flag[i] ? *joy_flag[i] : 0;
    if (!joy_now && hat_flag[i]) joy_now = *hat_flag[i];
    if (!pressed[i]) pressed[i] = joy_now;
  }
}

void ControlMap::use_keys(const PlayKeys& keys, const PadButtons& pad) {
  keys_ = keys;
  pad_ = pad;
  rows = key_rows(keys, pad);
  bind_pad();
}

void ControlMap::forget_presses() {
  reader.forget_presses();
  presses.clear();
}

void set_up_controls() { g_controls = ControlMap(game_key_latch(), play_keys(), pad_buttons()); }
