/*
 * Translates between the text of a settings file and a PlayerSettings, in both directions. Both
 * directions split the text into lines and pass each through read_line, which names the setting
 * and checks its value. parse_settings lays the accepted values over the defaults from top to
 * bottom, so line order decides between repeated settings and clashing bindings. format_settings
 * uses just the setting each line names: it swaps in the current value, copies lines that name
 * none, and appends settings the text lacks. Nothing here touches the disk or keeps state between
 * calls.
 */
#include "store/settings_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include "app/input/key_binding.h"
#include "app/input/key_names.h"
#include "app/input/pad_codes.h"

namespace {

// These names serve both reading and writing. If one is changed, lines in existing files that use
// the old name become unknown: they are kept as text but lose their effect, and a line with the
// new name is appended.
const char* const KEY_SCALE = "scale";
const char* const KEY_FULL_SCREEN = "fullscreen";
const char* const KEY_SOUND = "sound";
const char* const KEY_VOLUME = "volume";
const char* const KEY_SYMBOLS = "symbols";
const char* const KEY_DEMO = "demo";
// In the order of PlayKey.
const char* const PLAY_KEY_NAMES[PLAY_KEY_COUNT] = {"key_left", "key_right", "key_fire",
                                                    "key_next_row", "key_pause"};
// In the order of PadAction.
const char* const PAD_NAMES[PAD_ACTION_COUNT] = {"pad_fire", "pad_next_row", "pad_pause"};
// Each line starts with '#', so read_line passes over it quietly. The ranges are plain text while
// the checks use constants, so a changed limit has to be changed here too.
const char* const HEADER =
    "# Zirkulon's settings, rewritten by the game when one changes.\n"
    "# scale = 1 to 16, fullscreen = on or off, sound = on or off\n"
    "# volume = 0 to 10, symbols = on or off, demo = on or off\n"
    "# key_left, key_right, key_fire, key_next_row, key_pause = a key's name\n"
    "# pad_fire, pad_next_row, pad_pause = a pad's button, 0 to 31 but 1\n";
// A number longer than this is out of range whatever its digits.
constexpr std::size_t MAX_NUMBER_DIGITS = 2;

// The play keys' lines follow one another in the order of PlayKey.
enum class Key {
  // Must stay apart from every real setting: format_settings finds no entry for it and so copies
  // the line untouched.
  NONE,
  SCALE,
  FULL_SCREEN,
  SOUND,
  VOLUME,
  SYMBOLS,
  DEMO,
  PLAY_KEY_FIRST,
  // An alias for the last play key, so that PAD_FIRST counts on from there. With five play keys
  // the first is 7, the last 11, and PAD_FIRST is 12.
  PLAY_KEY_LAST = PLAY_KEY_FIRST + PLAY_KEY_COUNT - 1,
  PAD_FIRST,
  PAD_LAST = PAD_FIRST + PAD_ACTION_COUNT - 1
};

Key play_key_line(int action) {
  return static_cast<Key>(static_cast<int>(Key::PLAY_KEY_FIRST) + action);
}

// The action of a play key's line, or -1 for any other line.
int action_of_line(Key line_key) {
  // With PLAY_KEY_FIRST at 7, line key 9 gives action 2, while VOLUME at 4 gives -3 and so -1. The
  // upper test keeps pad lines out, as they come after the play keys.
  const int offset = static_cast<int>(line_key) - static_cast<int>(Key::PLAY_KEY_FIRST);
  return offset >= 0 && offset < PLAY_KEY_COUNT ? offset : -1;
}

Key pad_line(int action) { return static_cast<Key>(static_cast<int>(Key::PAD_FIRST) + action); }

int pad_action_of_line(Key line_key) {
  const int offset = static_cast<int>(line_key) - static_cast<int>(Key::PAD_FIRST);
  return offset >= 0 && offset < PAD_ACTION_COUNT ? offset : -1;
}

struct Line {
  Key key = Key::NONE;
  // Blank lines and comments are no settings and no complaint either.
  bool quiet = false;
  int number = 0;  // a scale, a volume, a key's scancode or a button
  bool flag = false;
  std::string complaint;
};

// Counting '\r' as space lets files with Windows line ends read the same, since split_lines cuts
// at '\n' alone.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trimmed(const std::string& s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && is_space(s[begin])) ++begin;
  while (end > begin && is_space(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// Words must match exactly, so "On" is refused. `flag` is left alone on failure.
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

// Takes plain digits only: "10" builds 1, then 10, while "-1", "+5" and "010" fail, the last for
// its length. The length cap also keeps n at 99 or below, so it cannot overflow, but a `highest`
// above 99 could not be reached. `number` is set on success alone.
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

bool read_scale(const std::string& value, int* scale) {
  return read_number(value, 1, MAX_WINDOW_SCALE, scale);
}

int pad_action_of_name(const std::string& name) {
  for (int i = 0; i < PAD_ACTION_COUNT; ++i)
    if (name == PAD_NAMES[i]) return i;
  return -1;
}

int play_key_of_name(const std::string& name) {
  for (int i = 0; i < PLAY_KEY_COUNT; ++i)
    if (name == PLAY_KEY_NAMES[i]) return i;
  return -1;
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
  // The first '=' divides the line, so a value may itself hold one. A '#' after the value is part
  // of it: "scale = 2 # big" is refused.
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    line.complaint = "no \"key = value\" in \"" + shown(text) + "\"";
    return line;
  }
  const std::string name = trimmed(text.substr(0, equals));
  const std::string value = trimmed(text.substr(equals + 1));
  bool good = false;
  if (name == KEY_SCALE) {
    line.key = Key::SCALE;
    good = read_scale(value, &line.number);
  } else if (name == KEY_FULL_SCREEN) {
    line.key = Key::FULL_SCREEN;
    good = read_flag(value, &line.flag);
  } else if (name == KEY_SOUND) {
    line.key = Key::SOUND;
    good = read_flag(value, &line.flag);
  } else if (name == KEY_VOLUME) {
    line.key = Key::VOLUME;
    good = read_number(value, 0, MAX_SOUND_VOLUME, &line.number);
  } else if (name == KEY_SYMBOLS) {
    line.key = Key::SYMBOLS;
    good = read_flag(value, &line.flag);
  } else if (name == KEY_DEMO) {
    line.key = Key::DEMO;
    good = read_flag(value, &line.flag);
  } else if (const int action = play_key_of_name(name); action >= 0) {
    line.key = play_key_line(action);
    line.number = key_of_name(value);
    // Zero stands for a name that matched no key, and is ruled out before asking whether this
    // action may have the key.
    good = line.number != 0 && key_can_be_bound(static_cast<PlayKey>(action), line.number);
  } else if (const int pad_action = pad_action_of_name(name); pad_action >= 0) {
    line.key = pad_line(pad_action);
    good = read_number(value, 0, PAD_BUTTON_COUNT - 1, &line.number) &&
           pad_button_can_be_bound(line.number);
  } else {
    line.complaint = "unknown key \"" + shown(name) + "\"";
    return line;
  }
  // Dropping the key makes a bad value count as no setting: parse_settings complains, and
  // format_settings leaves the line as written. `name` needs no shown() here, because it matched
  // one of the fixed names.
  if (!good) {
    line.complaint = "\"" + shown(value) + "\" is no value for " + name;
    line.key = Key::NONE;
  }
  return line;
}

// A final '\n' adds no empty line at the end, but blank lines in between are kept, so indexes
// match the line numbers an editor shows.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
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
  // Which line bound each play key and button, for a file that gives one
  // twice.
  std::array<std::size_t, PLAY_KEY_COUNT> bound_on_line{};
  // Holds line numbers from 1, so 0 means that no line of the file has bound the action yet and
  // its binding may still be displaced.
  std::array<std::size_t, PAD_ACTION_COUNT> pad_bound_on_line{};
  // `complaints` may be null, and then ignored lines go unreported.
  const auto complain = [complaints](std::size_t i, const std::string& why) {
    if (complaints) complaints->push_back("line " + std::to_string(i + 1) + " ignored: " + why);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line line = read_line(lines[i]);
    if (const int action = action_of_line(line.key); action >= 0) {
      const int holder = action_bound_to(values.keys, line.number);
      if (holder >= 0 && holder != action && bound_on_line[static_cast<std::size_t>(holder)]) {
        complain(i, std::string(key_name(line.number)) + " is " + PLAY_KEY_NAMES[holder] +
                        " already, on line " +
                        std::to_string(bound_on_line[static_cast<std::size_t>(holder)]));
        continue;
      }
      // A key a default holds changes places with this action's.
      bind_play_key(values.keys, static_cast<PlayKey>(action), line.number);
      bound_on_line[static_cast<std::size_t>(action)] = i + 1;
      continue;
    }
    if (const int action = pad_action_of_line(line.key); action >= 0) {
      const int holder = action_bound_to_button(values.pad, line.number);
      // A holder of -1 becomes a huge index here, so `held_by` may be used only after the holder
      // >= 0 test.
      const auto held_by = static_cast<std::size_t>(holder);
      if (holder >= 0 && holder != action && pad_bound_on_line[held_by]) {
        complain(i, "button " + std::to_string(line.number) + " is " + PAD_NAMES[held_by] +
                        " already, on line " + std::to_string(pad_bound_on_line[held_by]));
        continue;
      }
      bind_pad_button(values.pad, static_cast<PadAction>(action), line.number);
      pad_bound_on_line[static_cast<std::size_t>(action)] = i + 1;
      continue;
    }
    switch (line.key) {
      case Key::SCALE: values.window_scale = line.number; break;
      case Key::FULL_SCREEN: values.full_screen = line.flag; break;
      case Key::SOUND: values.sound_on = line.flag; break;
      case Key::VOLUME: values.volume = line.number; break;
      case Key::SYMBOLS: values.symbols = line.flag; break;
      case Key::DEMO: values.title_demo = line.flag; break;
      case Key::NONE:
        if (!line.quiet) complain(i, line.complaint);
        break;
      default: break;
    }
  }
  return values;
}

std::string format_settings(const std::string& old_text, const PlayerSettings& values) {
  struct KeyLine {
    std::string line;
    Key key;
    // True when nothing is to be appended for this setting, either because a line for it was met
    // or because it starts out with nothing to write, as a scale of 0 does.
    bool written;
  };
  std::vector<KeyLine> lines = {
      {std::string(KEY_SCALE) + " = " + std::to_string(values.window_scale), Key::SCALE,
       values.window_scale == 0},
      {std::string(KEY_FULL_SCREEN) + " = " + flag_text(values.full_screen), Key::FULL_SCREEN,
       false},
      {std::string(KEY_SOUND) + " = " + flag_text(values.sound_on), Key::SOUND, false},
      {std::string(KEY_VOLUME) + " = " + std::to_string(values.volume), Key::VOLUME, false},
      {std::string(KEY_SYMBOLS) + " = " + flag_text(values.symbols), Key::SYMBOLS, false},
      {std::string(KEY_DEMO) + " = " + flag_text(values.title_demo), Key::DEMO, false},
  };
  for (int i = 0; i < PLAY_KEY_COUNT; ++i) {
    const char* name = key_name(values.keys.scancode[static_cast<std::size_t>(i)]);
    lines.push_back({std::string(PLAY_KEY_NAMES[i]) + " = " + (name ? name : ""), play_key_line(i),
                     name == nullptr});
  }
  for (int i = 0; i < PAD_ACTION_COUNT; ++i)
    lines.push_back({std::string(PAD_NAMES[i]) + " = " +
                         std::to_string(values.pad.button[static_cast<std::size_t>(i)]),
                     pad_line(i), false});
  std::string out = old_text.empty() ? HEADER : "";
  for (const std::string& raw : split_lines(old_text)) {
    // Only the key matters here, not the old value. If "volume = loud" stands in the file, it
    // yields NONE and stays, and a good volume line is added at the end.
    const Key line_key = read_line(raw).key;
    const auto known = std::find_if(lines.begin(), lines.end(),
                                    [line_key](const KeyLine& k) { return k.key == line_key; });
    if (known == lines.end()) {
      out += raw;
    } else {
      // A chosen scale is never taken back to "none": the line stays.
      out += line_key == Key::SCALE && values.window_scale == 0 ? raw : known->line;
      // The entry stays in the list, so a repeated setting has each of its good lines rewritten to
      // the same value, and none is appended.
      known->written = true;
    }
    // Also ends a last line that had no line break, so an appended setting cannot run into it.
    out += '\n';
  }
  for (const KeyLine& k : lines)
    if (!k.written) out += k.line + '\n';
  return out;
}
