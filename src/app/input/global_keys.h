// The keys that work on every screen: F11 and Alt+Enter for full screen,
// Ctrl with + or - for the window's size, M for the sound. The keyboard's
// thread takes them out of what the screens see (key_down, readkey) and
// queues them; every screen's loop applies them through handle_global_keys.
#pragma once

#include <cstdint>

#include "app/base/player_settings.h"

enum class GlobalKey { NONE, FULL_SCREEN, LARGER, SMALLER, SOUND };

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
};

// What a press of `scancode` asks for. While a screen takes letters as text
// (name entry), M is a letter like any other.
GlobalKey global_key_for(int scancode, KeyModifiers modifiers, bool letters_typed);

// From the keyboard's thread: what a press of the key asks for now, and, for
// a new press (not a held key's repeat), its queueing.
GlobalKey global_key_now(int scancode);
void queue_global_key(GlobalKey key);
// Presses queued so far, for the watch on the player's activity: the screens'
// own look at the keys never sees these.
std::uint32_t global_key_presses();

// Presses queued and not yet applied.
bool global_keys_waiting();
// On the main thread, from every screen's loop: applies the queued keys in
// the order they came and takes away a note whose time is up.
void handle_global_keys();

// Called with the settings after each change the keys made.
void on_settings_changed(void (*hook)(const PlayerSettings& settings));
// Hands the settings as they are now to that hook: for changes made
// elsewhere than by these keys (the options screen).
void settings_changed();
PlayerSettings current_settings();

// While one lives, letters are text: M is no sound key.
class LettersTyped {
 public:
  LettersTyped();
  ~LettersTyped();
  LettersTyped(const LettersTyped&) = delete;
  LettersTyped& operator=(const LettersTyped&) = delete;
};
