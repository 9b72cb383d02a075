// Keyboard and joystick 0 behind nine logical actions.
#pragma once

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
  ControlMap();
  void poll();

  int pressed[ACTION_COUNT];
  int key_code[ACTION_COUNT];
  ControlBinding binding[ACTION_COUNT];
  int* joy_flag[ACTION_COUNT];
};

extern ControlMap g_controls;

// Binds g_controls against the joysticks present; call once the keyboard and
// joystick drivers are installed.
void set_up_controls();
