// Keyboard and joystick 0 behind the logical actions: the one table of every
// key the play screen reads, the player's own keys among them, and the
// presses of those keys in the order they came.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "app/platform/key_presses.h"
#include "app/player_settings.h"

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
  ACTION_NEXT_ROW,
  ACTION_PAUSE,
  // A pad's button 1: in a pause it gives the game up.
  ACTION_BACK,
  ACTION_COUNT
};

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
// the fixed ones (Esc, the Pause key, the keys no play reads), then the
// pad's presses (pad_codes.h): its ways and its bound buttons.
constexpr int KEY_ROW_COUNT = PLAY_KEY_COUNT + 7 + 8;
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

// A press of an action, numbered in the order the presses came.
struct Press {
  ControlAction action;
  std::uint32_t id;
};

// The presses that wait for a read, oldest first. Bounded: a press that
// finds no room is dropped, never kept in place of another.
class PressQueue {
 public:
  // Walks and fire presses waiting at most; the other actions, read at
  // every pass, have as much room again of their own.
  static constexpr int FIGURE_PRESSES_KEPT = 8;
  static constexpr int CAPACITY = 2 * FIGURE_PRESSES_KEPT;

  // False when the press was dropped for want of room.
  bool push(ControlAction action);
  // The oldest press of `action`, or null.
  const Press* oldest(ControlAction action) const;
  // The oldest press of any of `actions`, or null.
  const Press* oldest_of(std::initializer_list<ControlAction> actions) const;
  // Takes the press with this id, if it still waits.
  void take(std::uint32_t id);
  // Takes every press up to and including this id.
  void take_up_to(std::uint32_t id);
  void clear() { count_ = 0; }
  int size() const { return count_; }
  const Press& operator[](int i) const { return presses_[static_cast<std::size_t>(i)]; }
  // The id of the newest press ever pushed, 0 before the first.
  std::uint32_t newest_id() const { return next_id_ - 1; }

 private:
  std::array<Press, CAPACITY> presses_{};
  int count_ = 0;
  std::uint32_t next_id_ = 1;
};

// The actions that move the figure or make it grab and throw: the command
// step takes one of their presses at a time.
bool is_figure_action(int action);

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
