#include "play/control_map.h"

#include <allegro.h>

#include "app/platform/key_presses.h"

ControlMap g_controls;

namespace {

constexpr int DEFAULT_JOYSTICK = 0;
constexpr int DEFAULT_STICK = 0;
constexpr int HORIZONTAL_AXIS = 0;
constexpr int VERTICAL_AXIS = 1;
// The axis flags: d1 is left or up, d2 right or down.
constexpr int NEGATIVE_DIRECTION = 0;
constexpr int POSITIVE_DIRECTION = 1;

const int DEFAULT_KEYS[ACTION_COUNT] = {KEY_UP,    KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_SPACE,
                                        KEY_ENTER, KEY_M,    KEY_I,    KEY_ESC};

ControlBinding default_binding(int action) {
  switch (action) {
    case ACTION_UP:
      return ControlBinding(DEFAULT_JOYSTICK, DEFAULT_STICK, VERTICAL_AXIS, NEGATIVE_DIRECTION);
    case ACTION_DOWN:
      return ControlBinding(DEFAULT_JOYSTICK, DEFAULT_STICK, VERTICAL_AXIS, POSITIVE_DIRECTION);
    case ACTION_LEFT:
      return ControlBinding(DEFAULT_JOYSTICK, DEFAULT_STICK, HORIZONTAL_AXIS, NEGATIVE_DIRECTION);
    case ACTION_RIGHT:
      return ControlBinding(DEFAULT_JOYSTICK, DEFAULT_STICK, HORIZONTAL_AXIS, POSITIVE_DIRECTION);
    default: return ControlBinding(DEFAULT_JOYSTICK, action - ACTION_FIRE);  // buttons 0..4
  }
}

// The flag Allegro keeps for the bound input, or null when this joystick
// lacks it: such an action answers to its key alone.
int* joystick_flag(const ControlBinding& b) {
  if (b.joystick >= num_joysticks) return nullptr;
  JOYSTICK_INFO& j = joy[b.joystick];
  if (b.stick != -1) {
    if (b.stick >= j.num_sticks || b.axis >= j.stick[b.stick].num_axis) return nullptr;
    JOYSTICK_AXIS_INFO& a = j.stick[b.stick].axis[b.axis];
    if (b.direction_or_button == NEGATIVE_DIRECTION) return &a.d1;
    if (b.direction_or_button == POSITIVE_DIRECTION) return &a.d2;
    return nullptr;
  }
  if (b.direction_or_button >= j.num_buttons) return nullptr;
  return &j.button[b.direction_or_button].b;
}

}  // namespace

ControlBinding::ControlBinding() : joystick(-1), stick(-1), axis(-1), direction_or_button(-1) {}

ControlBinding::ControlBinding(int joystick_index, int stick_index, int axis_index, int direction)
    : joystick(joystick_index),
      stick(stick_index),
      axis(axis_index),
      direction_or_button(direction) {}

ControlBinding::ControlBinding(int joystick_index, int button)
    : joystick(joystick_index), stick(-1), axis(-1), direction_or_button(button) {}

ControlMap::ControlMap(const KeyLatch& latch) : pressed(), new_press(), presses(latch) {
  for (int i = 0; i < ACTION_COUNT; ++i) {
    key_code[i] = DEFAULT_KEYS[i];
    const ControlBinding wanted = default_binding(i);
    joy_flag[i] = joystick_flag(wanted);
    binding[i] = joy_flag[i] ? wanted : ControlBinding();
  }
}

void ControlMap::poll() {
  poll_joystick();
  for (int i = 0; i < ACTION_COUNT; ++i) {
    const KeyRead k = presses.look(key_code[i], key[key_code[i]] != 0);
    new_press[i] = k.new_press;
    if (k.down)
      pressed[i] = 1;
    else
      pressed[i] = joy_flag[i] ? *joy_flag[i] : 0;
  }
}

void ControlMap::take_press(int action) {
  if (new_press[action]) presses.take(key_code[action]);
  new_press[action] = false;
}

void ControlMap::forget_presses() {
  presses.forget_presses();
  for (bool& n : new_press) n = false;
}

void set_up_controls() { g_controls = ControlMap(); }
