// The opening animation, shown once per run: picture 0 held for a second,
// then the twelve grey pictures for their ticks, with "orc.wav".
#pragma once

#include "app/loop/tick_loop.h"

// What the intro does outside its frame counter. The game's stage is the
// screen, the clock and the sound card; a test's stage records instead.
class IntroStage {
 public:
  virtual ~IntroStage() = default;
  virtual void show_picture(int picture) = 0;
  virtual void hold(int milliseconds) = 0;
  virtual void start_sound() = 0;
  virtual bool escape_held() = 0;
  // Runs the frames from a fresh tick until they are finished.
  virtual void run_frames(TickScreen& frames) = 0;
};

// The intro between its fades: ends when the last picture's time is up or
// ESC is held.
void play_intro(IntroStage& stage);

// The whole screen: fades in from white to the grey intro palette, plays the
// intro and fades out to white.
void run_intro();
