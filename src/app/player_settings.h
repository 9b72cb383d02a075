// What the player chooses and the game keeps between runs: the window's
// size, full screen and sound.
#pragma once

// The largest factor a settings file may ask for; the window is limited
// further by the desktop it opens on.
constexpr int MAX_WINDOW_SCALE = 16;

struct PlayerSettings {
  // 0: none chosen yet, the desktop's height decides (display_scale.h).
  int window_scale = 0;
  bool full_screen = false;
  bool sound_on = true;
};

inline bool operator==(const PlayerSettings& a, const PlayerSettings& b) {
  return a.window_scale == b.window_scale && a.full_screen == b.full_screen &&
         a.sound_on == b.sound_on;
}
