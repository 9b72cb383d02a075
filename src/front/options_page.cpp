/*
 * Turns keys, pad presses and pointer positions into changes of one OptionsState, and that state
 * into the texts of the rows and the foot. Outside a wait, pad codes are translated to scancodes
 * and go the way of the keys, while Enter and a click on a row without a number meet in
 * activate(). While `waiting_for_key` is set, a press is offered as the new binding of the row in
 * `chosen` instead of steering the page. Once `done` is set, the functions that take input change
 * nothing more.
 */
#include "front/options_page.h"

#include <allegro.h>

#include "app/display/screen_layout.h"
#include "app/input/key_binding.h"
#include "app/input/key_names.h"
#include "app/input/pad_codes.h"

namespace {

constexpr int LOWER = -1, RAISE = +1;

// Adding `span` before the second remainder matters for steps down, since % keeps the sign in C++:
// from 1 in a range of 1 to 3, a step of -1 gives -1 % 3 = -1, then 2, and so the value 3.
int wrapped(int value, int step, int lowest, int highest) {
  const int span = highest - lowest + 1;
  return lowest + ((value - lowest + step) % span + span) % span;
}

int clamped(int value, int lowest, int highest) {
  return value < lowest ? lowest : value > highest ? highest : value;
}

bool is_pad_row(const OptionsState& s, int row) {
  return s.controls_page && row >= CONTROLS_FIRST_PAD_ROW && row < CONTROLS_BACK_ROW;
}

// Holds only for a row that is_pad_row() accepts; a key's row would give a negative action.
PadAction pad_action_of(int row) { return static_cast<PadAction>(row - CONTROLS_FIRST_PAD_ROW); }

std::string button_name(int button) { return "Button " + std::to_string(button); }

// Left and Right stop at the ends; Enter goes round.
bool change_value(OptionsState& s, int row, int step, bool round) {
  // The rows that are on or off ignore `step` and `round`: either direction turns them over. The
  // rows that hold no value fall to the default and report no change.
  PlayerSettings& v = s.values;
  switch (row) {
    case ROW_VOLUME: {
      const int to = round ? wrapped(v.volume, step, 0, MAX_SOUND_VOLUME)
                           : clamped(v.volume + step, 0, MAX_SOUND_VOLUME);
      if (to == v.volume) return false;
      v.volume = to;
      return true;
    }
    case ROW_WINDOW_SIZE: {
      const int to = round ? wrapped(v.window_scale, step, 1, s.largest_scale)
                           : clamped(v.window_scale + step, 1, s.largest_scale);
      // Equal at an end of the range, and also when going round if the largest scale is 1, as
      // there is then only one size.
      if (to == v.window_scale) return false;
      v.window_scale = to;
      return true;
    }
    case ROW_FULL_SCREEN: v.full_screen = !v.full_screen; return true;
    case ROW_SYMBOLS: v.symbols = !v.symbols; return true;
    case ROW_DEMO: v.title_demo = !v.title_demo; return true;
    default: return false;
  }
}

// Rows of a number, which a click lowers or raises; the others a click
// turns over or opens.
bool is_ranged(int row) { return row == ROW_VOLUME || row == ROW_WINDOW_SIZE; }

// Going back puts the choice on the row that opened the controls page. The choice must be set with
// the page, because the same number means another row on the other page.
void open_page(OptionsState& s, bool controls) {
  s.controls_page = controls;
  s.chosen = controls ? 0 : ROW_CONTROLS;
  s.waiting_for_key = false;
  s.note.clear();
}

// Enter, Space or a click on the chosen row.
bool activate(OptionsState& s) {
  if (s.controls_page) {
    if (s.chosen == CONTROLS_BACK_ROW) {
      open_page(s, false);
      return true;
    }
    // Nothing is bound yet: `chosen` stays on this row and tells the next press which action it is
    // for.
    s.waiting_for_key = true;
    s.note = is_pad_row(s, s.chosen)
                 ? "Press a button for " + std::string(pad_action_label(pad_action_of(s.chosen)))
                 : "Press a key for " +
                       std::string(play_key_label(static_cast<PlayKey>(s.chosen))) + " (Esc: keep)";
    return true;
  }
  switch (s.chosen) {
    case ROW_CONTROLS: open_page(s, true); return true;
    case ROW_RESET: {
      // The whole set is replaced, so the key and pad bindings go back as well as the values on
      // the first page.
      PlayerSettings defaults;
      // The size the desktop gives, by number, so that the file says so too.
      defaults.window_scale = s.default_scale;
      s.values = defaults;
      s.note = "Back to the defaults";
      return true;
    }
    case ROW_BACK: s.done = true; return true;
    // Enter has one direction only, so it must go round to reach every value: from the full volume
    // the next step is 0.
    default: return change_value(s, s.chosen, RAISE, true);
  }
}

bool take_bound_key_cancelled(OptionsState& s) {
  s.waiting_for_key = false;
  s.note.clear();
  return true;
}

bool take_bound_button(OptionsState& s, int button) {
  s.waiting_for_key = false;
  const PadAction action = pad_action_of(s.chosen);
  // The old button and the holder are read before the bind, which may change the table; the note
  // for a swap needs both as they were.
  const int old_button = s.values.pad.button[static_cast<std::size_t>(action)];
  const int holder = action_bound_to_button(s.values.pad, button);
  switch (bind_pad_button(s.values.pad, action, button)) {
    case BindResult::BOUND: s.note.clear(); break;
    case BindResult::SWAPPED:
      s.note = std::string(pad_action_label(static_cast<PadAction>(holder))) + " is on " +
               button_name(old_button) + " now";
      break;
    case BindResult::REFUSED: s.note = button_name(button) + " cannot be taken"; break;
  }
  return true;
}

// Returning false leaves the wait on, so a stray key on a pad button's row does not end it. Esc
// does end it there, and returns before `action`, which has no meaning for such a row, is used.
bool take_bound_key(OptionsState& s, int scancode) {
  // A pad button's row waits for a button: of the keys only Esc counts.
  if (is_pad_row(s, s.chosen) && scancode != KEY_ESC) return false;
  s.waiting_for_key = false;
  const PlayKey action = static_cast<PlayKey>(s.chosen);
  if (scancode == KEY_ESC) {
    s.note.clear();
    return true;
  }
  const std::string key = shown_key_name(scancode);
  const int old_key = s.values.keys.scancode[static_cast<std::size_t>(action)];
  const int holder = action_bound_to(s.values.keys, scancode);
  // A refused key ends the wait just as a bound one does; the player has to press Enter on the row
  // again to try another.
  switch (bind_play_key(s.values.keys, action, scancode)) {
    case BindResult::BOUND: s.note.clear(); break;
    case BindResult::SWAPPED:
      s.note = std::string(play_key_label(static_cast<PlayKey>(holder))) + " is on " +
               shown_key_name(old_key) + " now";
      break;
    case BindResult::REFUSED:
      s.note = key_name(scancode) ? key + " cannot be taken" : "That key cannot be taken";
      break;
  }
  return true;
}

}  // namespace

int options_row_count(const OptionsState& state) {
  return state.controls_page ? CONTROLS_ROWS : OPTIONS_ROWS;
}

bool options_take_key(OptionsState& s, int scancode) {
  if (s.done) return false;
  // Comes before the steering below, so that while a key's row waits, arrows, Enter and Space are
  // offered for binding and do not move the choice.
  if (s.waiting_for_key) return take_bound_key(s, scancode);
  const int rows = options_row_count(s);
  // Any key takes the old note away. Remembering that there was one lets a key that does nothing
  // else still report a change.
  const bool had_note = !s.note.empty();
  s.note.clear();
  switch (scancode) {
    case KEY_UP:
      if (s.chosen > 0) --s.chosen;
      return true;
    case KEY_DOWN:
      if (s.chosen < rows - 1) ++s.chosen;
      return true;
    case KEY_LEFT:
    case KEY_RIGHT:
      // On the controls page Left and Right have no value to change, so only a note that went
      // counts.
      return (!s.controls_page &&
              change_value(s, s.chosen, scancode == KEY_LEFT ? LOWER : RAISE, false)) ||
             had_note;
    case KEY_ENTER:
    case KEY_ENTER_PAD:
    case KEY_SPACE: return activate(s);
    case KEY_ESC:
      if (s.controls_page)
        open_page(s, false);
      else
        s.done = true;
      return true;
    default: return had_note;
  }
}

bool options_take_pad(OptionsState& s, int code) {
  if (s.done) return false;
  const bool back = code == pad_button_code(PAD_BACK_BUTTON);
  if (s.waiting_for_key) {
    // Checked ahead of the binding, so the back button keeps the old binding and can never be the
    // one bound here.
    if (back) return take_bound_key_cancelled(s);
    const bool button = code >= pad_button_code(0) && code < pad_button_code(PAD_BUTTON_COUNT);
    // Button codes are taken as one unbroken run, so the distance from the code of button 0 is the
    // button's number. The pad's directions fall outside the test and leave the wait on.
    if (is_pad_row(s, s.chosen) && button) return take_bound_button(s, code - pad_button_code(0));
    return false;
  }
  const int as_key = menu_key_of_pad(code);
  return as_key != 0 && options_take_key(s, as_key);
}

void options_refuse_screen_key(OptionsState& s) {
  if (s.waiting_for_key) s.note = "That key is every screen's: another";
}

int options_row_at(const OptionsState& s, int x, int y) {
  // Points above the first row must be turned away before the division: it rounds toward zero, so
  // a point just above would otherwise count as row 0.
  if (x < OPTIONS_ROW_X || x >= OPTIONS_ROW_X + OPTIONS_ROW_W || y < OPTIONS_FIRST_ROW_Y) return -1;
  const int row = (y - OPTIONS_FIRST_ROW_Y) / OPTIONS_ROW_SPACING;
  const int within = (y - OPTIONS_FIRST_ROW_Y) % OPTIONS_ROW_SPACING;
  // The second test leaves out the gaps between rows. With a spacing of 20 and a height of 16, a
  // point 37 below the first top gives row 1 and 17 within it, which is no row.
  if (row >= options_row_count(s) || within >= OPTIONS_ROW_H) return -1;
  return row;
}

bool options_take_pointer(OptionsState& s, int x, int y, bool clicked) {
  // Ignored during a wait because the binding goes to `chosen`, which a pointer passing over
  // another row would change.
  if (s.done || s.waiting_for_key) return false;
  const int row = options_row_at(s, x, y);
  if (row < 0) return false;
  const bool moved = row != s.chosen;
  // Set before the click is handled, since activate() works on the chosen row and not on one
  // passed to it.
  s.chosen = row;
  if (!clicked) return moved;
  s.note.clear();
  // Clicks stop at the ends of the range, unlike Enter, because the two halves already give both
  // directions.
  if (!s.controls_page && is_ranged(row))
    return change_value(s, row, x < OPTIONS_VALUE_CENTRE_X ? LOWER : RAISE, false) || moved;
  return activate(s) || moved;
}

std::string options_row_label(const OptionsState& s, int row) {
  if (s.controls_page) {
    if (row == CONTROLS_BACK_ROW) return "Back";
    return is_pad_row(s, row) ? pad_action_label(pad_action_of(row))
                              : play_key_label(static_cast<PlayKey>(row));
  }
  switch (row) {
    case ROW_VOLUME: return "Sound volume";
    case ROW_FULL_SCREEN: return "Full screen";
    case ROW_WINDOW_SIZE: return "Window size";
    case ROW_SYMBOLS: return "Bubble symbols";
    case ROW_DEMO: return "Demo on title";
    case ROW_CONTROLS: return "Controls";
    case ROW_RESET: return "Reset to defaults";
    default: return "Back";
  }
}

std::string options_row_value(const OptionsState& s, int row) {
  const PlayerSettings& v = s.values;
  if (s.controls_page) {
    if (row == CONTROLS_BACK_ROW) return "";
    if (s.waiting_for_key && row == s.chosen) return "...";
    // Pad rows must be sorted out first: what is left is a key's row, whose number is directly the
    // index into the scancodes.
    if (is_pad_row(s, row))
      return button_name(v.pad.button[static_cast<std::size_t>(pad_action_of(row))]);
    return shown_key_name(v.keys.scancode[static_cast<std::size_t>(row)]);
  }
  const auto flag = [](bool on) { return std::string(on ? "On" : "Off"); };
  switch (row) {
    case ROW_VOLUME: return "< " + std::to_string(v.volume) + " >";
    case ROW_FULL_SCREEN: return flag(v.full_screen);
    case ROW_WINDOW_SIZE: return "< " + std::to_string(v.window_scale) + "x >";
    case ROW_SYMBOLS: return flag(v.symbols);
    case ROW_DEMO: return flag(v.title_demo);
    case ROW_CONTROLS: return ">";
    default: return "";
  }
}

std::string options_foot(const OptionsState& s) {
  if (!s.note.empty()) return s.note;
  return s.controls_page ? "Enter: new key   Esc: back" : "Enter: change   Esc: back";
}
