/*
 * Translates between scancodes and key names through one table, built at the first call and
 * indexed by scancode. Names come out of it directly, while key_of_name searches it from the
 * lowest scancode up. An empty entry means the key has no name.
 */
#include "app/input/key_names.h"

#include <allegro.h>

#include <array>
#include <cctype>
#include <string>

namespace {

struct KeyName {
  int scancode;
  const char* name;
};

// Letters, digits and the function keys are filled in by rule below.
constexpr KeyName NAMED_KEYS[] = {
    {KEY_ESC, "Esc"},
    {KEY_TILDE, "Tilde"},
    {KEY_MINUS, "Minus"},
    {KEY_EQUALS, "Equals"},
    {KEY_BACKSPACE, "Backspace"},
    {KEY_TAB, "Tab"},
    {KEY_OPENBRACE, "LBrace"},
    {KEY_CLOSEBRACE, "RBrace"},
    {KEY_ENTER, "Enter"},
    {KEY_COLON, "Colon"},
    {KEY_QUOTE, "Quote"},
    {KEY_BACKSLASH, "Backslash"},
    {KEY_COMMA, "Comma"},
    {KEY_STOP, "Stop"},
    {KEY_SLASH, "Slash"},
    {KEY_SPACE, "Space"},
    {KEY_INSERT, "Insert"},
    {KEY_DEL, "Delete"},
    {KEY_HOME, "Home"},
    {KEY_END, "End"},
    {KEY_PGUP, "PgUp"},
    {KEY_PGDN, "PgDn"},
    {KEY_LEFT, "Left"},
    {KEY_RIGHT, "Right"},
    {KEY_UP, "Up"},
    {KEY_DOWN, "Down"},
    {KEY_SLASH_PAD, "PadSlash"},
    {KEY_ASTERISK, "PadStar"},
    {KEY_MINUS_PAD, "PadMinus"},
    {KEY_PLUS_PAD, "PadPlus"},
    {KEY_DEL_PAD, "PadDelete"},
    {KEY_ENTER_PAD, "PadEnter"},
    {KEY_PAUSE, "Pause"},
    {KEY_LSHIFT, "LShift"},
    {KEY_RSHIFT, "RShift"},
    {KEY_LCONTROL, "LCtrl"},
    {KEY_RCONTROL, "RCtrl"},
    {KEY_ALT, "Alt"},
    {KEY_ALTGR, "AltGr"},
};

constexpr int LETTERS = 26, DIGITS = 10, FUNCTION_KEYS = 12;

// Letters, digits and the function keys by rule, the rest from the list.
const std::array<std::string, KEY_MAX>& names() {
  // Built once and kept to the program's end, so the pointers key_name gives out stay valid.
  static const std::array<std::string, KEY_MAX> table = [] {
    std::array<std::string, KEY_MAX> t;
    // Counts on the library numbering the letters in one unbroken run, as it does the digits, the
    // pad's digits and F1 to F12: KEY_A + 2 gets "C", KEY_0_PAD + 5 gets "Pad5".
    for (int i = 0; i < LETTERS; ++i) t[KEY_A + i] = std::string(1, static_cast<char>('A' + i));
    for (int i = 0; i < DIGITS; ++i) {
      t[KEY_0 + i] = std::string(1, static_cast<char>('0' + i));
      t[KEY_0_PAD + i] = "Pad" + std::to_string(i);
    }
    for (int i = 0; i < FUNCTION_KEYS; ++i) t[KEY_F1 + i] = "F" + std::to_string(i + 1);
    for (const KeyName& k : NAMED_KEYS) t[k.scancode] = k.name;
    return t;
  }();
  return table;
}

// Both names must end together: "pad5" matches "Pad5", but "Pad" does not. The casts to unsigned
// char are needed because tolower is undefined for negative values other than EOF.
bool same_name(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && !b[i];
}

}  // namespace

const char* key_name(int scancode) {
  // Scancode 0 is no key, which lets key_of_name use 0 for "not found".
  if (scancode <= 0 || scancode >= KEY_MAX) return nullptr;
  const std::string& name = names()[static_cast<std::size_t>(scancode)];
  return name.empty() ? nullptr : name.c_str();
}

std::string shown_key_name(int scancode) {
  const char* name = key_name(scancode);
  return name ? name : "?";
}

int key_of_name(const std::string& name) {
  if (name.empty()) return 0;
  // Were two keys to share a name, the lower scancode would win.
  for (int scancode = 1; scancode < KEY_MAX; ++scancode) {
    const char* known = key_name(scancode);
    if (known && same_name(name, known)) return scancode;
  }
  return 0;
}
