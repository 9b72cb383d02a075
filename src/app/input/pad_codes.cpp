/*
 * Maps pad codes to the keys menus read; the case labels are compile-time constants, so two pad
 * codes with the same value would not compile.
 */
#include "app/input/pad_codes.h"

int menu_key_of_pad(int code) {
  switch (code) {
    case pad_direction_code(PAD_LEFT): return KEY_LEFT;
    case pad_direction_code(PAD_RIGHT): return KEY_RIGHT;
    case pad_direction_code(PAD_UP): return KEY_UP;
    case pad_direction_code(PAD_DOWN): return KEY_DOWN;
    case pad_button_code(PAD_ACCEPT_BUTTON): return KEY_ENTER;
    case pad_button_code(PAD_BACK_BUTTON): return KEY_ESC;
    default: return 0;
  }
}
