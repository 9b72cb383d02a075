/*
 * Turns ticks into pictures: picture 0 gives way on tick 30.
 */
#include "front/intro_sequence.h"

void IntroSequence::step() {
  if (done_) return;
  if (++ticks_in_frame_ < intro_frame_ticks[frame_]) return;
  ticks_in_frame_ = 0;
  if (frame_ + 1 < INTRO_PICTURE_COUNT)
    ++frame_;
  else
    done_ = true;
}
