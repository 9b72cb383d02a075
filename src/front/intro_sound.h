// The intro's orchestral hit: loaded when the intro starts, played once at
// full volume as its frames begin, stopped when it ends.
#pragma once

#include "app/base/resource.h"

class IntroSound {
 public:
  IntroSound();
  void start();
  void stop();

 private:
  SamplePtr orc;
};
