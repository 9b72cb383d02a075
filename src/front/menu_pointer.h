// The pointer over a menu, frame by frame: where it stands in the game's own
// pixels, whether a button is down (a click that went down and up between
// two frames counts), and what that does to the items: the one it comes
// onto lights and stays lit after it leaves, a button pressed there presses
// it, and let go there chooses it, unless the pointer was dragged meanwhile.
#pragma once

#include <cstdint>

#include "front/menu.h"

class MenuPointer {
 public:
  MenuPointer();

  // Where the pointer happens to rest as the menu opens is no choice: it
  // counts once it moves or clicks. Clicks made before are not the menu's.
  void start();
  // Takes this frame's place and button; a window made anew moves under a
  // pointer that stays put, which is no move for a while.
  void sample();
  // The pointer moved or its button changed since the frame before.
  bool changed() const { return x_ != prev_x_ || y_ != prev_y_ || b_ != prev_b_; }
  bool moved() const { return x_ != prev_x_ || y_ != prev_y_; }
  bool over(const MenuItem& item) const { return item_contains(item, x_, y_); }
  // The pointer changed and stands over `item`.
  void on(MenuItem& item, MenuChoice& choice);

  bool settling() const { return settling_frames_ > 0; }
  bool button_down() const { return b_ != 0 || pressed_ != nullptr; }

 private:
  int x_ = 0, y_ = 0, b_ = 0;
  int prev_x_ = 0, prev_y_ = 0, prev_b_ = 0;
  std::uint32_t presses_seen_ = 0;
  unsigned display_seen_;
  int settling_frames_ = 0;
  MenuItem* pressed_ = nullptr;
  bool dragged_ = false;
};
