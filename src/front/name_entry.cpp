// The name-entry screen. The keyboard does no editing: characters only ever
// append, and the main ENTER is its only way out. A pad picks letters.
#include "front/name_entry.h"

#include <cctype>
#include <cstring>

#include "app/base/player_choices.h"
#include "app/display/screen.h"
#include "app/display/screen_layout.h"
#include "app/input/global_keys.h"
#include "app/input/pad_codes.h"
#include "app/input/platform/key_presses.h"
#include "app/loop/waits.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"
#include "store/high_scores.h"

namespace {

constexpr int KEY_CODE_BITS = 8;
constexpr int KEY_CHAR_MASK = 0xff;

// The length passed leaves out the literal's closing zero, so a key that carries no character,
// with 0 in its low byte, matches nothing.
bool accepted(int c) {
  return c != '\0' && std::memchr(NAME_ENTRY_CHARACTERS, c, sizeof NAME_ENTRY_CHARACTERS - 1);
}

void redraw_screen(const NameEntry& entry) {
  draw_name_entry(g_back_buffer, data_bitmap(OBJ_NAME_BACKGROUND), g_font, entry);
  present();
}

}  // namespace

bool name_entry_take_key(NameEntry& entry, int key_value) {
  // The mask keeps the value within 0 to 255, the range toupper is defined for. A typed 'a' (0x61)
  // comes out as 'A' and is accepted.
  const int c = std::toupper(key_value & KEY_CHAR_MASK);
  if (accepted(c) && entry.length < NAME_ENTRY_MAX_LENGTH) {
    entry.name[entry.length++] = static_cast<char>(c);
    // The length is at most 31 here, so the closing zero lands at the latest on index 31, the last
    // of the array's 32 places.
    entry.name[entry.length] = '\0';
  }
  // Compared by scancode, so the keypad's Enter, which has another one, does not end the entry.
  return (key_value >> KEY_CODE_BITS) == KEY_ENTER;
}

bool name_entry_take_pad(NameEntry& entry, int pad_code, int accept_button) {
  constexpr int CHOICES = sizeof NAME_ENTRY_PAD_CHARACTERS - 1;
  // Tested before the other buttons: if the player's pause button is also button 0 or 1, it ends
  // the entry rather than placing or erasing a letter.
  if (pad_code == pad_button_code(accept_button)) return true;
  if (pad_code == pad_button_code(PAD_BACK_BUTTON)) {
    if (entry.length == 0) return true;
    entry.name[--entry.length] = '\0';
    return false;
  }
  // Going back adds CHOICES - 1 rather than subtracting 1, so the remainder never sees a negative
  // number: with 37 choices, Down from 0 gives (0 + 36) % 37 = 36, the space.
  const bool onwards = pad_code == pad_direction_code(PAD_UP);
  if (onwards || pad_code == pad_direction_code(PAD_DOWN)) {
    // The first look shows the letter; each press after it moves on.
    if (entry.picking) entry.picked = (entry.picked + (onwards ? 1 : CHOICES - 1)) % CHOICES;
    entry.picking = true;
    return false;
  }
  if (pad_code == pad_direction_code(PAD_RIGHT) || pad_code == pad_button_code(PAD_ACCEPT_BUTTON)) {
    // Before any letter is shown, this press only brings up the first one. Afterwards `picked`
    // stays as it is, so pressing again places the same letter twice; a full name takes no more.
    if (entry.picking && entry.length < NAME_ENTRY_MAX_LENGTH) {
      entry.name[entry.length++] = NAME_ENTRY_PAD_CHARACTERS[entry.picked];
      entry.name[entry.length] = '\0';
    }
    entry.picking = true;
  }
  return false;
}

void draw_name_entry(BITMAP* target, BITMAP* background, FONT* text_font, const NameEntry& entry) {
  blit(background, target, 0, 0, 0, 0, target->w, target->h);
  // While nothing is picked this is an empty string of no width, so the sums below then centre the
  // name and the bar alone.
  const char picked[] = {entry.picking ? NAME_ENTRY_PAD_CHARACTERS[entry.picked] : '\0', '\0'};
  const int name_w = text_length(text_font, entry.name);
  const int picked_w = text_length(text_font, picked);
  // On a target 320 wide, with a name of 80, a picked letter of 8 and a bar of 8, the text starts
  // at (320 - 96) / 2 = 112, the letter at 192 and the bar at 200.
  int x = (target->w - name_w - picked_w - text_length(text_font, "|")) / 2;
  textout_ex(target, text_font, entry.name, x, NAME_ENTRY_Y, TEXT_COLOUR, -1);
  x += name_w;
  textout_ex(target, text_font, picked, x, NAME_ENTRY_Y, LINE_COLOUR, -1);
  textout_ex(target, text_font, "|", x + picked_w, NAME_ENTRY_Y, TEXT_COLOUR, -1);
}

void read_name(NameEntry& entry, void (*redraw)(const NameEntry&)) {
  // M is a letter of the name here.
  const LettersTyped letters;
  drain_keyboard();
  PressReader pads(game_key_latch());
  bool done = false;
  while (!done) {
    const KeyOrPad got = wait_for_key_or_pad(pads);
    // A pad code of 0 means that the wait ended with a key. The last press is redrawn too, before
    // the loop ends.
    done = got.pad_code != 0
               ? name_entry_take_pad(entry, got.pad_code, pad_buttons().button[PAD_PAUSE])
               : name_entry_take_key(entry, got.key_value);
    redraw(entry);
  }
}

void enter_name(int score) {
  NameEntry entry;
  // Drawn before the fade, so that the fade from white has the finished screen to bring up.
  redraw_screen(entry);
  RGB* game_palette = data_palette(OBJ_GAME_PALETTE);
  fade_between(g_white_palette, game_palette, FADE_IN_SPEED);
  read_name(entry, redraw_screen);
  insert_high_score(entry.name, score);
  drain_keyboard();
  // No close test from here on: the confirmed row must reach the save that
  // follows this screen; the next screen answers the close button.
  fade_from(game_palette, g_white_palette, FADE_OUT_SPEED);
  clear_for_handover();
}
