// What the player chooses and the game keeps between runs: the window's
// size, full screen, sound, its volume, the symbols on the bubbles, the demo
// on the title and the keys of a game.
#pragma once

#include <allegro.h>

#include <array>

// The largest factor a settings file may ask for; the window is limited
// further by the desktop it opens on.
constexpr int MAX_WINDOW_SCALE = 16;
// Volume steps: 0 starts no sample, the top one plays them as made.
constexpr int MAX_SOUND_VOLUME = 10;

// The actions of a game the player binds keys to.
enum PlayKey { PLAY_KEY_LEFT, PLAY_KEY_RIGHT, PLAY_KEY_FIRE, PLAY_KEY_NEXT_ROW, PLAY_KEY_PAUSE };
constexpr int PLAY_KEY_COUNT = 5;

// One key each, by the library's scancode; no key serves two actions.
struct PlayKeys {
  std::array<int, PLAY_KEY_COUNT> scancode = {KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_0, KEY_P};
};

inline bool operator==(const PlayKeys& a, const PlayKeys& b) { return a.scancode == b.scancode; }

// The actions of a game a pad's buttons are bound to; the stick and the
// d-pad walk, and button 1 goes back (in a pause: gives the game up).
enum PadAction { PAD_FIRE, PAD_NEXT_ROW, PAD_PAUSE };
constexpr int PAD_ACTION_COUNT = 3;

// A button each, by number: A fires, Y calls the next row, Start pauses on
// the common layouts.
struct PadButtons {
  std::array<int, PAD_ACTION_COUNT> button = {0, 3, 7};
};

inline bool operator==(const PadButtons& a, const PadButtons& b) { return a.button == b.button; }

struct PlayerSettings {
  // 0: none chosen yet, the desktop's height decides (display_scale.h).
  int window_scale = 0;
  bool full_screen = false;
  bool sound_on = true;
  int volume = MAX_SOUND_VOLUME;
  // Each bubble colour carries its own shape, for eyes or screens that
  // cannot tell the colours apart.
  bool symbols = false;
  // The title left alone plays a demo.
  bool title_demo = true;
  PlayKeys keys;
  PadButtons pad;
};

inline bool operator==(const PlayerSettings& a, const PlayerSettings& b) {
  return a.window_scale == b.window_scale && a.full_screen == b.full_screen &&
         a.sound_on == b.sound_on && a.volume == b.volume && a.symbols == b.symbols &&
         a.title_demo == b.title_demo && a.keys == b.keys && a.pad == b.pad;
}
