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
#include "app/global_keys.h"
#include "app/pad_codes.h"
#include "app/platform/frame_copy.h"
#include "app/platform/key_presses.h"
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

Point item_centre(const MenuItem& item) {
  const BITMAP* image = menu_item_bitmap(item);
  return {item.x + image->w / 2, item.y + image->h / 2};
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

class MenuRun {
 public:
  MenuRun(Menu& menu, BITMAP* target) : menu_(menu), target_(target) {
    if (!menu.items.empty()) {
      choice_.selected = &menu.items.front();
      choice_.selected->state = ITEM_HIGHLIGHTED;
    }
    show_menu_pointer();
    pointer_.start();
  }

  int run() {
    for (;;) {
      // Taken before the frame reads the input: whatever comes after it
      // wakes a rest at once.
      const std::int32_t mark = wake_mark();
      throw_if_close_requested();
      handle_global_keys();
      frame();
      if (choice_.chosen || escaped_) return choice_.selected ? choice_.selected->id : -1;
      if (idle()) return MENU_IDLE;
      wait_for_next_frame(mark);
    }
  }

 private:
  void frame() {
    blit(menu_.background, target_, 0, 0, 0, 0, menu_.background->w, menu_.background->h);
    pointer_.sample();
    const bool pointer_changed = pointer_.changed();
    for (MenuItem& item : menu_.items) {
      draw_sprite(target_, menu_item_bitmap(item), item.x, item.y);
      if (pointer_changed && pointer_.over(item)) pointer_.on(item, choice_);
    }
    if (key_down(KEY_ESC)) {
      choice_.selected = nullptr;
      escaped_ = true;
    }
    read_keyboard();
    read_pad();
    present();
  }

  std::int64_t now_ms() const { return menu_.clock ? menu_.clock() : steady_ms(); }

  // True once the player has left the menu alone for its idle time.
  bool idle() {
    if (menu_.idle_ms <= 0) return false;
    const std::int64_t now = now_ms();
    if (activity_.changed()) {
      last_activity_ = now;
      idle_counting_ = true;
    }
    return idle_counting_ && now - last_activity_ >= menu_.idle_ms;
  }

  int idle_left_ms() const {
    if (menu_.idle_ms <= 0 || !idle_counting_) return WAIT_FOREVER;
    const std::int64_t left = menu_.idle_ms - (now_ms() - last_activity_);
    return static_cast<int>(std::max<std::int64_t>(0, left));
  }

  MenuFrameSeen seen() const {
    MenuFrameSeen s;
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

  void read_keyboard() {
    if (!choice_.selected) {
      horizontal_ = vertical_ = 0;
      return;
    }
    const bool h = steer(horizontal_, key_down(KEY_LEFT), -1, key_down(KEY_RIGHT));
    const bool v = steer(vertical_, key_down(KEY_DOWN), +1, key_down(KEY_UP));
    if (key_down(KEY_ENTER) || key_down(KEY_SPACE)) choice_.chosen = true;
    if (h || v) navigate(horizontal_ != 0, horizontal_ != 0 ? horizontal_ : vertical_);
  }

  // A pad's presses since the last frame, in order: its ways move the
  // selection a step each and button 0 chooses. Button 1 goes back on other
  // screens; a menu has nothing to go back to.
  void read_pad() {
    for (int code = pads_.next(); code != 0 && !choice_.chosen; code = pads_.next()) {
      if (!choice_.selected) continue;
      switch (menu_key_of_pad(code)) {
        case KEY_UP: navigate(false, -1); break;
        case KEY_DOWN: navigate(false, +1); break;
        case KEY_LEFT: navigate(true, -1); break;
        case KEY_RIGHT: navigate(true, +1); break;
        case KEY_ENTER: choice_.chosen = true; break;
        default: break;
      }
    }
  }

  // Moves the selection to the nearest item beyond it along one axis; the
  // other axis is not looked at, and the first in list order wins a tie.
  void navigate(bool horizontal, int direction) {
    const Point from = item_centre(*choice_.selected);
    const int from_along = horizontal ? from.x : from.y;
    MenuItem* winner = nullptr;
    int best = 0;
    for (MenuItem& item : menu_.items) {
      if (&item == choice_.selected) continue;
      const Point c = item_centre(item);
      const int along = horizontal ? c.x : c.y;
      if ((along - from_along) * direction <= 0) continue;
      const int distance = std::abs(along - from_along);
      if (!winner || distance < best) {
        winner = &item;
        best = distance;
      }
    }
    if (!winner) return;
    choice_.selected->state = ITEM_NORMAL;
    choice_.selected = winner;
    winner->state = ITEM_HIGHLIGHTED;
  }

  void present() {
    if (menu_.present_hook) {
      menu_.present_hook(target_);
      return;
    }
    // The library's own pointer, where it stands in for the system's, is
    // drawn on the screen itself.
    scare_mouse();
    copy_to_screen(target_);
    unscare_mouse();
  }

  Menu& menu_;
  BITMAP* target_;
  MenuChoice choice_;
  bool escaped_ = false;
  int horizontal_ = 0, vertical_ = 0;
  MenuPointer pointer_;
  ActivityWatch activity_;
  // Presses made before the menu opened are not its own.
  PressReader pads_{game_key_latch()};
  std::int64_t last_activity_ = now_ms();
  // Off until the player's first activity on a menu that waits for it.
  bool idle_counting_ = !menu_.idle_after_activity;
};

}  // namespace

int run_menu(Menu& menu, BITMAP* target) { return MenuRun(menu, target).run(); }
