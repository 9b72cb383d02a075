#include "front/options_screen.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "app/base/close_request.h"
#include "app/base/player_choices.h"
#include "app/base/resource.h"
#include "app/display/display_mode.h"
#include "app/display/display_scale.h"
#include "app/display/platform/pointer_place.h"
#include "app/display/screen.h"
#include "app/display/screen_note.h"
#include "app/input/global_keys.h"
#include "app/input/pad_codes.h"
#include "app/input/platform/key_presses.h"
#include "app/loop/platform/tick_wait.h"
#include "app/loop/waits.h"
#include "app/media/images.h"
#include "app/media/sound.h"
#include "front/menu.h"
#include "front/options_draw.h"
#include "front/options_page.h"

namespace {

// How long after a display change the pointer's new place is no move.
constexpr std::chrono::milliseconds DISPLAY_SETTLE{250};

// The sound a new volume is heard at.
const char* const VOLUME_SAMPLE = "peng.wav";

// The values as the services hold them now: the keys of every screen may
// have changed some since the last look.
void read_current(OptionsState& state) {
  PlayerSettings values = current_settings();
  const int largest = largest_window_scale();
  values.window_scale =
      values.window_scale > 0 ? std::min(values.window_scale, largest) : desktop_window_scale();
  state.values = values;
  state.largest_scale = largest;
  state.default_scale = desktop_window_scale();
}

// Puts in place what the page changed, and keeps it.
void apply(const PlayerSettings& before, const PlayerSettings& after) {
  if (after == before) return;
  if (after.volume != before.volume) set_sound_volume(after.volume);
  if (after.sound_on != before.sound_on) set_sound_on(after.sound_on);
  if (after.symbols != before.symbols) set_bubble_symbols(after.symbols);
  if (after.title_demo != before.title_demo) set_title_demo(after.title_demo);
  if (!(after.keys == before.keys)) set_play_keys(after.keys);
  if (!(after.pad == before.pad)) set_pad_buttons(after.pad);
  if (after.window_scale != before.window_scale) choose_window_scale(after.window_scale);
  if (after.full_screen != before.full_screen) toggle_full_screen();
  settings_changed();
}

struct Pointer {
  int x = -1, y = -1;
};

Pointer pointer_now() {
  if (!pointer_over_picture()) return {};
  return {game_coordinate(mouse_x), game_coordinate(mouse_y)};
}

class OptionsRun {
 public:
  OptionsRun() : presses_(game_key_latch()), volume_sample_(load_sound(VOLUME_SAMPLE)) {
    read_current(state_);
    state_.chosen = ROW_VOLUME;
  }

  void run() {
    draw();
    fade_between(g_white_palette, data_palette(OBJ_GAME_PALETTE), FADE_IN_SPEED);
    show_menu_pointer();
    // Where the pointer rests, and what was clicked before, are no choice.
    pointer_ = pointer_now();
    clicks_seen_ = mouse_button_presses();
    screen_keys_seen_ = global_key_presses();
    presses_.forget_presses();
    while (!state_.done) {
      const std::int32_t mark = wake_mark();
      throw_if_close_requested();
      const unsigned displays = display_changes();
      handle_global_keys();
      if (pass() || display_changes() != displays) draw();
      if (!state_.done) rest_until_woken(mark, note_wait_ms());
    }
    hide_menu_pointer();
    // The key that left is not the title's.
    wait_until_no_key_down();
    drain_keyboard();
    fade_between(data_palette(OBJ_GAME_PALETTE), g_white_palette, FADE_OUT_SPEED);
    clear_for_handover();
  }

 private:
  // Every press and click since the last pass, in order; true when the
  // page shows anything new.
  bool pass() {
    read_current(state_);
    const PlayerSettings before = state_.values;
    bool changed = false;
    if (global_key_presses() != screen_keys_seen_) {
      screen_keys_seen_ = global_key_presses();
      options_refuse_screen_key(state_);
      // Full screen or sound may read otherwise now.
      changed = true;
    }
    for (int code = presses_.next(); code != 0; code = presses_.next())
      changed =
          (is_pad_code(code) ? options_take_pad(state_, code) : options_take_key(state_, code)) ||
          changed;
    const Pointer at = pointer_now();
    const std::uint32_t clicks = mouse_button_presses();
    const bool clicked = clicks != clicks_seen_;
    // A window made anew (full screen, a new size) moves under a pointer that
    // stays put, and the pointer is put back on its spot: no move of the
    // player's, for as long as the driver takes to tell where it now is.
    if (display_changes() != displays_seen_) {
      displays_seen_ = display_changes();
      settled_at_ = std::chrono::steady_clock::now() + DISPLAY_SETTLE;
    }
    const bool settling = std::chrono::steady_clock::now() < settled_at_;
    if (!settling && (clicked || at.x != pointer_.x || at.y != pointer_.y))
      changed = options_take_pointer(state_, at.x, at.y, clicked) || changed;
    pointer_ = at;
    clicks_seen_ = clicks;
    apply(before, state_.values);
    if (state_.values.volume != before.volume) play_once(volume_sample_.get());
    return changed;
  }

  void draw() {
    const int background = state_.controls_page ? OBJ_CONTROLS_BACKGROUND : OBJ_OPTIONS_BACKGROUND;
    draw_options(g_back_buffer, data_bitmap(background), data_bitmap(OBJ_OPTIONS_ROW_LIT), g_font,
                 state_);
    scare_mouse();
    present();
    unscare_mouse();
  }

  OptionsState state_;
  PressReader presses_;
  SamplePtr volume_sample_;
  Pointer pointer_;
  std::uint32_t clicks_seen_ = 0;
  unsigned displays_seen_ = display_changes();
  std::chrono::steady_clock::time_point settled_at_;
  std::uint32_t screen_keys_seen_ = 0;
};

}  // namespace

void run_options() {
  // A close that came on the title ends the run before anything is drawn.
  throw_if_close_requested();
  OptionsRun().run();
}
