// The name-entry screen after a game whose score earns a row, and its parts:
// the key rule, the drawing and the read loop.
#pragma once

#include <allegro.h>

constexpr int NAME_ENTRY_MAX_LENGTH = 31;
// What a name may hold, after toupper.
constexpr char NAME_ENTRY_CHARACTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890_:;!*? ";

// What a pad picks from, Up going onwards, Down back.
constexpr char NAME_ENTRY_PAD_CHARACTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";

struct NameEntry {
  char name[NAME_ENTRY_MAX_LENGTH + 1] = {};
  int length = 0;
  // The pad's letter for the next place, shown once the pad is used: it is
  // the name's only once placed.
  bool picking = false;
  int picked = 0;  // into NAME_ENTRY_PAD_CHARACTERS
};

// One readkey() value (character code in the low byte, scancode above it).
// Appends the character when it is accepted and there is room; returns true
// when the key was the main ENTER, which ends the entry.
bool name_entry_take_key(NameEntry& entry, int key_value);

// A pad's press (pad_codes.h): Up and Down pick the next place's letter,
// Right or button 0 place it, button 1 takes the last letter back or, with
// none, leaves with the name empty, and `accept_button` (the pad's pause
// button) keeps the name. True when the entry ends.
bool name_entry_take_pad(NameEntry& entry, int pad_code, int accept_button);

// The background, then the name with a bar for a cursor, centred; a letter
// the pad is picking stands before the bar in the line colour.
void draw_name_entry(BITMAP* target, BITMAP* background, FONT* text_font, const NameEntry& entry);

// Discards keys typed before, then takes keys until the main ENTER, calling
// `redraw` after each one. Throws CloseRequested when the window is closed.
void read_name(NameEntry& entry, void (*redraw)(const NameEntry&));

// The screen: fades in, reads the name, puts it with `score` into the table
// and fades out to white.
void enter_name(int score);
