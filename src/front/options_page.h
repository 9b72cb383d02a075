// The options screen's rules, apart from its window: the rows of its two
// pages, what a key or a click does to the values shown, and the key the
// controls page waits for. Plain state a test drives press by press; the
// screen applies the values it ends with.
#pragma once

#include <string>

#include "app/base/player_settings.h"

enum OptionsRow {
  ROW_VOLUME,
  ROW_FULL_SCREEN,
  ROW_WINDOW_SIZE,
  ROW_SYMBOLS,
  ROW_DEMO,
  ROW_CONTROLS,
  ROW_RESET,
  ROW_BACK,
};
constexpr int OPTIONS_ROWS = ROW_BACK + 1;
// The controls page: a row for each key of a game, in the order of PlayKey,
// one for each of the pad's buttons, in the order of PadAction, then its
// own way back.
constexpr int CONTROLS_FIRST_PAD_ROW = PLAY_KEY_COUNT;
constexpr int CONTROLS_BACK_ROW = CONTROLS_FIRST_PAD_ROW + PAD_ACTION_COUNT;
constexpr int CONTROLS_ROWS = CONTROLS_BACK_ROW + 1;

struct OptionsState {
  bool controls_page = false;
  int chosen = 0;  // a row of the page shown
  // Enter on a key's row: the next key pressed is its new one.
  bool waiting_for_key = false;
  // The values as shown; the window's factor as it is, never 0.
  PlayerSettings values;
  int largest_scale = 1;
  // The window's factor that the desktop gives when none is chosen.
  int default_scale = 1;
  // One line for the foot of the page, or empty for the page's keys.
  std::string note;
  bool done = false;
};

// The rows of the page shown.
int options_row_count(const OptionsState& state);

// A key pressed (the library's scancode). Up and Down choose a row, Left and
// Right change its value, Enter or Space change it onwards or open it, Esc
// goes back. While the controls page waits, the key is the one bound, or Esc
// keeps the old one. True when anything shown changed.
bool options_take_key(OptionsState& state, int scancode);

// A pad's press (pad_codes.h): its ways and buttons 0 and 1 are Up, Down,
// Left, Right, Enter and Esc. While a pad button's row waits, the button
// pressed is the one bound, and button 1 keeps the old one; a key's row
// waits for a key, and the pad's button 1 keeps the old one there too.
bool options_take_pad(OptionsState& state, int pad_code);

// A key of every screen pressed while the controls page waits: it cannot
// be taken, and the wait goes on.
void options_refuse_screen_key(OptionsState& state);

// The pointer at (x, y) of the picture: the row under it is chosen. A click
// there acts on it as Enter does, but on a row with a value, a click on the
// value's left half lowers it and on its right half raises it. True when
// anything shown changed.
bool options_take_pointer(OptionsState& state, int x, int y, bool clicked);

// The row under (x, y), or -1.
int options_row_at(const OptionsState& state, int x, int y);

// Where a row's value is centred: left of it lowers, right of it raises.
constexpr int OPTIONS_VALUE_CENTRE_X = 320;

// What each row is called and shows, on the page shown.
std::string options_row_label(const OptionsState& state, int row);
std::string options_row_value(const OptionsState& state, int row);
// The line at the foot: the note, else the keys of the page.
std::string options_foot(const OptionsState& state);
