// The menu's run loop: one full frame per pass, one pass per timer tick (the
// display shows no more), and after a frame that saw nothing of the player a
// rest until the player does something (menu_rest.h). The pointer
// (menu_pointer.h) and the keys and the pad (menu_keys.h) are read once per
// frame.
#include <cstdint>
#include <optional>

#include "app/base/close_request.h"
#include "app/display/platform/frame_copy.h"
#include "app/display/screen.h"
#include "app/display/screen_note.h"
#include "app/input/global_keys.h"
#include "app/input/platform/key_presses.h"
#include "app/loop/platform/tick_wait.h"
#include "app/loop/ticks.h"
#include "app/loop/waits.h"
#include "front/menu.h"
#include "front/menu_idle.h"
#include "front/menu_keys.h"
#include "front/menu_pointer.h"
#include "front/menu_rest.h"

namespace {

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
      if (idle_.due()) return MENU_IDLE;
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
    keys_.take(menu_.items, choice_);
    present();
  }

  MenuFrameSeen seen() const {
    MenuFrameSeen s;
    s.settling = pointer_.settling();
    s.pointer_moved = pointer_.moved();
    s.button_down = pointer_.button_down();
    s.key_steering = keys_.steering();
    s.idle_left_ms = idle_.left_ms();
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
  MenuPointer pointer_;
  MenuKeys keys_;
  MenuIdle idle_{menu_.idle_ms, menu_.idle_after_activity, menu_.clock};
};

}  // namespace

int run_menu(Menu& menu, BITMAP* target) { return MenuRun(menu, target).run(); }
