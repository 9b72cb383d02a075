#include "front/menu_pointer.h"

#include <utility>

#include "app/display_mode.h"
#include "app/display_scale.h"
#include "app/platform/key_presses.h"
#include "app/platform/pointer_place.h"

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

bool item_contains(const MenuItem* item, int px, int py) {
  const BITMAP* image = menu_item_bitmap(item);
  const bool whole = item->hit_w <= 0 || item->hit_h <= 0;
  const int left = menu_item_left(item) + (whole ? 0 : item->hit_x);
  const int top = menu_item_top(item) + (whole ? 0 : item->hit_y);
  const int w = whole ? image->w : item->hit_w;
  const int h = whole ? image->h : item->hit_h;
  return px >= left && px < left + w && py >= top && py < top + h;
}

MenuPointer::MenuPointer(Menu* menu, int flags, std::function<void(int, MenuItem*)> fire)
    : menu_(menu), flags_(flags), fire_(std::move(fire)), display_seen_(display_changes()) {}

void MenuPointer::start() {
  if ((flags_ & MENU_MOUSE) && (flags_ & MENU_KEEP_SELECTION)) {
    const Point at = pointer_on_picture();
    x_ = at.x;
    y_ = at.y;
    b_ = mouse_b;
  }
  presses_seen_ = mouse_button_presses();
}

bool MenuPointer::over(const MenuItem* item) const { return item_contains(item, x_, y_); }

void MenuPointer::sample(MenuChoice& choice) {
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
    if (!menu_->pointer) show_menu_pointer();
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
  MenuItem*& selected = choice.selected;
  if (!selected || !moved()) return;
  if (pressed_) {
    fire_(MENU_EVENT_DRAG, pressed_);
    dragged_ = true;
  }
  if (!item_contains(selected, x_, y_) && !(flags_ & MENU_KEEP_SELECTION)) {
    selected->state = ITEM_NORMAL;
    fire_(MENU_EVENT_UNHIGHLIGHT, selected);
    selected = nullptr;
  }
}

// A click counts wherever the pointer came from: with the move that brought
// it (a touchpad's tap) or from where it rested as the menu opened.
void MenuPointer::on(MenuItem* item, MenuChoice& choice) {
  MenuItem*& selected = choice.selected;
  if (pressed_ && pressed_ != item) {
    pressed_->state = ITEM_NORMAL;
    fire_(MENU_EVENT_UNHIGHLIGHT, pressed_);
  }
  if (item != selected && !pressed_) {
    if (selected && (flags_ & MENU_KEEP_SELECTION)) {
      selected->state = ITEM_NORMAL;
      fire_(MENU_EVENT_UNHIGHLIGHT, selected);
    }
    item->state = ITEM_HIGHLIGHTED;
    selected = item;
    fire_(MENU_EVENT_HIGHLIGHT, item);
    if (!b_) return;
  }
  if (b_) {
    if (item->state != ITEM_PRESSED && !pressed_) {
      item->state = ITEM_PRESSED;
      pressed_ = item;
      dragged_ = false;
      fire_(MENU_EVENT_PRESS, item);
    }
    return;
  }
  if (pressed_ && pressed_ != item) fire_(MENU_EVENT_CANCEL, pressed_);
  if (item->state == ITEM_PRESSED) {
    item->state = ITEM_NORMAL;
    if (dragged_) {
      fire_(MENU_EVENT_CANCEL, item);
    } else {
      fire_(MENU_EVENT_ACTIVATE, item);
      choice.chosen = true;
    }
  }
  if (moved()) fire_(MENU_EVENT_MOVE, item);
  dragged_ = false;
  pressed_ = nullptr;
}
