// The keys and the pad on a menu, frame by frame: an arrow key or a way of
// the pad moves the lit item to the nearest one beyond it, Enter and Space,
// or the pad's A, choose it.
#pragma once

#include <vector>

#include "app/input/platform/key_presses.h"
#include "front/menu.h"

class MenuKeys {
 public:
  // This frame's keys, then, unless they chose, the pad's presses since the
  // last frame in their order. With nothing lit they do nothing.
  void take(std::vector<MenuItem>& items, MenuChoice& choice);
  // An arrow key still counts as down.
  bool steering() const { return horizontal_ != 0 || vertical_ != 0; }

 private:
  void take_keys(std::vector<MenuItem>& items, MenuChoice& choice);
  void take_pad(std::vector<MenuItem>& items, MenuChoice& choice);

  int horizontal_ = 0, vertical_ = 0;
  // Presses made before the menu opened are not its own.
  PressReader pads_{game_key_latch()};
};
