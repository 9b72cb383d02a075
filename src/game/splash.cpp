#include "game/splash.h"

#include "app/base/close_request.h"
#include "app/display/platform/frame_copy.h"
#include "app/display/screen.h"
#include "app/media/media_load.h"

namespace {

constexpr int SPLASH_HOLD_MS = 1000;
constexpr int SPLASH_HOLD_SLICE_MS = 20;
constexpr int SPLASH_FADE_SPEED = 8;

// The card, centred on a picture of the game's size that is blank (index 0,
// as a new screen is) around it, copied to the screen as every frame is.
void show_splash_card(BITMAP* image) {
  const BitmapPtr picture(create_bitmap(screen_width(), screen_height()));
  if (picture) {
    clear_bitmap(picture.get());
    blit(image, picture.get(), 0, 0, (picture->w - image->w) / 2, (picture->h - image->h) / 2,
         image->w, image->h);
    copy_to_screen(picture.get());
  }
}

// A request to close (a signal, this early) cuts the hold short.
void hold_unless_closing(int ms) {
  for (int waited = 0; waited < ms && !close_requested(); waited += SPLASH_HOLD_SLICE_MS)
    rest(SPLASH_HOLD_SLICE_MS);
}

}  // namespace

void show_splash(bool fullscreen) {
  PALETTE splash_palette;
  for (int i = 0; i < PAL_SIZE; ++i) splash_palette[i] = g_white_palette[i];
  const BitmapPtr image = load_splash_card(splash_palette);
  if (image) {
    show_splash_card(image.get());
    fade_from(g_white_palette, splash_palette, SPLASH_FADE_SPEED);
  } else {
    // Without the card the window stays white through the hold and the fade.
    for (int i = 0; i < PAL_SIZE; ++i) splash_palette[i] = g_white_palette[i];
  }
  if (fullscreen) hold_unless_closing(SPLASH_HOLD_MS);
  hold_unless_closing(SPLASH_HOLD_MS);
  if (close_requested()) return;
  fade_from(splash_palette, g_white_palette, SPLASH_FADE_SPEED);
}

BitmapPtr load_splash_card(RGB* palette) {
  return BitmapPtr(load_checked_tga(SPLASH_FILE, palette));
}
