// The menu's run loop: one full frame per pass, one pass per timer tick (the
// display shows no more), and after a frame that saw nothing of the player a
// rest until the player does something (menu_rest.h). The pointer is sampled
// once per frame (menu_pointer.h); the keys and the pad are read here.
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
#include "front/menu_pointer.h"
#include "front/menu_rest.h"

namespace {

struct Point {
  int x, y;
};

Point item_centre(const MenuItem* item) {
  const BITMAP* image = menu_item_bitmap(item);
  return {menu_item_left(item) + image->w / 2, menu_item_top(item) + image->h / 2};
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
        choice_.selected = first->item;
        choice_.selected->state = ITEM_HIGHLIGHTED;
      }
    }
    if ((flags_ & MENU_MOUSE) && !menu->pointer)
      show_menu_pointer();
    else
      show_mouse(nullptr);
    pointer_.start();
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
    return choice_.selected ? choice_.selected->id : -1;
  }

 private:
  void frame() {
    draw_background();
    if (flags_ & MENU_MOUSE) pointer_.sample(choice_);
    const bool mouse_changed = pointer_.changed();
    for (MenuNode* node = menu_->head->next; node != menu_->tail; node = node->next) {
      MenuItem* item = node->item;
      draw_item(item);
      if ((flags_ & MENU_MOUSE) && mouse_changed && pointer_.over(item)) pointer_.on(item, choice_);
    }
    if (choice_.chosen) running_ = false;
    if (key_down(KEY_ESC)) {
      choice_.selected = nullptr;
      running_ = false;
    }
    const bool move_wanted = read_keyboard();
    if (move_wanted) navigate(horizontal_ != 0, horizontal_ != 0 ? horizontal_ : vertical_);
    if (running_) read_pad();
    if (menu_->pointer)
      draw_sprite(target_, menu_->pointer, pointer_.x() - menu_->pointer_x,
                  pointer_.y() - menu_->pointer_y);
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
    s.settling = pointer_.settling();
    s.pointer_moved = pointer_.moved();
    s.button_down = pointer_.button_down();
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
    event_.x = pointer_.x();
    event_.y = pointer_.y();
    event_.dx = pointer_.dx();
    event_.dy = pointer_.dy();
    menu_fire_event(&event_);
  }

  void draw_background() {
    if (menu_->background)
      blit(menu_->background, target_, 0, 0, 0, 0, menu_->background->w, menu_->background->h);
    else
      clear_bitmap(target_);
  }

  void draw_item(MenuItem* item) {
    if (item->handlers[MENU_EVENT_DRAW])
      fire(MENU_EVENT_DRAW, item);
    else
      draw_sprite(target_, menu_item_bitmap(item), menu_item_left(item), menu_item_top(item));
    fire(MENU_EVENT_AFTER_DRAW, item);
  }

  // Returns whether a navigation move is wanted.
  bool read_keyboard() {
    if (!(flags_ & MENU_KEYBOARD) || !choice_.selected) {
      horizontal_ = vertical_ = 0;
      return false;
    }
    const bool h = steer(horizontal_, key_down(KEY_LEFT), -1, key_down(KEY_RIGHT));
    const bool v = steer(vertical_, key_down(KEY_DOWN), +1, key_down(KEY_UP));
    if (key_down(KEY_ENTER) || key_down(KEY_SPACE)) {
      running_ = false;
      fire(MENU_EVENT_PRESS, choice_.selected);
      fire(MENU_EVENT_ACTIVATE, choice_.selected);
    }
    return h || v;
  }

  // A pad's presses since the last frame, in order: its ways move the
  // selection a step each and button 0 chooses. Button 1 goes back on other
  // screens; a menu has nothing to go back to.
  void read_pad() {
    if (!(flags_ & MENU_KEYBOARD)) return;
    for (int code = pads_.next(); code != 0 && running_; code = pads_.next()) {
      if (!choice_.selected) continue;
      switch (menu_key_of_pad(code)) {
        case KEY_UP: navigate(false, -1); break;
        case KEY_DOWN: navigate(false, +1); break;
        case KEY_LEFT: navigate(true, -1); break;
        case KEY_RIGHT: navigate(true, +1); break;
        case KEY_ENTER:
          running_ = false;
          fire(MENU_EVENT_PRESS, choice_.selected);
          fire(MENU_EVENT_ACTIVATE, choice_.selected);
          break;
        default: break;
      }
    }
  }

  // Moves the selection to the nearest item beyond it along one axis; the
  // other axis is not looked at, and the first in list order wins a tie.
  void navigate(bool horizontal, int direction) {
    const Point from = item_centre(choice_.selected);
    const int from_along = horizontal ? from.x : from.y;
    MenuItem* winner = nullptr;
    int best = 0;
    for (MenuNode* node = menu_->head->next; node != menu_->tail; node = node->next) {
      MenuItem* item = node->item;
      if (item == choice_.selected || item->state == ITEM_INACTIVE) continue;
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
    choice_.selected->state = ITEM_NORMAL;
    fire(MENU_EVENT_UNHIGHLIGHT, choice_.selected);
    choice_.selected = winner;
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
  int horizontal_ = 0, vertical_ = 0;
  MenuChoice choice_;
  MenuPointer pointer_{menu_, flags_, [this](int type, MenuItem* item) { fire(type, item); }};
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
