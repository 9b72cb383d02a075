// The rules of binding a key to an action of a game: the keys of every
// screen are never a game's, a key serves one action, and binding a key
// another action holds swaps the two.
#pragma once

#include "app/base/player_settings.h"

enum class BindResult {
  BOUND,    // the key was free, or already this action's
  SWAPPED,  // the key was another action's, which now has this one's old key
  REFUSED,  // the key cannot be taken (see key_can_be_bound)
};

// F11, M and Esc, the keys Ctrl steps the window's size with (Minus, Equals,
// PadMinus, PadPlus) and keys without a name are never a game's. The Pause
// key always pauses, whatever else does: no other action may have it.
bool key_can_be_bound(PlayKey action, int scancode);

BindResult bind_play_key(PlayKeys& keys, PlayKey action, int scancode);

// The action the key is bound to, or -1.
int action_bound_to(const PlayKeys& keys, int scancode);

// The words a screen shows for each action ("Left", "Next row").
const char* play_key_label(PlayKey action);

// A pad's buttons by the same rules: one action a button, a held one swaps.
// Button 1 goes back on every screen and gives a paused game up: no action
// of a game may have it; nor a button the library keeps no state of.
bool pad_button_can_be_bound(int button);
BindResult bind_pad_button(PadButtons& pad, PadAction action, int button);
// The action the button is bound to, or -1.
int action_bound_to_button(const PadButtons& pad, int button);
const char* pad_action_label(PadAction action);
