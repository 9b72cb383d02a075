// The menu's run loop: one full frame per pass, one pass per timer tick (the
// display shows no more), and after a frame that saw nothing of the player a
// rest until the player does something. The mouse is sampled once per frame;
// the keys are read where they are needed.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "app/close_request.h"
#include "app/display_mode.h"
#include "app/display_scale.h"
#include "app/global_keys.h"
#include "app/pad_codes.h"
#include "app/platform/frame_copy.h"
#include "app/platform/key_presses.h"
#include "app/platform/pointer_place.h"
#include "app/platform/tick_wait.h"
#include "app/player_activity.h"
#include "app/screen_note.h"
#include "app/system.h"
#include "app/waits.h"
#include "front/menu.h"
#include "front/menu_rest.h"

namespace {

// Frames after a display change during which the pointer's new place is not
// a move (about a quarter of a second).
constexpr int DISPLAY_SETTLE_FRAMES = 15;

// Where the pointer is when it is on no part of the picture.
constexpr int OFF_PICTURE = -1;

struct Point {
  int x, y;
};

Point item_centre(const MenuItem* item) {
  const BITMAP* image = menu_item_bitmap(item);
  return {menu_item_left(item) + image->w / 2, menu_item_top(item) + image->h / 2};
}

bool item_contains(const MenuItem* item, int px, int py) {
  const BITMAP* image = menu_item_bitmap(item);
  const bool whole = item->hit_w <= 0 || item->hit_h <= 0;
  const int left = menu_item_left(item) + (whole ? 0 : item->hit_x);
  const int top = menu_item_top(item) + (whole ? 0 : item->hit_y);
  const int w = whole ? image->w : item->hit_w;
  const int h = whole ? image->h : item->hit_h;
  return px >= left && px < left + w && py >= top && py < top + h;
}

// The pointer in the game's own pixels: the mouse moves over the enlarged
// window, and off the picture (full screen's black) it points at nothing.
Point pointer_on_picture() {
  if (!pointer_over_picture()) return {OFF_PICTURE, OFF_PICTURE};
  return {game_coordinate(mouse_x), game_coordinate(mouse_y)};
}

std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A held key moves once: a move is wanted only when the direction changes.
// `preferred` wins when both keys of the axis are held.
bool steer(int& direction, bool preferred_held, int preferred, bool other_held) {
  const int wanted = preferred_held ? preferred : other_held ? -preferred : 0;
  const bool moved = wanted != 0 && wanted != direction;
  direction = wanted;
  return moved;
}

// An enlarged window shows only what is copied to it, never the game-sized
// drawing straight on the screen.
BITMAP* default_target() { return display_scale() > 1 ? g_back_buffer : screen; }

void show_system_pointer() { show_menu_pointer(); }

class MenuRun {
 public:
  MenuRun(Menu* menu, BITMAP* target)
      : menu_(menu),
        target_(target ? target : default_target()),
        flags_(menu->flags & (MENU_MOUSE | MENU_KEYBOARD)
                   ? menu->flags
                   : menu->flags | MENU_MOUSE | MENU_KEYBOARD) {
    event_.menu = menu;
    if (!(flags_ & MENU_MOUSE) || (flags_ & MENU_KEEP_SELECTION)) {
      // Keyboard-only: the first item starts selected, quietly.
      MenuNode* first = menu->head->next;
      if (first != menu->tail) {
        selected_ = first->item;
        selected_->state = ITEM_HIGHLIGHTED;
      }
    }
    if ((flags_ & MENU_MOUSE) && !menu->pointer)
      show_system_pointer();
    else
      show_mouse(nullptr);
    // Where the pointer happens to rest when the menu opens is no choice:
    // it counts once it moves or clicks.
    if ((flags_ & MENU_MOUSE) && (flags_ & MENU_KEEP_SELECTION)) {
      const Point at = pointer_on_picture();
      x_ = at.x;
      y_ = at.y;
      b_ = mouse_b;
    }
    // Clicks made before the menu opened are not its own.
    presses_seen_ = mouse_button_presses();
  }

  int run() {
    while (running_) {
      // Taken before the frame reads the input: whatever comes after it
      // wakes a rest at once.
      const std::int32_t mark = wake_mark();
      throw_if_close_requested();
      handle_global_keys();
      frame();
      if (running_ && idle()) return MENU_IDLE;
      if (running_) wait_for_next_frame(mark);
    }
    return selected_ ? selected_->id : -1;
  }

 private:
  void frame() {
    draw_background();
    if (flags_ & MENU_MOUSE) sample_mouse();
    const bool mouse_changed = x_ != prev_x_ || y_ != prev_y_ || b_ != prev_b_;
    for (MenuNode* node = menu_->head->next; node != menu_->tail; node = node->next) {
      MenuItem* item = node->item;
      draw_item(item);
      if ((flags_ & MENU_MOUSE) && mouse_changed && item_contains(item, x_, y_)) mouse_on(item);
    }
    if (key_down(KEY_ESC)) {
      selected_ = nullptr;
      running_ = false;
    }
    const bool move_wanted = read_keyboard();
    if (move_wanted) navigate(horizontal_ != 0, horizontal_ != 0 ? horizontal_ : vertical_);
    if (running_) read_pad();
    if (menu_->pointer)
      draw_sprite(target_, menu_->pointer, x_ - menu_->pointer_x, y_ - menu_->pointer_y);
    present();
  }

  std::int64_t now_ms() const { return menu_->clock ? menu_->clock() : steady_ms(); }

  // True once the player has left the menu alone for its idle time.
  bool idle() {
    if (menu_->idle_ms <= 0) return false;
    const std::int64_t now = now_ms();
    if (activity_.changed()) {
      last_activity_ = now;
      idle_counting_ = true;
    }
    return idle_counting_ && now - last_activity_ >= menu_->idle_ms;
  }

  int idle_left_ms() const {
    if (menu_->idle_ms <= 0 || !idle_counting_) return WAIT_FOREVER;
    const std::int64_t left = menu_->idle_ms - (now_ms() - last_activity_);
    return static_cast<int>(std::max<std::int64_t>(0, left));
  }

  MenuFrameSeen seen() const {
    MenuFrameSeen s;
    for (MenuNode* node = menu_->head->next; node != menu_->tail; node = node->next)
      s.animated = s.animated || node->item->handlers[MENU_EVENT_DRAW] != nullptr;
    s.settling = settling_frames_ > 0;
    s.pointer_moved = x_ != prev_x_ || y_ != prev_y_;
    s.button_down = b_ != 0 || pressed_ != nullptr;
    s.key_steering = horizontal_ != 0 || vertical_ != 0;
    s.idle_left_ms = idle_left_ms();
    s.note_ms = note_wait_ms();
    return s;
  }

  // Sleeps until the timer counts a tick, or, while nothing moves, until the
  // player does something. Without a timer (headless runs) frames follow at
  // once.
  void wait_for_next_frame(std::int32_t mark) {
    if (!tick_timer_running()) return;
    if (const std::optional<int> rest = menu_rest_ms(seen()))
      rest_until_woken(mark, *rest);
    else
      wait_for_tick(g_ticks);
  }

  void fire(int type, MenuItem* item) {
    event_.type = type;
    event_.item = item;
    menu_fire_event(&event_);
  }

  void draw_background() {
    if (menu_->background)
      blit(menu_->background, target_, 0, 0, 0, 0, menu_->background->w, menu_->background->h);
    else
      clear_bitmap(target_);
  }

  void sample_mouse() {
    prev_x_ = x_;
    prev_y_ = y_;
    prev_b_ = b_;
    const Point at = pointer_on_picture();
    x_ = at.x;
    y_ = at.y;
    b_ = mouse_b;
    // A window made anew (full screen, a new size) moves under a pointer
    // that stays put; the driver tells where it now is over a few frames.
    if (display_changes() != display_seen_) {
      display_seen_ = display_changes();
      settling_frames_ = DISPLAY_SETTLE_FRAMES;
      // The window made anew shows no pointer of its own.
      if (!menu_->pointer) show_system_pointer();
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
    event_.dx = x_ - prev_x_;
    event_.dy = y_ - prev_y_;
    event_.x = x_;
    event_.y = y_;
    if (!selected_ || (x_ == prev_x_ && y_ == prev_y_)) return;
    if (pressed_) {
      fire(MENU_EVENT_DRAG, pressed_);
      dragged_ = true;
    }
    if (!item_contains(selected_, x_, y_) && !(flags_ & MENU_KEEP_SELECTION)) {
      selected_->state = ITEM_NORMAL;
      fire(MENU_EVENT_UNHIGHLIGHT, selected_);
      selected_ = nullptr;
    }
  }

  void draw_item(MenuItem* item) {
    if (item->handlers[MENU_EVENT_DRAW])
      fire(MENU_EVENT_DRAW, item);
    else
      draw_sprite(target_, menu_item_bitmap(item), menu_item_left(item), menu_item_top(item));
    fire(MENU_EVENT_AFTER_DRAW, item);
  }

  // The mouse changed and stands over `item`. A click counts wherever the
  // pointer came from: with the move that brought it (a touchpad's tap) or
  // from where it rested as the menu opened.
  void mouse_on(MenuItem* item) {
    if (pressed_ && pressed_ != item) {
      pressed_->state = ITEM_NORMAL;
      fire(MENU_EVENT_UNHIGHLIGHT, pressed_);
    }
    if (item != selected_ && !pressed_) {
      if (selected_ && (flags_ & MENU_KEEP_SELECTION)) {
        selected_->state = ITEM_NORMAL;
        fire(MENU_EVENT_UNHIGHLIGHT, selected_);
      }
      item->state = ITEM_HIGHLIGHTED;
      selected_ = item;
      fire(MENU_EVENT_HIGHLIGHT, item);
      if (!b_) return;
    }
    if (b_) {
      if (item->state != ITEM_PRESSED && !pressed_) {
        item->state = ITEM_PRESSED;
        pressed_ = item;
        dragged_ = false;
        fire(MENU_EVENT_PRESS, item);
      }
      return;
    }
    if (pressed_ && pressed_ != item) fire(MENU_EVENT_CANCEL, pressed_);
    if (item->state == ITEM_PRESSED) {
      item->state = ITEM_NORMAL;
      if (dragged_) {
        fire(MENU_EVENT_CANCEL, item);
      } else {
        fire(MENU_EVENT_ACTIVATE, item);
        running_ = false;
      }
    }
    if (x_ != prev_x_ || y_ != prev_y_) fire(MENU_EVENT_MOVE, item);
    dragged_ = false;
    pressed_ = nullptr;
  }

  // Returns whether a navigation move is wanted.
  bool read_keyboard() {
    if (!(flags_ & MENU_KEYBOARD) || !selected_) {
      horizontal_ = vertical_ = 0;
      return false;
    }
    const bool h = steer(horizontal_, key_down(KEY_LEFT), -1, key_down(KEY_RIGHT));
    const bool v = steer(vertical_, key_down(KEY_DOWN), +1, key_down(KEY_UP));
    if (key_down(KEY_ENTER) || key_down(KEY_SPACE)) {
      running_ = false;
      fire(MENU_EVENT_PRESS, selected_);
      fire(MENU_EVENT_ACTIVATE, selected_);
    }
    return h || v;
  }

  // A pad's presses since the last frame, in order: its ways move the
  // selection a step each and button 0 chooses. Button 1 goes back on other
  // screens; a menu has nothing to go back to.
  void read_pad() {
    if (!(flags_ & MENU_KEYBOARD)) return;
    for (int code = pads_.next(); code != 0 && running_; code = pads_.next()) {
      if (!selected_) continue;
      switch (menu_key_of_pad(code)) {
        case KEY_UP: navigate(false, -1); break;
        case KEY_DOWN: navigate(false, +1); break;
        case KEY_LEFT: navigate(true, -1); break;
        case KEY_RIGHT: navigate(true, +1); break;
        case KEY_ENTER:
          running_ = false;
          fire(MENU_EVENT_PRESS, selected_);
          fire(MENU_EVENT_ACTIVATE, selected_);
          break;
        default: break;
      }
    }
  }

  // Moves the selection to the nearest item beyond it along one axis; the
  // other axis is not looked at, and the first in list order wins a tie.
  void navigate(bool horizontal, int direction) {
    const Point from = item_centre(selected_);
    const int from_along = horizontal ? from.x : from.y;
    MenuItem* winner = nullptr;
    int best = 0;
    for (MenuNode* node = menu_->head->next; node != menu_->tail; node = node->next) {
      MenuItem* item = node->item;
      if (item == selected_ || item->state == ITEM_INACTIVE) continue;
      const Point c = item_centre(item);
      const int along = horizontal ? c.x : c.y;
      if ((along - from_along) * direction <= 0) continue;
      const int distance = std::abs(along - from_along);
      if (!winner || distance < best) {
        winner = item;
        best = distance;
      }
    }
    if (!winner) return;
    selected_->state = ITEM_NORMAL;
    fire(MENU_EVENT_UNHIGHLIGHT, selected_);
    selected_ = winner;
    winner->state = ITEM_HIGHLIGHTED;
    fire(MENU_EVENT_HIGHLIGHT, winner);
  }

  void present() {
    if (menu_->present_hook) {
      menu_->present_hook(target_);
    } else if (target_ != screen) {
      scare_mouse();
      copy_to_screen(target_);
      unscare_mouse();
    }
  }

  Menu* menu_;
  BITMAP* target_;
  int flags_;
  MenuEvent event_{};
  bool running_ = true;
  int x_ = 0, y_ = 0, b_ = 0;
  std::uint32_t presses_seen_ = 0;
  unsigned display_seen_ = display_changes();
  int settling_frames_ = 0;
  int prev_x_ = 0, prev_y_ = 0, prev_b_ = 0;
  int horizontal_ = 0, vertical_ = 0;
  MenuItem* selected_ = nullptr;
  MenuItem* pressed_ = nullptr;
  bool dragged_ = false;
  ActivityWatch activity_;
  // Presses made before the menu opened are not its own.
  PressReader pads_{game_key_latch()};
  std::int64_t last_activity_ = now_ms();
  // Off until the player's first activity on a menu that waits for it.
  bool idle_counting_ = menu_->idle_after_activity == 0;
};

}  // namespace

int run_menu(Menu* menu, BITMAP* target) { return MenuRun(menu, target).run(); }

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
