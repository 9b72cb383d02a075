// When a menu's loop may stop drawing sixty frames a second and sleep until
// the player does something: its picture changes only with the player's
// input, so a frame that saw none can be the last for a while.
#pragma once

#include <optional>

#include "app/loop/platform/tick_wait.h"

// What a menu's last frame saw.
struct MenuFrameSeen {
  bool settling = false;  // the display changed lately
  bool pointer_moved = false;
  bool button_down = false;         // a mouse button held, or an item pressed
  bool key_steering = false;        // an arrow key still counts as down
  int idle_left_ms = WAIT_FOREVER;  // until the idle answer is due
  int note_ms = WAIT_FOREVER;       // until the screen's note goes
};

// Empty while the menu must go on frame by frame; otherwise the longest it
// may sleep in milliseconds, or WAIT_FOREVER.
std::optional<int> menu_rest_ms(const MenuFrameSeen& seen);
