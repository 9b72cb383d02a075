/*
 * Gathers the state of keys and mouse into one DeviceLook and judges from two of them whether the
 * player was active.
 */
#include "app/input/player_activity.h"

#include <allegro.h>

#include "app/input/global_keys.h"
#include "app/input/platform/key_presses.h"

bool any_key_down() {
  for (int k = 1; k < KEY_MAX; ++k) {
    // The library turns KEY_PAUSE over at each press: its state is no hold.
    if (k == KEY_PAUSE) continue;
    if (key_down(k)) return true;
  }
  return false;
}

bool activity_between(const DeviceLook& before, const DeviceLook& now) {
  // A held key or button counts at every look, even if nothing changed. The press count catches a
  // tap that ended between looks, and comparing the buttons catches a release.
  return now.any_key || now.key_presses != before.key_presses || now.mouse_buttons != 0 ||
         now.mouse_buttons != before.mouse_buttons || now.mouse_x != before.mouse_x ||
         now.mouse_y != before.mouse_y;
}

DeviceLook look_at_devices() {
  DeviceLook look;
  look.any_key = any_key_down();
  look.key_presses = game_key_latch().logged_presses() + global_key_presses();
  look.mouse_x = mouse_x;
  look.mouse_y = mouse_y;
  look.mouse_buttons = mouse_b;
  return look;
}
