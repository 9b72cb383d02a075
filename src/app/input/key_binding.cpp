/*
 * Changes the bindings of keys and pad buttons in the tables the caller passes in, and gives the
 * words for each action. Both binders go the same way: refuse what can't be bound, look up the
 * action that holds it, then bind or swap. A refusal leaves the table as it was.
 */
#include "app/input/key_binding.h"

#include <allegro.h>

#include "app/input/key_names.h"
#include "app/input/pad_codes.h"

bool key_can_be_bound(PlayKey action, int scancode) {
  switch (scancode) {
    case KEY_F11:
    case KEY_M:
    case KEY_ESC:
    case KEY_MINUS:
    case KEY_EQUALS:
    case KEY_MINUS_PAD:
    case KEY_PLUS_PAD: return false;
    case KEY_PAUSE: return action == PLAY_KEY_PAUSE;
    // Scancodes outside the key table are refused here too, since key_name gives null for them.
    default: return key_name(scancode) != nullptr;
  }
}

int action_bound_to(const PlayKeys& keys, int scancode) {
  for (int i = 0; i < PLAY_KEY_COUNT; ++i)
    if (keys.scancode[static_cast<std::size_t>(i)] == scancode) return i;
  return -1;
}

BindResult bind_play_key(PlayKeys& keys, PlayKey action, int scancode) {
  if (!key_can_be_bound(action, scancode)) return BindResult::REFUSED;
  const int holder = action_bound_to(keys, scancode);
  int& own = keys.scancode[static_cast<std::size_t>(action)];
  // An action given the key it already has is BOUND, not a swap with itself.
  if (holder < 0 || holder == action) {
    own = scancode;
    return BindResult::BOUND;
  }
  int& other = keys.scancode[static_cast<std::size_t>(holder)];
  // The old key must suit the other action too: only Pause's could not.
  if (!key_can_be_bound(static_cast<PlayKey>(holder), own)) return BindResult::REFUSED;
  // The holder takes the old key before it is overwritten. With Left on KEY_LEFT and Fire on
  // KEY_SPACE, binding Space to Left leaves Fire on KEY_LEFT.
  other = own;
  own = scancode;
  return BindResult::SWAPPED;
}

const char* play_key_label(PlayKey action) {
  switch (action) {
    case PLAY_KEY_LEFT: return "Left";
    case PLAY_KEY_RIGHT: return "Right";
    case PLAY_KEY_FIRE: return "Fire";
    case PLAY_KEY_NEXT_ROW: return "Next row";
    case PLAY_KEY_PAUSE: return "Pause";
  }
  return "";
}

bool pad_button_can_be_bound(int button) {
  return button >= 0 && button < PAD_BUTTON_COUNT && button != PAD_BACK_BUTTON;
}

int action_bound_to_button(const PadButtons& pad, int button) {
  for (int i = 0; i < PAD_ACTION_COUNT; ++i)
    if (pad.button[static_cast<std::size_t>(i)] == button) return i;
  return -1;
}

BindResult bind_pad_button(PadButtons& pad, PadAction action, int button) {
  if (!pad_button_can_be_bound(button)) return BindResult::REFUSED;
  const int holder = action_bound_to_button(pad, button);
  int& own = pad.button[static_cast<std::size_t>(action)];
  if (holder < 0 || holder == action) {
    own = button;
    return BindResult::BOUND;
  }
  // Which buttons can be bound doesn't depend on the action, so the old button moves over without
  // the second question that keys need.
  pad.button[static_cast<std::size_t>(holder)] = own;
  own = button;
  return BindResult::SWAPPED;
}

const char* pad_action_label(PadAction action) {
  switch (action) {
    case PAD_FIRE: return "Pad fire";
    case PAD_NEXT_ROW: return "Pad next row";
    case PAD_PAUSE: return "Pad pause";
  }
  return "";
}
