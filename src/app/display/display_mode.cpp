#include "app/display/display_mode.h"

#include "app/base/fatal_error.h"
#include "app/display/display_scale.h"
#include "app/display/platform/frame_copy.h"
#include "app/display/platform/full_screen.h"
#include "app/display/platform/window.h"
#include "app/display/screen.h"
#include "app/display/screen_layout.h"
#include "app/display/screen_note.h"
#include "app/display/window_place.h"
#include "app/input/focus_watch.h"
#include "app/input/platform/key_presses.h"

namespace {

DisplayChoice g_choice = {0, false};
unsigned g_display_changes = 0;
// Where the window stood before full screen, to stand there again after.
WindowRect g_window_place;
bool g_window_place_kept = false;

struct Desktop {
  int width = 0, height = 0;
};

Desktop desktop() {
  Desktop d;
  if (get_desktop_resolution(&d.width, &d.height) != 0) d = Desktop{};
  return d;
}

}  // namespace

int largest_window_scale() {
  const Desktop d = desktop();
  return d.width > 0 ? largest_scale_for_desktop(d.width, d.height) : 1;
}

int desktop_window_scale() {
  const Desktop d = desktop();
  return scale_for_desktop(d.width, d.height);
}

namespace {

// The window's factor as chosen, or from the desktop's height, cut to what
// the desktop holds.
int window_scale_for(int chosen) {
  const Desktop d = desktop();
  if (chosen < 1) return scale_for_desktop(d.width, d.height);
  const int largest = largest_window_scale();
  return chosen > largest ? largest : chosen;
}

bool set_mode(int width, int height, int scale) {
  if (!try_graphics_mode(GFX_AUTODETECT_WINDOWED, width * scale, height * scale)) return false;
  set_display_scale(scale);
  return true;
}

void cover() {
  const Desktop d = desktop();
  cover_desktop(d.width, d.height);
}

// Where the window stands after the change: back where it stood before full
// screen, or, for a new size, about its old centre.
bool window_place_after(const WindowRect& before, bool was_full, int width, int height,
                        WindowRect* after) {
  if (was_full) {
    *after = g_window_place;
    return g_window_place_kept;
  }
  const Desktop d = desktop();
  *after = resized_about_centre(before, width, height, d.width, d.height);
  return true;
}

// The graphics mode is set again at the new size, in the same window and
// depth; what the screens keep (palette, the last picture, the library's
// callbacks), the window's place, the keyboard and the pointer are put back.
bool remake_display(int scale, bool full_screen) {
  // A bitmap in video memory would go with the old mode.
  if (!gfx_driver || is_video_bitmap(g_back_buffer)) return false;
  const int width = SCREEN_W / display_scale();
  const int height = SCREEN_H / display_scale();
  const int old_scale = display_scale();
  PALETTE palette;
  get_palette(palette);
  const InputHold input = hold_input();
  WindowRect before;
  const bool placed = read_window_place(&before);
  if (!g_choice.full_screen) {
    g_window_place = before;
    g_window_place_kept = placed;
  }
  // A game would pause at the loss the new window makes.
  if (input.keyboard) expect_focus_back();
  if (g_choice.full_screen && !full_screen) uncover_desktop();
  set_color_depth(bitmap_color_depth(screen));
  bool made = set_gfx_mode(GFX_AUTODETECT_WINDOWED, width * scale, height * scale, 0, 0) == 0;
  ++g_display_changes;
  if (made) {
    set_display_scale(scale);
  } else if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, width * old_scale, height * old_scale, 0, 0) !=
             0) {
    fatal_error("Unable to set a graphics mode");
  }
  screen_was_remade();
  wait_until_shown();
  look_for_window_events_cheaply();
  reinstall_focus_watch();
  set_palette(palette);
  const bool now_full = made ? full_screen : g_choice.full_screen;
  WindowRect after;
  if (now_full) {
    cover();
  } else {
    restore_window_place();
    if (placed && window_place_after(before, g_choice.full_screen, SCREEN_W, SCREEN_H, &after))
      move_window(after.x, after.y);
  }
  // The same spot of the picture, within it: a window that shrinks would
  // otherwise leave the pointer outside, where the keys go past the game.
  const int pointer_x = same_spot(input.pointer_x, input.picture_width, SCREEN_W);
  const int pointer_y = same_spot(input.pointer_y, input.picture_height, SCREEN_H);
  give_input_back(input, pointer_x, pointer_y);
  // The library, which put the pointer in the picture's middle, puts it
  // where it thinks it is whenever the system's pointer is shown again.
  if (input.pointer_in && mouse_driver) position_mouse(pointer_x, pointer_y);
  forget_keys_let_go();
  repaint_screen();
  return made;
}

}  // namespace

void want_display(DisplayChoice choice) { g_choice = choice; }

DisplayChoice display_choice() { return g_choice; }

unsigned display_changes() { return g_display_changes; }

bool open_wanted_display(int width, int height) {
  const int window_scale = window_scale_for(g_choice.window_scale);
  if (g_choice.full_screen) {
    if (set_mode(width, height, largest_window_scale())) {
      cover();
      return true;
    }
    g_choice.full_screen = false;
  }
  if (window_scale > 1 && set_mode(width, height, window_scale)) return true;
  return set_mode(width, height, 1);
}

bool toggle_full_screen() {
  const bool full = !g_choice.full_screen;
  const int scale = full ? largest_window_scale() : window_scale_for(g_choice.window_scale);
  if (!remake_display(scale, full)) return false;
  g_choice.full_screen = full;
  return true;
}

bool choose_window_scale(int scale) {
  const int to = stepped_scale(scale, 0, largest_window_scale());
  // Full screen keeps it for the window it goes back to.
  if (g_choice.full_screen) {
    g_choice.window_scale = to;
    return true;
  }
  if (to != display_scale() && !remake_display(to, false)) return false;
  g_choice.window_scale = to;
  return true;
}

bool step_window_scale(int step) {
  // Full screen shows the largest scale whatever the window's.
  if (g_choice.full_screen) return false;
  const int from = display_scale();
  const int to = stepped_scale(from, step, largest_window_scale());
  if (to == from || !remake_display(to, false)) return false;
  g_choice.window_scale = to;
  return true;
}
