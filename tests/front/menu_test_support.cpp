/*
 * Feeds a menu one scripted frame of input at a time. The hook and the clock are plain functions
 * without a context argument, so run() leaves the script, menu and time in globals for them, and
 * only one run can be active at once.
 */
#include "menu_test_support.h"

#include <cstdint>

#include "app/input/platform/key_presses.h"

namespace {

MenuScript* g_script = nullptr;
const Menu* g_menu = nullptr;
std::int64_t g_now_ms = 0;

std::int64_t script_clock() { return g_now_ms; }

void apply(const FrameInput& input) {
  // Input is cleared first, so a key held in the last frame stays down only if this one lists it
  // too.
  release_all_input();
  for (int scancode : input.keys) key[scancode] = 1;
  mouse_x = input.mouse_x;
  mouse_y = input.mouse_y;
  mouse_b = input.mouse_b;
  for (int i = 0; i < input.clicks && mouse_callback; ++i) {
    mouse_callback(MOUSE_FLAG_LEFT_DOWN);
    mouse_callback(MOUSE_FLAG_LEFT_UP);
  }
  for (int code : input.pads) log_pad_press(code);
}

std::string states_of(const Menu& menu) {
  std::string letters;
  // The state's number indexes the letters: 0 gives n, 1 h, 2 p.
  for (const MenuItem& item : menu.items) letters += "nhp"[item.state];
  return letters;
}

void present_hook(BITMAP* target) {
  MenuScript& s = *g_script;
  s.states.push_back(states_of(*g_menu));
  s.pixel_at_probe.push_back(getpixel(target, s.probe_x, s.probe_y));
  ++s.frames_presented;
  g_now_ms += s.frame_ms;
  // run() applied frame 0, so with two frames the first present applies frames[1] and the second
  // holds ESC.
  if (s.frames_presented < static_cast<int>(s.frames.size())) {
    apply(s.frames[s.frames_presented]);
  } else {
    release_all_input();
    key[KEY_ESC] = 1;
  }
}

}  // namespace

void release_all_input() {
  for (int i = 0; i < KEY_MAX; ++i) key[i] = 0;
  mouse_x = mouse_y = mouse_b = 0;
}

int MenuScript::run(Menu* menu, BITMAP* target) {
  g_script = this;
  g_menu = menu;
  menu->present_hook = present_hook;
  g_now_ms = 0;
  if (frame_ms > 0) menu->clock = script_clock;
  if (frames.empty()) frames.push_back({});
  apply(frames[0]);
  const int result = run_menu(*menu, target);
  release_all_input();
  g_script = nullptr;
  g_menu = nullptr;
  return result;
}
