// Standard error sent to /dev/null for one scope, then put back.
//
// The sound library's drivers print their own complaints (ALSA alone prints
// nine lines when there is no sound card) while the game goes on silently,
// as it should. Only the one call that probes the drivers runs inside such a
// scope, so every later message still reaches the player; filtering ALSA's
// handler instead would link libasound and still let the other drivers talk.
#pragma once

#include "app/base/unique_fd.h"

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

  // Runs `fn` inside such a scope.
  template <class Fn>
  static void run(Fn fn) {
    const QuietStderr quiet;
    fn();
  }

 private:
  UniqueFd saved_;  // the player's stderr; invalid when nothing was changed
};
