#include "front/menu_pointer.h"

#include "app/display/display_mode.h"
#include "app/display/display_scale.h"
#include "app/display/platform/pointer_place.h"
#include "app/input/platform/key_presses.h"

namespace {

// Frames after a display change during which the pointer's new place is not
// a move (about a quarter of a second).
constexpr int DISPLAY_SETTLE_FRAMES = 15;

// Where the pointer is when it is on no part of the picture.
constexpr int OFF_PICTURE = -1;

struct Point {
  int x, y;
};

// The pointer in the game's own pixels: the mouse moves over the enlarged
// window, and off the picture (full screen's black) it points at nothing.
Point pointer_on_picture() {
  if (!pointer_over_picture()) return {OFF_PICTURE, OFF_PICTURE};
  return {game_coordinate(mouse_x), game_coordinate(mouse_y)};
}

}  // namespace

MenuPointer::MenuPointer() : display_seen_(display_changes()) {}

void MenuPointer::start() {
  const Point at = pointer_on_picture();
  x_ = at.x;
  y_ = at.y;
  b_ = mouse_b;
  presses_seen_ = mouse_button_presses();
}

void MenuPointer::sample() {
  prev_x_ = x_;
  prev_y_ = y_;
  prev_b_ = b_;
  const Point at = pointer_on_picture();
  x_ = at.x;
  y_ = at.y;
  b_ = mouse_b;
  if (display_changes() != display_seen_) {
    display_seen_ = display_changes();
    settling_frames_ = DISPLAY_SETTLE_FRAMES;
    // The window made anew shows no pointer of its own.
    show_menu_pointer();
  }
  if (settling_frames_ > 0) {
    --settling_frames_;
    prev_x_ = x_;
    prev_y_ = y_;
  }
  // A click that went down and up since the last frame is down in this
  // one, and up in the next.
  const std::uint32_t presses = mouse_button_presses();
  if (presses != presses_seen_) {
    presses_seen_ = presses;
    b_ |= 1;
  }
  if (pressed_ && moved()) dragged_ = true;
}

// A click counts wherever the pointer came from: with the move that brought
// it (a touchpad's tap) or from where it rested as the menu opened.
void MenuPointer::on(MenuItem& item, MenuChoice& choice) {
  if (pressed_ && pressed_ != &item) pressed_->state = ITEM_NORMAL;
  if (&item != choice.selected && !pressed_) {
    if (choice.selected) choice.selected->state = ITEM_NORMAL;
    item.state = ITEM_HIGHLIGHTED;
    choice.selected = &item;
    if (!b_) return;
  }
  if (b_) {
    if (item.state != ITEM_PRESSED && !pressed_) {
      item.state = ITEM_PRESSED;
      pressed_ = &item;
      dragged_ = false;
    }
    return;
  }
  if (item.state == ITEM_PRESSED) {
    item.state = ITEM_NORMAL;
    if (!dragged_) choice.chosen = true;
  }
  dragged_ = false;
  pressed_ = nullptr;
}

// The system's own pointer, followed where it is: the library's drawn one
// moves by the pointer's steps and keeps it inside the window, and even its
// hardware form keeps the library's timer waking a hundred times a second.
void show_menu_pointer() {
  if (show_os_cursor(MOUSE_CURSOR_ARROW) == 0) return;
  enable_hardware_cursor();
  show_mouse(screen);
}

void hide_menu_pointer() {
  show_mouse(nullptr);
  show_os_cursor(MOUSE_CURSOR_NONE);
}
