// How long the player has left a menu alone: a key, a click or a move of the
// mouse starts the count again.
#pragma once

#include <cstdint>

#include "app/input/player_activity.h"
#include "front/menu.h"

class MenuIdle {
 public:
  // An `idle_ms` of 0 is never due. `after_activity` holds the count back
  // until the player's first activity. A null clock is the steady clock.
  MenuIdle(int idle_ms, bool after_activity, MenuClock clock);

  // Looks at the devices: true once the menu was left alone for its time.
  bool due();
  // Until the idle answer is due, or WAIT_FOREVER.
  int left_ms() const;

 private:
  std::int64_t now_ms() const;

  int idle_ms_;
  MenuClock clock_;
  ActivityWatch activity_;
  std::int64_t last_activity_;
  bool counting_;
};
