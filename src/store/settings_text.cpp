/*
 * Turns the settings file's text into values and values back into text, without touching the file
 * itself. Both directions judge a line with read_line, so a line that parsing ignores is the same
 * line that formatting copies unchanged. Parsing starts from the defaults and lets each good line
 * overwrite its field. Formatting walks the old text, swaps in new lines for the keys it
 * recognises and appends those it did not meet. No state is held between calls.
 */
#include "store/settings_text.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

const char* const KEY_SCALE = "scale";
const char* const KEY_FULL_SCREEN = "fullscreen";
const char* const KEY_SOUND = "sound";
const char* const KEY_VOLUME = "volume";
const char* const KEY_SYMBOLS = "symbols";
const char* const HEADER =
    "# Zirkulon's settings, rewritten by the game when one changes.\n"
    "# scale = 1 to 16, fullscreen = on or off, sound = on or off\n"
    "# volume = 0 to 10, symbols = on or off\n";
// A number longer than this is out of range whatever its digits.
constexpr std::size_t MAX_NUMBER_DIGITS = 2;

enum class Key { NONE, SCALE, FULL_SCREEN, SOUND, VOLUME, SYMBOLS };

// What one line came to. The number counts only for SCALE and VOLUME, the flag only for the on/off
// keys, and the complaint is filled only when key is NONE and quiet is false.
struct Line {
  Key key = Key::NONE;
  // Blank lines and comments are no settings and no complaint either.
  bool quiet = false;
  int number = 0;
  bool flag = false;
  std::string complaint;
};

// A file with Windows line ends reads the same, because split_lines cuts at the newline and leaves
// the '\r' for trimmed to drop.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trimmed(const std::string& s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && is_space(s[begin])) ++begin;
  while (end > begin && is_space(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

bool read_flag(const std::string& value, bool* flag) {
  if (value == "on" || value == "yes" || value == "true") {
    *flag = true;
    return true;
  }
  if (value == "off" || value == "no" || value == "false") {
    *flag = false;
    return true;
  }
  return false;
}

// The length is checked before the digits, so n stays at 99 or below and cannot overflow. "07"
// gives 7; "+5" fails on its sign and "100" on its length. The target is written only on success.
bool read_number(const std::string& value, int lowest, int highest, int* number) {
  if (value.empty() || value.size() > MAX_NUMBER_DIGITS) return false;
  int n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < lowest || n > highest) return false;
  *number = n;
  return true;
}

// The lowest is 1 because a window_scale of 0 stands for none chosen; a line saying 0 is a bad
// value.
bool read_scale(const std::string& value, int* scale) {
  return read_number(value, 1, MAX_WINDOW_SCALE, scale);
}

// Only printable text is quoted back in a complaint.
std::string shown(const std::string& s) {
  constexpr std::size_t SHOWN_CHARS = 40;
  std::string out;
  for (char c : s.substr(0, SHOWN_CHARS)) out += (c >= ' ' && c <= '~') ? c : '?';
  return out;
}

Line read_line(const std::string& raw) {
  Line line;
  const std::string text = trimmed(raw);
  if (text.empty() || text[0] == '#' || text[0] == ';') {
    line.quiet = true;
    return line;
  }
  // The first '=' splits, so "volume = 5 = 6" has the value "5 = 6" and is refused.
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    line.complaint = "no \"key = value\" in \"" + shown(text) + "\"";
    return line;
  }
  const std::string key = trimmed(text.substr(0, equals));
  const std::string value = trimmed(text.substr(equals + 1));
  bool good = false;
  if (key == KEY_SCALE) {
    line.key = Key::SCALE;
    good = read_scale(value, &line.number);
  } else if (key == KEY_FULL_SCREEN) {
    line.key = Key::FULL_SCREEN;
    good = read_flag(value, &line.flag);
  } else if (key == KEY_SOUND) {
    line.key = Key::SOUND;
    good = read_flag(value, &line.flag);
  } else if (key == KEY_VOLUME) {
    line.key = Key::VOLUME;
    good = read_number(value, 0, MAX_SOUND_VOLUME, &line.number);
  } else if (key == KEY_SYMBOLS) {
    line.key = Key::SYMBOLS;
    good = read_flag(value, &line.flag);
  } else {
    line.complaint = "unknown key \"" + shown(key) + "\"";
    return line;
  }
  // Taking the key back to NONE makes parse_settings complain and format_settings keep the
  // person's line as typed.
  if (!good) {
    line.complaint = "\"" + shown(value) + "\" is no value for " + key;
    line.key = Key::NONE;
  }
  return line;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline still counts, while a final newline adds no empty line: "a\nb"
    // and "a\nb\n" both give two. Blank lines in between are kept, so line numbers match an
    // editor's.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string flag_text(bool on) { return on ? "on" : "off"; }

}  // namespace

PlayerSettings parse_settings(const std::string& text, const PlayerSettings& defaults,
                              std::vector<std::string>* complaints) {
  PlayerSettings values = defaults;
  const std::vector<std::string> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line line = read_line(lines[i]);
    switch (line.key) {
      case Key::SCALE: values.window_scale = line.number; break;
      case Key::FULL_SCREEN: values.full_screen = line.flag; break;
      case Key::SOUND: values.sound_on = line.flag; break;
      case Key::VOLUME: values.volume = line.number; break;
      case Key::SYMBOLS: values.symbols = line.flag; break;
      case Key::NONE:
        if (!line.quiet && complaints)
          complaints->push_back("line " + std::to_string(i + 1) + " ignored: " + line.complaint);
        break;
    }
  }
  return values;
}

std::string format_settings(const std::string& old_text, const PlayerSettings& values) {
  struct KeyLine {
    std::string line;
    Key key;
    bool written;
  };
  // An entry that starts as written is not appended at the end; that is how a scale of 0 stays out
  // of the file.
  KeyLine lines[] = {
      {std::string(KEY_SCALE) + " = " + std::to_string(values.window_scale), Key::SCALE,
       values.window_scale == 0},
      {std::string(KEY_FULL_SCREEN) + " = " + flag_text(values.full_screen), Key::FULL_SCREEN,
       false},
      {std::string(KEY_SOUND) + " = " + flag_text(values.sound_on), Key::SOUND, false},
      {std::string(KEY_VOLUME) + " = " + std::to_string(values.volume), Key::VOLUME, false},
      {std::string(KEY_SYMBOLS) + " = " + flag_text(values.symbols), Key::SYMBOLS, false},
  };
  std::string out = old_text.empty() ? HEADER : "";
  for (const std::string& raw : split_lines(old_text)) {
    const Key key = read_line(raw).key;
    // No entry has Key::NONE, so ignored lines find nothing here and are copied raw. A key given
    // twice has both lines rewritten, so whichever wins on reading holds the new value.
    KeyLine* known = std::find_if(std::begin(lines), std::end(lines),
                                  [key](const KeyLine& k) { return k.key == key; });
    if (known == std::end(lines)) {
      out += raw;
    } else {
      // A chosen scale is never taken back to "none": the line stays.
      out += key == Key::SCALE && values.window_scale == 0 ? raw : known->line;
      known->written = true;
    }
    out += '\n';
  }
  for (const KeyLine& k : lines)
    if (!k.written) out += k.line + '\n';
  return out;
}
