// A pad's presses go into the keys' log, in the one order of everything the
// player pressed, as codes above the keyboard's scancodes: one for each
// button, one for each way of the sticks and the d-pad.
#pragma once

#include <allegro.h>

constexpr int PAD_CODE_FIRST = 0x100;
// The library keeps this many buttons a pad at most.
constexpr int PAD_BUTTON_COUNT = 32;
enum PadDirection { PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN };
constexpr int PAD_DIRECTION_COUNT = 4;

constexpr int pad_button_code(int button) { return PAD_CODE_FIRST + button; }
constexpr int pad_direction_code(PadDirection way) {
  return PAD_CODE_FIRST + PAD_BUTTON_COUNT + way;
}
constexpr bool is_pad_code(int code) {
  return code >= PAD_CODE_FIRST && code < PAD_CODE_FIRST + PAD_BUTTON_COUNT + PAD_DIRECTION_COUNT;
}
static_assert(PAD_CODE_FIRST >= KEY_MAX, "a pad's code is never a key's");

// On the common layouts: A (or the bottom face button) accepts, B goes back;
// Start is the pause button unless the player binds another.
constexpr int PAD_ACCEPT_BUTTON = 0;
constexpr int PAD_BACK_BUTTON = 1;

// What a menu takes a pad's press for: Up, Down, Left, Right, Enter or Esc;
// 0 for a press no menu reads.
int menu_key_of_pad(int code);
