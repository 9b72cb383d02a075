// Plain playback: the sounds that are not jittered play centred, at their own
// pitch, once.
#pragma once

#include <allegro.h>

constexpr int FULL_VOLUME = 255;
constexpr int CENTRE_PAN = 128;
constexpr int NORMAL_PITCH = 1000;

// A missing sample is silence.
inline void play_once(SAMPLE* sample, int volume = FULL_VOLUME) {
  if (sample) play_sample(sample, volume, CENTRE_PAN, NORMAL_PITCH, 0);
}
