// The name-entry screen. There is no editing: characters only ever append, and
// the main ENTER is the only way out.
#include "front/name_entry.h"

#include <cctype>
#include <cstring>

#include "app/global_keys.h"
#include "app/images.h"
#include "app/palette_indices.h"
#include "app/screen_layout.h"
#include "app/system.h"
#include "app/waits.h"
#include "store/high_scores.h"

namespace {

constexpr int KEY_CODE_BITS = 8;
constexpr int KEY_CHAR_MASK = 0xff;

bool accepted(int c) {
  return c != '\0' && std::memchr(NAME_ENTRY_CHARACTERS, c, sizeof NAME_ENTRY_CHARACTERS - 1);
}

void redraw_screen(const NameEntry& entry) {
  draw_name_entry(g_back_buffer, data_bitmap(OBJ_NAME_BACKGROUND), g_font, entry);
  present();
}

}  // namespace

bool name_entry_take_key(NameEntry& entry, int key_value) {
  const int c = std::toupper(key_value & KEY_CHAR_MASK);
  if (accepted(c) && entry.length < NAME_ENTRY_MAX_LENGTH) {
    entry.name[entry.length++] = static_cast<char>(c);
    entry.name[entry.length] = '\0';
  }
  return (key_value >> KEY_CODE_BITS) == KEY_ENTER;
}

void draw_name_entry(BITMAP* target, BITMAP* background, FONT* text_font, const NameEntry& entry) {
  blit(background, target, 0, 0, 0, 0, target->w, target->h);
  textprintf_centre_ex(target, text_font, target->w / 2, NAME_ENTRY_Y, TEXT_COLOUR, -1, "%s|",
                       entry.name);
}

void read_name(NameEntry& entry, void (*redraw)(const NameEntry&)) {
  // M is a letter of the name here.
  const LettersTyped letters;
  drain_keyboard();
  bool done = false;
  while (!done) {
    done = name_entry_take_key(entry, wait_and_read_key());
    redraw(entry);
  }
}

void enter_name(int score) {
  NameEntry entry;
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
