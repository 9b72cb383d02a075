// What the player chooses and the game keeps between runs: the window's
// size, full screen, sound, its volume and the symbols on the bubbles.
#pragma once

// The largest factor a settings file may ask for; the window is limited
// further by the desktop it opens on.
constexpr int MAX_WINDOW_SCALE = 16;
// Volume steps: 0 starts no sample, the top one plays them as made.
constexpr int MAX_SOUND_VOLUME = 10;

struct PlayerSettings {
  // 0: none chosen yet, the desktop's height decides (display_scale.h).
  int window_scale = 0;
  bool full_screen = false;
  bool sound_on = true;
  int volume = MAX_SOUND_VOLUME;
  // Each bubble colour carries its own shape, for eyes or screens that
  // cannot tell the colours apart.
  bool symbols = false;
};

inline bool operator==(const PlayerSettings& a, const PlayerSettings& b) {
  return a.window_scale == b.window_scale && a.full_screen == b.full_screen &&
         a.sound_on == b.sound_on && a.volume == b.volume && a.symbols == b.symbols;
}
