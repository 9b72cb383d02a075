// The intro draws straight onto the screen, not through the back buffer.
#include "front/intro.h"

#include <allegro.h>

#include "app/base/resource.h"
#include "app/display/platform/frame_copy.h"
#include "app/display/screen.h"
#include "app/input/platform/key_presses.h"
#include "app/loop/waits.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"
#include "front/intro_sequence.h"
#include "front/intro_sound.h"

namespace {

constexpr int FIRST_PICTURE_HOLD_MS = 1000;
// The intro leaves as quickly as it came.
constexpr int INTRO_FADE_OUT_SPEED = 16;

class IntroFrames : public TickScreen {
 public:
  explicit IntroFrames(IntroStage& stage) : stage_(stage) {}
  void step() override { sequence_.step(); }
  // The last picture's time is up: leave without drawing again.
  bool ended_by_ticks() const override { return sequence_.done(); }
  void draw() override { stage_.show_picture(sequence_.frame()); }
  bool finished() const override { return sequence_.done() || stage_.escape_held(); }

 private:
  IntroStage& stage_;
  IntroSequence sequence_;
};

class ScreenStage : public IntroStage {
 public:
  explicit ScreenStage(IntroSound& sound) : sound_(sound) {}
  void show_picture(int picture) override { copy_to_screen(g_images[SLOT_INTRO_FIRST + picture]); }
  void hold(int milliseconds) override { rest_watching_close(milliseconds); }
  // Started a tick before the loop's first step; nobody hears 17 ms.
  void start_sound() override { sound_.start(); }
  bool escape_held() override { return key_down(KEY_ESC); }
  void run_frames(TickScreen& frames) override { run_tick_loop(frames, true); }

 private:
  IntroSound& sound_;
};

}  // namespace

void play_intro(IntroStage& stage) {
  stage.show_picture(0);
  stage.hold(FIRST_PICTURE_HOLD_MS);
  stage.start_sound();
  IntroFrames frames(stage);
  stage.run_frames(frames);
}

void run_intro() {
  RGB* grey = data_palette(OBJ_INTRO_PALETTE);
  clear_for_handover();
  fade_between(g_white_palette, grey, FADE_IN_SPEED);
  IntroSound orc;
  ScreenStage stage(orc);
  play_intro(stage);
  orc.stop();
  fade_between(grey, g_white_palette, INTRO_FADE_OUT_SPEED);
  clear_for_handover();
}
