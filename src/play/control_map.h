// Keyboard and joystick 0 behind nine logical actions.
#pragma once

#include "app/platform/key_presses.h"

enum ControlAction {
  ACTION_UP,
  ACTION_DOWN,
  ACTION_LEFT,
  ACTION_RIGHT,
  ACTION_FIRE,
  ACTION_ENTER,
  ACTION_M,
  ACTION_I,
  ACTION_ESC,
  ACTION_COUNT
};

struct ControlBinding {
  int joystick;
  int stick;
  int axis;
  int direction_or_button;

  ControlBinding();
  ControlBinding(int joystick, int stick, int axis, int direction);
  ControlBinding(int joystick, int button);
};

class ControlMap {
 public:
  // Reads the keys through `latch`: the game's own unless a test gives one.
  explicit ControlMap(const KeyLatch& latch = game_key_latch());
  // An action is pressed while its key is down, while its key has a press
  // that no reader has taken yet, or while its joystick input is active.
  void poll();
  // The reader has acted on the last poll of the action: the key press that
  // poll showed is spent. Presses that came after the poll stay.
  void take_press(int action);
  // Presses made so far, before a game began, are nobody's.
  void forget_presses();

  int pressed[ACTION_COUNT];
  // The last poll showed a press of the action's key that no reader has
  // taken: it counts even if the key was down at the poll before.
  bool new_press[ACTION_COUNT];
  int key_code[ACTION_COUNT];
  ControlBinding binding[ACTION_COUNT];
  int* joy_flag[ACTION_COUNT];

 private:
  PressReader presses;
};

extern ControlMap g_controls;

// Binds g_controls against the joysticks present; call once the keyboard and
// joystick drivers are installed.
void set_up_controls();
