// The options screen's rules, press by press and click by click, and the
// title's lines of keys as they are bound.
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <vector>

#include "app/display/screen_layout.h"
#include "app/input/pad_codes.h"
#include "front/options_draw.h"
#include "front/options_page.h"
#include "front/title_menu.h"
#include "support/headless.h"

namespace {

// The state as the screen opens it: volume chosen, a desktop that holds a
// window three times the size and gives two.
OptionsState opened() {
  OptionsState s;
  s.values.window_scale = 2;
  s.largest_scale = 3;
  s.default_scale = 2;
  return s;
}

// U D L R up, down, left, right; E Enter; S Space; X Esc; any other word a
// key by its scancode, written as k<number>.
int scancode_of(const std::string& token) {
  if (token == "U") return KEY_UP;
  if (token == "D") return KEY_DOWN;
  if (token == "L") return KEY_LEFT;
  if (token == "R") return KEY_RIGHT;
  if (token == "E") return KEY_ENTER;
  if (token == "S") return KEY_SPACE;
  if (token == "X") return KEY_ESC;
  return std::stoi(token.substr(1));
}

OptionsState after(const std::string& script, OptionsState s = opened()) {
  std::size_t at = 0;
  while (at < script.size()) {
    std::size_t end = script.find(' ', at);
    if (end == std::string::npos) end = script.size();
    if (end > at) options_take_key(s, scancode_of(script.substr(at, end - at)));
    at = end + 1;
  }
  return s;
}

std::string k(int scancode) { return "k" + std::to_string(scancode); }

TEST(OptionsPage, KeysChooseRowsAndChangeTheirValuesWithinTheirRange) {
  struct Case {
    const char* what;
    std::string script;
    int volume, window_scale;
    bool full_screen, symbols, demo;
    int chosen;
    bool done;
  };
  const Case cases[] = {
      {"opened", "", 10, 2, false, false, true, ROW_VOLUME, false},
      {"Right stops at the loudest", "R", 10, 2, false, false, true, ROW_VOLUME, false},
      {"Left lowers", "L L L", 7, 2, false, false, true, ROW_VOLUME, false},
      {"Left stops at silence", "L L L L L L L L L L L L", 0, 2, false, false, true, ROW_VOLUME,
       false},
      {"Enter goes round from the loudest", "E", 0, 2, false, false, true, ROW_VOLUME, false},
      {"Enter after silence", "E S", 1, 2, false, false, true, ROW_VOLUME, false},
      {"full screen by Right and back by Left", "D R", 10, 2, true, false, true, ROW_FULL_SCREEN,
       false},
      {"full screen twice", "D R L", 10, 2, false, false, true, ROW_FULL_SCREEN, false},
      {"the window up to what the desktop holds", "D D R R R", 10, 3, false, false, true,
       ROW_WINDOW_SIZE, false},
      {"and down to its own size", "D D L L L", 10, 1, false, false, true, ROW_WINDOW_SIZE, false},
      {"Enter goes round the sizes", "D D E E", 10, 1, false, false, true, ROW_WINDOW_SIZE, false},
      {"symbols", "D D D E", 10, 2, false, true, true, ROW_SYMBOLS, false},
      {"the demo", "D D D D S", 10, 2, false, false, false, ROW_DEMO, false},
      {"Up at the top stays", "U U", 10, 2, false, false, true, ROW_VOLUME, false},
      {"Down at the foot stays on Back", "D D D D D D D D D D", 10, 2, false, false, true, ROW_BACK,
       false},
      {"Left and Right on Controls change nothing", "D D D D D L R", 10, 2, false, false, true,
       ROW_CONTROLS, false},
      {"Esc leaves", "L X", 9, 2, false, false, true, ROW_VOLUME, true},
      {"Enter on Back leaves", "D D D D D D D E", 10, 2, false, false, true, ROW_BACK, true},
      {"nothing after leaving", "X L D", 10, 2, false, false, true, ROW_VOLUME, true},
  };
  for (const Case& c : cases) {
    const OptionsState s = after(c.script);
    EXPECT_EQ(s.values.volume, c.volume) << c.what;
    EXPECT_EQ(s.values.window_scale, c.window_scale) << c.what;
    EXPECT_EQ(s.values.full_screen, c.full_screen) << c.what;
    EXPECT_EQ(s.values.symbols, c.symbols) << c.what;
    EXPECT_EQ(s.values.title_demo, c.demo) << c.what;
    EXPECT_EQ(s.chosen, c.chosen) << c.what;
    EXPECT_EQ(s.done, c.done) << c.what;
  }
}

TEST(OptionsPage, ResetPutsEveryChoiceBackTheWindowAtTheDesktopsSize) {
  OptionsState s = opened();
  s.values.window_scale = 3;
  s.values.full_screen = true;
  s.values.sound_on = false;
  s.values.volume = 4;
  s.values.symbols = true;
  s.values.title_demo = false;
  s.values.keys.scancode = {KEY_A, KEY_D, KEY_W, KEY_S, KEY_Q};
  s = after("D D D D D D E", s);
  PlayerSettings expected;
  expected.window_scale = 2;
  EXPECT_EQ(s.values, expected);
  EXPECT_EQ(s.chosen, ROW_RESET);
  EXPECT_FALSE(s.done);
  EXPECT_EQ(options_foot(s), "Back to the defaults");
}

// The controls page: Enter waits for a key, the key is bound, a key another
// action has swaps the two, a key of every screen is refused and Esc keeps
// the old one.
TEST(OptionsPage, TheControlsPageBindsTheNextKeySwapsAHeldOneAndRefusesTheRest) {
  const std::string controls = "D D D D D E";
  struct Case {
    const char* what;
    std::string script;
    PlayKeys keys;
    bool waiting;
    std::string foot;
  };
  PlayKeys d;
  const auto keys = [](int left, int right, int fire, int next_row, int pause) {
    PlayKeys p;
    p.scancode = {left, right, fire, next_row, pause};
    return p;
  };
  const Case cases[] = {
      {"opened", controls, d, false, "Enter: new key   Esc: back"},
      {"waiting for Left's key", controls + " E", d, true, "Press a key for Left (Esc: keep)"},
      {"A walks left", controls + " E " + k(KEY_A), keys(KEY_A, KEY_RIGHT, KEY_SPACE, KEY_0, KEY_P),
       false, "Enter: new key   Esc: back"},
      {"Up and Down are keys too while it waits", controls + " D E U",
       keys(KEY_LEFT, KEY_UP, KEY_SPACE, KEY_0, KEY_P), false, "Enter: new key   Esc: back"},
      {"Fire takes Left's key, Left gets Space", controls + " D D E L",
       keys(KEY_SPACE, KEY_RIGHT, KEY_LEFT, KEY_0, KEY_P), false, "Left is on Space now"},
      {"F11 is every screen's", controls + " E " + k(KEY_F11), d, false, "F11 cannot be taken"},
      {"M is every screen's", controls + " D D D E " + k(KEY_M), d, false, "M cannot be taken"},
      {"Esc keeps the old key", controls + " D D D D E X", d, false, "Enter: new key   Esc: back"},
      {"Pause takes the Pause key", controls + " D D D D E " + k(KEY_PAUSE),
       keys(KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_0, KEY_PAUSE), false, "Enter: new key   Esc: back"},
      {"a note goes at the next key", controls + " E " + k(KEY_F11) + " D", d, false,
       "Enter: new key   Esc: back"},
  };
  for (const Case& c : cases) {
    const OptionsState s = after(c.script);
    EXPECT_TRUE(s.controls_page) << c.what;
    EXPECT_EQ(s.values.keys, c.keys) << c.what;
    EXPECT_EQ(s.waiting_for_key, c.waiting) << c.what;
    EXPECT_EQ(options_foot(s), c.foot) << c.what;
    EXPECT_FALSE(s.done) << c.what;
  }
  // Waiting, a row shows that it waits; Esc on the page, or Enter on its
  // Back row, goes back to the options with Controls chosen.
  EXPECT_EQ(options_row_value(after(controls + " D E"), PLAY_KEY_RIGHT), "...");
  EXPECT_EQ(options_row_value(after(controls + " D E"), PLAY_KEY_LEFT), "Left");
  for (const std::string& back : {controls + " X", controls + " D D D D D D D D E"}) {
    const OptionsState s = after(back);
    EXPECT_FALSE(s.controls_page) << back;
    EXPECT_EQ(s.chosen, ROW_CONTROLS) << back;
    EXPECT_FALSE(s.done) << back;
  }
}

// The pad works every row as the keys do (its ways, A for Enter, B for
// Esc), and its buttons are bound on their own rows by a press of the
// button, as keys are on theirs.
TEST(OptionsPage, ThePadWorksThePagesAndBindsItsButtonsOnTheirRows) {
  const int up = pad_direction_code(PAD_UP), down = pad_direction_code(PAD_DOWN),
            left = pad_direction_code(PAD_LEFT), a = pad_button_code(0), b = pad_button_code(1);
  const auto run = [](std::vector<int> codes, OptionsState s = opened()) {
    for (int code : codes) options_take_pad(s, code);
    return s;
  };
  const auto button = [](int n) { return pad_button_code(n); };
  const auto pad_of = [](int fire, int next_row, int pause) {
    PadButtons p;
    p.button = {fire, next_row, pause};
    return p;
  };
  // Down to Controls and in; the pad's rows follow the five keys.
  const std::vector<int> controls = {down, down, down, down, down, a};
  const auto with = [&](std::vector<int> more) {
    std::vector<int> all = controls;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  EXPECT_EQ(run({left, left, down, a}).values.volume, 8);
  EXPECT_TRUE(run({left, left, down, a}).values.full_screen);
  EXPECT_TRUE(run({b}).done) << "B leaves the options";
  EXPECT_TRUE(run(controls).controls_page);
  EXPECT_FALSE(run(with({b})).controls_page) << "B leaves the controls page";
  EXPECT_EQ(options_row_label(run(controls), CONTROLS_FIRST_PAD_ROW), "Pad fire");
  EXPECT_EQ(options_row_value(run(controls), CONTROLS_FIRST_PAD_ROW + PAD_PAUSE), "Button 7");

  struct Case {
    const char* what;
    std::vector<int> codes;
    PadButtons pad;
    std::string foot;
  };
  const Case cases[] = {
      {"button 4 fires", with({down, down, down, down, down, a, button(4)}), pad_of(4, 3, 7),
       "Enter: new key   Esc: back"},
      {"pause takes fire's button", with({down, down, down, down, down, down, down, a, button(0)}),
       pad_of(7, 3, 0), "Pad fire is on Button 7 now"},
      {"B keeps the old button", with({down, down, down, down, down, a, b}), pad_of(0, 3, 7),
       "Enter: new key   Esc: back"},
      {"a way is no button", with({down, down, down, down, down, a, up}), pad_of(0, 3, 7),
       "Press a button for Pad fire"},
  };
  for (const Case& c : cases) {
    const OptionsState s = run(c.codes);
    EXPECT_EQ(s.values.pad, c.pad) << c.what;
    EXPECT_EQ(options_foot(s), c.foot) << c.what;
    EXPECT_EQ(s.values.keys, PlayKeys{}) << c.what;
  }
  // A pad's row waits for a button: a key, Esc apart, binds nothing there,
  // and a pad's button binds nothing on a key's row.
  OptionsState waiting = run(with({down, down, down, down, down, a}));
  EXPECT_FALSE(options_take_key(waiting, KEY_A));
  EXPECT_TRUE(waiting.waiting_for_key);
  EXPECT_TRUE(options_take_key(waiting, KEY_ESC));
  EXPECT_FALSE(waiting.waiting_for_key);
  EXPECT_EQ(waiting.values.keys, PlayKeys{});
  OptionsState key_row = run(with({a}));
  ASSERT_TRUE(key_row.waiting_for_key);
  EXPECT_FALSE(options_take_pad(key_row, button(4)));
  EXPECT_TRUE(key_row.waiting_for_key);
  EXPECT_TRUE(options_take_pad(key_row, b));
  EXPECT_FALSE(key_row.waiting_for_key);
}

TEST(OptionsPage, AKeyOfEveryScreenWhileItWaitsIsRefusedAndTheWaitGoesOn) {
  OptionsState s = after("D D D D D E E");
  options_refuse_screen_key(s);
  EXPECT_TRUE(s.waiting_for_key);
  EXPECT_EQ(options_foot(s), "That key is every screen's: another");
  options_take_key(s, KEY_Z);
  EXPECT_EQ(s.values.keys.scancode[PLAY_KEY_LEFT], KEY_Z);
  // Not waiting, such a key leaves the page as it was.
  OptionsState quiet = opened();
  options_refuse_screen_key(quiet);
  EXPECT_EQ(options_foot(quiet), "Enter: change   Esc: back");
}

int row_y(int row) { return OPTIONS_FIRST_ROW_Y + row * OPTIONS_ROW_SPACING + OPTIONS_ROW_H / 2; }

TEST(OptionsPage, ThePointerChoosesTheRowUnderItAndAClickActsOnIt) {
  const OptionsState s = opened();
  struct Spot {
    int x, y, row;
  };
  const int last_row_bottom = OPTIONS_FIRST_ROW_Y + ROW_BACK * OPTIONS_ROW_SPACING + OPTIONS_ROW_H;
  const Spot spots[] = {{200, OPTIONS_FIRST_ROW_Y, ROW_VOLUME},
                        {200, OPTIONS_FIRST_ROW_Y - 1, -1},
                        {OPTIONS_ROW_X, row_y(ROW_DEMO), ROW_DEMO},
                        {OPTIONS_ROW_X - 1, row_y(ROW_DEMO), -1},
                        {OPTIONS_ROW_X + OPTIONS_ROW_W - 1, row_y(ROW_BACK), ROW_BACK},
                        {OPTIONS_ROW_X + OPTIONS_ROW_W, row_y(ROW_BACK), -1},
                        {200, OPTIONS_FIRST_ROW_Y + OPTIONS_ROW_H, -1},
                        {200, last_row_bottom - 1, ROW_BACK},
                        {200, last_row_bottom, -1}};
  for (const Spot& p : spots) EXPECT_EQ(options_row_at(s, p.x, p.y), p.row) << p.x << ", " << p.y;

  struct Click {
    const char* what;
    int x, row;
    bool clicked;
    int volume, window_scale;
    bool full_screen, controls_page, done;
    int chosen;
  };
  const int lower = OPTIONS_VALUE_CENTRE_X - 20, raise = OPTIONS_VALUE_CENTRE_X + 20;
  const Click clicks[] = {
      {"hovering chooses", 100, ROW_SYMBOLS, false, 5, 2, false, false, false, ROW_SYMBOLS},
      {"the volume's left half lowers it", lower, ROW_VOLUME, true, 4, 2, false, false, false,
       ROW_VOLUME},
      {"its right half raises it", raise, ROW_VOLUME, true, 6, 2, false, false, false, ROW_VOLUME},
      {"the window's left half makes it smaller", lower, ROW_WINDOW_SIZE, true, 5, 1, false, false,
       false, ROW_WINDOW_SIZE},
      {"a click on full screen turns it over", 100, ROW_FULL_SCREEN, true, 5, 2, true, false, false,
       ROW_FULL_SCREEN},
      {"a click on Controls opens its page", 100, ROW_CONTROLS, true, 5, 2, false, true, false, 0},
      {"a click on Back leaves", 100, ROW_BACK, true, 5, 2, false, false, true, ROW_BACK},
  };
  for (const Click& c : clicks) {
    OptionsState t = opened();
    t.values.volume = 5;
    EXPECT_TRUE(options_take_pointer(t, c.x, row_y(c.row), c.clicked)) << c.what;
    EXPECT_EQ(t.values.volume, c.volume) << c.what;
    EXPECT_EQ(t.values.window_scale, c.window_scale) << c.what;
    EXPECT_EQ(t.values.full_screen, c.full_screen) << c.what;
    EXPECT_EQ(t.controls_page, c.controls_page) << c.what;
    EXPECT_EQ(t.done, c.done) << c.what;
    EXPECT_EQ(t.chosen, c.chosen) << c.what;
  }
  // While the controls page waits for a key, the pointer changes nothing.
  OptionsState waiting = after("D D D D D E E");
  EXPECT_FALSE(options_take_pointer(waiting, 100, row_y(3), true));
  EXPECT_EQ(waiting.chosen, 0);
  EXPECT_TRUE(waiting.waiting_for_key);
}

// The library's own font stands in for ours, 8 pixels a letter: the lit panel stands under the
// chosen row alone, each row's label and value in its place, the foot's
// line in its own.
TEST(OptionsDrawing, TheChosenRowIsLitAndEveryRowAndTheFootAreWritten) {
  BitmapPtr target = make_test_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  BitmapPtr background = make_test_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT, 9);
  constexpr int LIT = 7;
  BitmapPtr lit = make_test_bitmap(OPTIONS_ROW_W, OPTIONS_ROW_H, LIT);
  OptionsState s = after("D D");
  draw_options(target.get(), background.get(), lit.get(), font, s);
  const auto ink_in = [&](int left, int top, int right, int bottom, int colour) {
    int ink = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) ink += getpixel(target.get(), x, y) == colour;
    return ink;
  };
  for (int row = 0; row < OPTIONS_ROWS; ++row) {
    const int top = OPTIONS_FIRST_ROW_Y + row * OPTIONS_ROW_SPACING;
    const bool chosen = row == ROW_WINDOW_SIZE;
    EXPECT_EQ(getpixel(target.get(), OPTIONS_ROW_X + 2, top + 2), chosen ? LIT : 9) << row;
    const int colour = chosen ? TEXT_COLOUR : LINE_COLOUR;
    const int label_left = OPTIONS_ROW_X + OPTIONS_TEXT_INSET;
    EXPECT_GT(ink_in(label_left, top, label_left + 60, top + OPTIONS_ROW_H - 1, colour), 10) << row;
  }
  // "< 2x >" centred on the value's column of the chosen row.
  const int top = OPTIONS_FIRST_ROW_Y + ROW_WINDOW_SIZE * OPTIONS_ROW_SPACING;
  EXPECT_GT(ink_in(OPTIONS_VALUE_CENTRE_X - 24, top, OPTIONS_VALUE_CENTRE_X + 23,
                   top + OPTIONS_ROW_H - 1, TEXT_COLOUR),
            20);
  EXPECT_GT(ink_in(0, OPTIONS_KEYS_Y, SCREEN_WIDTH - 1, OPTIONS_KEYS_Y + 8, LINE_COLOUR), 40);
}

// The title's lines of keys are the keys as bound: the two lines the title
// always had while they fit, more lines of fewer keys when names are long.
TEST(TitleKeys, TheLinesNameTheKeysAsBoundAndFitTheWidth) {
  // The library's own font stands in for ours, 8 pixels a letter.
  const auto text_of = [](const std::vector<std::vector<TitleKey>>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
      std::string text;
      for (const TitleKey& k : line) text += (text.empty() ? "" : " | ") + k.key + " " + k.action;
      out.push_back(text);
    }
    return out;
  };
  PlayKeys rebound;
  rebound.scancode = {KEY_A, KEY_D, KEY_LCONTROL, KEY_ENTER, KEY_PAUSE};
  PlayKeys long_names;
  long_names.scancode = {KEY_BACKSPACE, KEY_BACKSLASH, KEY_PGDN, KEY_ASTERISK, KEY_P};
  EXPECT_EQ(text_of(title_key_lines(PlayKeys{}, font, 376, 26)),
            (std::vector<std::string>{"Left/Right walk | Space grab/throw",
                                      "0 next row | P pause | Esc leave"}));
  EXPECT_EQ(text_of(title_key_lines(rebound, font, 376, 26)),
            (std::vector<std::string>{"A/D walk | LCtrl grab/throw",
                                      "Enter next row | Pause pause | Esc leave"}));
  const auto narrow = title_key_lines(long_names, font, 200, 12);
  ASSERT_GT(narrow.size(), 2u);
  std::size_t keys = 0;
  for (const auto& line : narrow) {
    keys += line.size();
    int w = -12;
    for (const TitleKey& k : line)
      w += text_length(font, k.key.c_str()) + 8 + text_length(font, k.action.c_str()) + 12;
    EXPECT_LE(w, 200);
  }
  EXPECT_EQ(keys, 5u) << "every key is on some line";
  EXPECT_EQ(narrow[0][0].key, "Backspace/Backslash");
}

}  // namespace
