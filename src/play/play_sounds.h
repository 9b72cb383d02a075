// The sounds of a game.
#pragma once

#include "app/base/resource.h"
#include "play/play_logic.h"

constexpr int POP_VOLUME = 200;
constexpr int THROW_VOLUME = 220;

// The game's two sounds, played with a jittered pitch as the logic reports
// its events. A missing file is silence; the random draws are made all the
// same.
class PlaySounds : public PlayListener {
 public:
  PlaySounds();
  void popped(int count) override;
  void threw() override;

 private:
  SamplePtr pop;
  SamplePtr throw_;
};
