/*
 * Takes presses from the keyboard's thread to the main thread through a locked queue and applies
 * them there to the display and the sound. global_key_now judges a press by its scancode, the
 * modifiers of that moment and whether letters are being typed; queue_global_key stores the
 * result. handle_global_keys later empties the queue and, if a setting changed, hands one full set
 * of settings to the hook.
 */
#include "app/input/global_keys.h"

#include <allegro.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "app/base/player_choices.h"
#include "app/display/display_mode.h"
#include "app/display/platform/frame_copy.h"
#include "app/display/screen_note.h"
#include "app/media/images.h"
#include "app/media/sound.h"

namespace {

// More presses than this between two looks of a loop are not a player's.
constexpr std::size_t MAX_QUEUED = 16;

std::mutex g_queue_lock;
std::deque<GlobalKey> g_queue;
// A count, not a flag: with two LettersTyped alive, the end of one leaves letters as text.
std::atomic<int> g_letters_typed{0};
std::atomic<std::uint32_t> g_presses{0};
void (*g_settings_hook)(const PlayerSettings&) = nullptr;

// The lock covers only the look and the taking, not apply(), so the keyboard's thread need not
// wait while a key is carried out.
bool pop(GlobalKey* key) {
  const std::lock_guard<std::mutex> hold(g_queue_lock);
  if (g_queue.empty()) return false;
  *key = g_queue.front();
  g_queue.pop_front();
  return true;
}

// key[] or key_shifts is enough to count a modifier as held.
KeyModifiers modifiers_now() {
  KeyModifiers m;
  m.ctrl = key[KEY_LCONTROL] || key[KEY_RCONTROL] || (key_shifts & KB_CTRL_FLAG);
  m.alt = key[KEY_ALT] || (key_shifts & KB_ALT_FLAG);
  return m;
}

// True when the key changed a setting.
bool apply(GlobalKey k) {
  switch (k) {
    case GlobalKey::FULL_SCREEN: return toggle_full_screen();
    case GlobalKey::LARGER: return step_window_scale(+1);
    case GlobalKey::SMALLER: return step_window_scale(-1);
    case GlobalKey::SOUND:
      set_sound_on(!sound_on());
      // Asks sound_on() again, so the note names the state after the switch.
      show_note(sound_on() ? "SOUND ON" : "SOUND OFF");
      repaint_screen();
      return true;
    case GlobalKey::NONE: break;
  }
  return false;
}

}  // namespace

bool global_keys_waiting() {
  const std::lock_guard<std::mutex> hold(g_queue_lock);
  return !g_queue.empty();
}

GlobalKey global_key_for(int scancode, KeyModifiers modifiers, bool letters_typed) {
  switch (scancode) {
    case KEY_F11: return GlobalKey::FULL_SCREEN;
    case KEY_ENTER:
    case KEY_ENTER_PAD:
      return modifiers.alt && !modifiers.ctrl ? GlobalKey::FULL_SCREEN : GlobalKey::NONE;
    case KEY_EQUALS:
    case KEY_PLUS_PAD: return modifiers.ctrl ? GlobalKey::LARGER : GlobalKey::NONE;
    case KEY_MINUS:
    case KEY_MINUS_PAD: return modifiers.ctrl ? GlobalKey::SMALLER : GlobalKey::NONE;
    case KEY_M:
      return modifiers.ctrl || modifiers.alt || letters_typed ? GlobalKey::NONE : GlobalKey::SOUND;
    default: return GlobalKey::NONE;
  }
}

GlobalKey global_key_now(int scancode) {
  return global_key_for(scancode, modifiers_now(), g_letters_typed.load() > 0);
}

void queue_global_key(GlobalKey k) {
  // Counted before the limit is looked at: with 16 waiting, a 17th press is dropped from the queue
  // but still shows as activity.
  g_presses.fetch_add(1);
  const std::lock_guard<std::mutex> hold(g_queue_lock);
  if (g_queue.size() < MAX_QUEUED) g_queue.push_back(k);
}

std::uint32_t global_key_presses() { return g_presses.load(); }

void handle_global_keys() {
  if (expire_note()) repaint_screen();
  GlobalKey k;
  // apply(k) stands first in the || below: the other way round, the first change would keep every
  // later key from being applied.
  bool changed = false;
  while (pop(&k)) changed = apply(k) || changed;
  if (changed) settings_changed();
}

void on_settings_changed(void (*hook)(const PlayerSettings&)) { g_settings_hook = hook; }

void settings_changed() {
  if (g_settings_hook) g_settings_hook(current_settings());
}

PlayerSettings current_settings() {
  PlayerSettings s;
  s.window_scale = display_choice().window_scale;
  s.full_screen = display_choice().full_screen;
  s.sound_on = sound_on();
  s.volume = sound_volume();
  s.symbols = bubble_symbols_on();
  s.title_demo = title_demo_on();
  s.keys = play_keys();
  s.pad = pad_buttons();
  return s;
}

LettersTyped::LettersTyped() { g_letters_typed.fetch_add(1); }
LettersTyped::~LettersTyped() { g_letters_typed.fetch_sub(1); }
