#include "play/opening_wipe.h"

#include "app/display/screen.h"
#include "app/input/platform/key_presses.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"

namespace {

// The speed grows by this many pixels per tick for every screen width, so the
// wipe takes about as long at any screen size.
constexpr double SPEED_GAIN_PER_WIDTH = 32.0;

}  // namespace

WipeState start_wipe(int screen_width) {
  WipeState s;
  s.speed_step = SPEED_GAIN_PER_WIDTH / screen_width;
  return s;
}

void wipe_step(WipeState& s) {
  s.speed += s.speed_step;
  s.width += static_cast<int>(s.speed);
}

bool wipe_covers(const WipeState& s, int screen_width) { return s.width >= screen_width; }

void draw_wipe(BITMAP* target, const WipeState& s, BITMAP* old_picture, BITMAP* frame) {
  const int w = target->w;
  const int h = target->h;
  const int edge = w - s.width;
  // The back of the page: the old picture's right strip, mirrored. Once the
  // strip is wider than half the screen blit clips what falls left of 0.
  if (old_picture)
    for (int i = 0; i < s.width; ++i) blit(old_picture, target, edge + i, 0, edge - i, 0, 1, h);
  blit(frame, target, edge, 0, edge, 0, s.width, h);
  vline(target, w - 2 * s.width, 0, h, TEXT_COLOUR);
  vline(target, edge, 0, h, TIMER_BAR_COLOUR);
  vline(target, edge - 1, 0, h, LINE_COLOUR);
}

OpeningWipeScreen::OpeningWipeScreen(BITMAP* opening_frame)
    : frame(opening_frame),
      old_picture(copy_bitmap(g_back_buffer)),
      screen_w(screen_width()),
      wipe(start_wipe(screen_w)) {}

void OpeningWipeScreen::step() { wipe_step(wipe); }

bool OpeningWipeScreen::ended_by_ticks() const {
  return wipe_covers(wipe, screen_w) || key_down(KEY_ESC);
}

void OpeningWipeScreen::draw() {
  draw_wipe(g_back_buffer, wipe, old_picture.get(), frame);
  present();
}

void opening_wipe(BITMAP* frame) {
  OpeningWipeScreen wipe(frame);
  run_tick_loop(wipe, false);
}
