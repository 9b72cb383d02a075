// The opening animation: twelve grey pictures drawn straight onto the screen,
// with "orc.wav".
#include <allegro.h>

#include "app/close_request.h"
#include "app/images.h"
#include "app/resource.h"
#include "app/sound.h"
#include "app/system.h"
#include "app/tick_loop.h"
#include "front/intro_sequence.h"
#include "front/title.h"

namespace {

const char* const INTRO_SAMPLE = "orc.wav";
constexpr int FIRST_PICTURE_HOLD_MS = 1000;
// The intro leaves as quickly as it came.
constexpr int INTRO_FADE_OUT_SPEED = 16;

void show_picture(int frame) {
  blit(g_images[SLOT_INTRO_FIRST + frame], screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}

class IntroScreen : public TickScreen {
 public:
  void step() override { sequence_.step(); }
  // The last picture's time is up: leave without drawing again.
  bool ended_by_ticks() const override { return sequence_.done(); }
  void draw() override { show_picture(sequence_.frame()); }
  bool finished() const override { return sequence_.done() || key[KEY_ESC]; }

 private:
  IntroSequence sequence_;
};

}  // namespace

void run_intro() {
  RGB* grey = data_palette(OBJ_INTRO_PALETTE);
  clear_to_color(screen, HANDOVER_COLOUR);
  fade_between(g_white_palette, grey, FADE_IN_SPEED);
  SamplePtr orc = load_sample_or_silence(INTRO_SAMPLE);
  show_picture(0);
  rest_watching_close(FIRST_PICTURE_HOLD_MS);
  // Started a tick before the loop's first step; nobody hears 17 ms.
  play_once(orc.get());
  IntroScreen intro;
  run_tick_loop(intro, true);
  if (orc) stop_sample(orc.get());
  fade_between(grey, g_white_palette, INTRO_FADE_OUT_SPEED);
  clear_to_color(g_back_buffer, HANDOVER_COLOUR);
  clear_to_color(screen, HANDOVER_COLOUR);
}
