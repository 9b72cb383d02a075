// The intro's frame counter: which of the twelve pictures is up, tick by tick.
#pragma once

#include "app/media/images.h"

// How many ticks each intro picture stays up.
constexpr int intro_frame_ticks[INTRO_PICTURE_COUNT] = {30, 5, 2, 2, 2, 2, 2, 2, 2, 2, 2, 200};

class IntroSequence {
 public:
  // One tick; once past the last picture, further ticks do nothing.
  void step();
  int frame() const { return frame_; }
  bool done() const { return done_; }

 private:
  int frame_ = 0;
  int ticks_in_frame_ = 0;
  bool done_ = false;
};
