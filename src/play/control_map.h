// Keyboard and pad 0 behind the actions of a game: the one table of every
// key the play screen reads, the player's own keys among them, what the pad
// holds, and the presses of keys and pad in the order they came.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "app/base/player_settings.h"
#include "app/input/platform/key_presses.h"
#include "play/control_actions.h"
#include "play/press_queue.h"

// One key of an action. An action may have several keys.
struct KeyRow {
  ControlAction action;
  int scancode;
  // Whether the key held down counts as the action held, or only its
  // presses count (the library turns key[KEY_PAUSE] over at every press).
  bool held_counts;
};

// Every key the control map reads, one row each: the player's keys first,
// so that a key bound to an action of a game is that action's alone, then
// the fixed ones (Esc, the Pause key), then the pad's presses
// (pad_codes.h): its two ways of walking, its bound buttons and B.
constexpr int KEY_ROW_COUNT = PLAY_KEY_COUNT + 2 + 6;
using KeyRows = std::array<KeyRow, KEY_ROW_COUNT>;
KeyRows key_rows(const PlayKeys& keys, const PadButtons& pad = PadButtons{});
// The action of a key, or ACTION_COUNT for a key in no row.
int action_of_key(const KeyRows& rows, int scancode);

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
  // Reads the keys and the pad's presses through `latch`: the game's own
  // unless a test gives one; the actions of a game answer to `keys` and to
  // the pad's `pad` buttons.
  explicit ControlMap(const KeyLatch& latch = game_key_latch(), const PlayKeys& keys = PlayKeys{},
                      const PadButtons& pad = PadButtons{});
  // An action is pressed while one of its keys is down or its joystick
  // input is active (the first stick or the d-pad, or its button). The
  // presses since the last poll, of keys and pad alike, join `presses` in
  // the order they came.
  void poll();
  // The actions of a game answer to these keys and buttons from now on,
  // and to the pad the library knows now.
  void use_keys(const PlayKeys& keys, const PadButtons& pad);
  // Presses made so far, before a game began, are nobody's.
  void forget_presses();

  int pressed[ACTION_COUNT];
  PressQueue presses;
  ControlBinding binding[ACTION_COUNT];
  int* joy_flag[ACTION_COUNT];
  // The d-pad's flag of a way, where the pad has a d-pad.
  int* hat_flag[ACTION_COUNT];
  KeyRows rows;

 private:
  void bind_pad();
  PressReader reader;
  PlayKeys keys_;
  PadButtons pad_;
};

extern ControlMap g_controls;

// Binds g_controls against the joysticks present and to the player's keys
// (play_keys()); call once the keyboard and joystick drivers are installed,
// and again whenever the keys change.
void set_up_controls();
