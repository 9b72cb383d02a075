// Name entry and the score table: key rules, reading keys, and drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/input/pad_codes.h"
#include "app/media/palette_indices.h"
#include "front/name_entry.h"
#include "front/score_table.h"
#include "key_script.h"
#include "store/high_scores.h"
#include "support/headless.h"

namespace {

// Feeds key codes and pad codes into name entry and the score table, and paints both screens onto
// 400 by 400 bitmaps. Keys reach the code under test in two ways: handed over one at a time, or
// queued in batches on a scripted keyboard for the functions that read keys themselves. Drawing is
// mostly checked by building a second bitmap from plain text calls and comparing every pixel,
// which pins positions and colours as well as wording. Rows, lines and marks therefore have their
// coordinates repeated here, and a layout change has to be made in both places.
constexpr int TEXT_COLOUR = 5;

// The character goes on as given: typed('q') hands over KEY_A with a lower-case 'q', so making it
// a capital is left to the code under test.
int typed(char c) {
  const int upper = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  // The scancode only matters for ENTER; any non-ENTER code stands in.
  return key_value(upper == ' ' ? KEY_SPACE : KEY_A, c);
}

std::vector<int> typing(const std::string& text) {
  std::vector<int> keys;
  for (char c : text) keys.push_back(typed(c));
  return keys;
}

// Joins key sequences in order, so a case can mix typed text with special keys. The left side is
// taken by value, so the append changes a copy.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// These constants stand above the case table because objects in one file are initialised from top
// to bottom, and the table reads them.
const int ENTER = key_value(KEY_ENTER, '\r');
// Carries the same '\r' as ENTER, so only the scancode can tell the two apart.
const int ENTER_PAD = key_value(KEY_ENTER_PAD, '\r');
const int BACKSPACE = key_value(KEY_BACKSPACE, 8);
const int ESC = key_value(KEY_ESC, 27);
const int TAB = key_value(KEY_TAB, '\t');
const int LEFT = key_value(KEY_LEFT, 0);
const int F1 = key_value(KEY_F1, 0);

// ---- key rules --------------------------------------------------------------

struct TakeKeyCase {
  std::string name;
  std::vector<int> keys;
  // The name expected once the entry has ended or the keys have run out.
  std::string result;
  int ends_at;  // index of the key that ended the entry, -1 when none did
};

// Editing keys are ignored rather than obeyed: 'a', BACKSPACE, then 'b' gives "AB", not "B". In
// the capped case the forty letters have indices 0 to 39, so ENTER ends the entry at index 40
// although only 31 letters were kept.
const TakeKeyCase TAKE_KEY_CASES[] = {
    {"LowerCaseStoredAsCapitals", typing("abc") + std::vector<int>{ENTER}, "ABC", 3},
    {"EditingKeysAddNothing",
     typing("a") + std::vector<int>{BACKSPACE, ESC, TAB, LEFT, F1} + typing("b"), "AB", -1},
    {"EveryLetter", typing("abcdefghijklmnopqrstuvwxyz"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ", -1},
    {"EveryDigitAndSign", typing("1234567890_:;!*? "), "1234567890_:;!*? ", -1},
    {"OthersRefused", typing("%-.,/\"'$&()+=<>@#") + std::vector<int>{key_value(KEY_A, 0xE4), 0},
     "", -1},
    {"KeypadEnterDoesNotEnd", typing("x") + std::vector<int>{ENTER_PAD} + typing("y"), "XY", -1},
    {"EnterAtOnceIsEmpty", {ENTER, ENTER}, "", 0},
    {"CappedAtThirtyOne", typing(std::string(40, 'q')) + std::vector<int>{ENTER},
     std::string(31, 'Q'), 40},
};

// GoogleTest finds this by the type's namespace and prints the case's name in place of its raw
// bytes.
void PrintTo(const TakeKeyCase& c, std::ostream* os) { *os << c.name; }

class NameEntryKeys : public ::testing::TestWithParam<TakeKeyCase> {};

// Feeding stops at the first key that reports the end, so with two ENTERs the second is not handed
// over and the index stays 0. Length and text are checked apart because the entry stores both and
// they must agree.
TEST_P(NameEntryKeys, BuildsTheName) {
  const TakeKeyCase& c = GetParam();
  NameEntry entry;
  int ended = -1;
  for (std::size_t i = 0; i < c.keys.size() && ended < 0; ++i)
    if (name_entry_take_key(entry, c.keys[i])) ended = static_cast<int>(i);
  EXPECT_EQ(std::string(entry.name), c.result);
  EXPECT_EQ(entry.length, static_cast<int>(c.result.size()));
  EXPECT_EQ(ended, c.ends_at);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, NameEntryKeys, ::testing::ValuesIn(TAKE_KEY_CASES),
                         [](const auto& test) { return test.param.name; });

// ---- reading keys -----------------------------------------------------------

class ScriptedKeyboard : public ::testing::Test {
 protected:
  // The script is installed by address before the test body fills in its batches, so later reads
  // see what the body put there. TearDown takes it out while the member still exists.
  void SetUp() override { install_key_script(&keys_); }
  void TearDown() override { remove_key_script(); }
  KeyScript keys_;
};

// The redraw callback gets only the entry, so the names collect in a global, which a test has to
// clear before it starts.
std::vector<std::string> g_redrawn;
void record_redraw(const NameEntry& entry) { g_redrawn.push_back(entry.name); }

// The first batch stands for keys pressed before the screen opened, and "qw" leaves no trace. Six
// keys are then taken, a, LEFT, b, ENTER_PAD, c and ENTER, and each brings one redraw, even those
// that add nothing, which is why every name appears twice.
TEST_F(ScriptedKeyboard, NameEntryDiscardsEarlierKeysAndStopsAtEnter) {
  g_redrawn.clear();
  keys_.batches = {
      typing("qw"), typing("a") + std::vector<int>{LEFT} + typing("b"),
      std::vector<int>{ENTER_PAD} + typing("c") + std::vector<int>{ENTER} + typing("z")};
  NameEntry entry;
  read_name(entry, record_redraw);
  EXPECT_STREQ(entry.name, "ABC");
  EXPECT_EQ(g_redrawn, (std::vector<std::string>{"A", "A", "AB", "AB", "ABC", "ABC"}));
  EXPECT_EQ(keys_.unread(), 1u);  // the key after ENTER is not taken here
}

// "xy" is thrown away and the wait ends in the second batch, index 1. Nothing of "kl" is left
// over, so the 'l' cannot spill into whatever reads keys next.
TEST_F(ScriptedKeyboard, ScoreTableWaitsForAFreshKeyAndTakesIt) {
  keys_.batches = {typing("xy"), typing("kl")};
  wait_for_fresh_key();
  EXPECT_EQ(keys_.batch, 1u);
  EXPECT_EQ(keys_.unread(), 0u);
}

// ---- drawing ----------------------------------------------------------------

// Pixels of the text colour in a band of rows.
int text_pixels(BITMAP* b, int top, int bottom) {
  int n = 0;
  // The bottom row is not counted: 108 to 116 covers the eight rows of one line of text.
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < b->w; ++x) n += getpixel(b, x, y) == TEXT_COLOUR;
  return n;
}

// Walks only the first bitmap's size, so the two must be equally large for true to mean identical.
bool same_pixels(BITMAP* a, BITMAP* b) {
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x)
      if (getpixel(a, x, y) != getpixel(b, x, y)) return false;
  return true;
}

TEST(ScoreTableDrawing, RowsAsPlainTextAtTheirPlaces) {
  HighScoreEntry rows[HIGH_SCORE_ROWS + 1] = {};
  // The percent signs would be taken as conversions if a name were ever used as a format string;
  // they must appear as typed.
  const char* names[] = {"%s%s%n%x", "ABCDEFGHIJKLMNOP", "", "Gamer", "Q Q"};
  // Row 2's score is "AB\0\0" in memory, right behind the unterminated name.
  const int scores[] = {65535, 1234, 0x4241, 10, -1};
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    store_high_score_name(rows[i], names[i]);
    rows[i].score = scores[i];
  }
  // One row past the table. If drawing ran too far, this name would show up and break the
  // comparison below.
  std::strcpy(rows[HIGH_SCORE_ROWS].name, "NEVER");
  BitmapPtr background = make_test_bitmap(400, 400, 3);
  // Starts in another colour than the background, so a match also proves that the background was
  // painted over the whole target.
  BitmapPtr drawn = make_test_bitmap(400, 400, 0);
  draw_score_table(drawn.get(), background.get(), font, rows);

  BitmapPtr expected = make_test_bitmap(400, 400, 3);
  const char* shown[] = {"%s%s%n%x", "ABCDEFGHIJKLMNOP", "", "Gamer", "Q Q"};
  const char* shown_scores[] = {"65535", "1234", "16961", "10", "-1"};
  // Rows are 35 apart: row 4 stands at 108 + 4 * 35 = 248.
  const int row_y[] = {108, 143, 178, 213, 248};
  for (int i = 0; i < 5; ++i) {
    textout_ex(expected.get(), font, shown[i], 80, row_y[i], TEXT_COLOUR, -1);
    textout_ex(expected.get(), font, shown_scores[i], 290, row_y[i], TEXT_COLOUR, -1);
  }
  textout_centre_ex(expected.get(), font, "Enter: watch   Esc: back", 200, 300, LINE_COLOUR, -1);
  EXPECT_TRUE(same_pixels(drawn.get(), expected.get()));
  // Two pictures without any text would also be equal, so this makes sure the first and last rows
  // really left pixels.
  EXPECT_GT(text_pixels(drawn.get(), 108, 116), 0);
  EXPECT_GT(text_pixels(drawn.get(), 248, 256), 0);
  // The line of keys at 300 is not counted here because it is drawn in LINE_COLOUR.
  EXPECT_EQ(text_pixels(drawn.get(), 256, 400), 0);
}

// The rows a short file left empty show nothing, not even a score of 0.
TEST(ScoreTableDrawing, AnEmptyRowShowsNothing) {
  HighScoreEntry rows[HIGH_SCORE_ROWS + 1] = {};
  store_high_score_name(rows[0], "ANNA");
  rows[0].score = 0;
  for (int i = 1; i < HIGH_SCORE_ROWS; ++i) rows[i].empty = true;
  BitmapPtr background = make_test_bitmap(400, 400, 3);
  BitmapPtr drawn = make_test_bitmap(400, 400, 0);
  // The last three arguments are the chosen row, -1 for none, whether that row has a replay, and
  // whether the scores were saved.
  draw_score_table(drawn.get(), background.get(), font, rows, -1, true, true);
  EXPECT_GT(text_pixels(drawn.get(), 108, 116), 0) << "a row of 0 is a row";
  EXPECT_EQ(text_pixels(drawn.get(), 116, 400), 0);
}

// A save that failed adds one centred line under the rows and changes
// nothing else; the line is on the table only then.
TEST(ScoreTableDrawing, AFailedSaveAddsItsLineUnderTheRows) {
  HighScoreEntry rows[HIGH_SCORE_ROWS + 1] = {};
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    store_high_score_name(rows[i], "ANNA");
    rows[i].score = 100 - i;
  }
  BitmapPtr background = make_test_bitmap(400, 400, 3);
  BitmapPtr saved = make_test_bitmap(400, 400, 0);
  draw_score_table(saved.get(), background.get(), font, rows, -1, true, true);
  BitmapPtr unsaved = make_test_bitmap(400, 400, 0);
  draw_score_table(unsaved.get(), background.get(), font, rows, -1, true, false);

  // The line is added by hand to the picture of the successful save, so equality proves that the
  // failed save changed nothing else.
  textout_centre_ex(saved.get(), font, "SCORES NOT SAVED", 200, 277, TEXT_COLOUR, -1);
  EXPECT_TRUE(same_pixels(saved.get(), unsaved.get()));
  EXPECT_EQ(text_pixels(unsaved.get(), 256, 277), 0);
  EXPECT_GT(text_pixels(unsaved.get(), 277, 285), 0);
  EXPECT_EQ(text_pixels(unsaved.get(), 285, 400), 0);
}

TEST(ScoreTableDrawing, TheChosenRowIsMarkedAndARowWithoutAGameSaysSo) {
  HighScoreEntry rows[HIGH_SCORE_ROWS + 1] = {};
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    store_high_score_name(rows[i], "ROW");
    rows[i].score = 50 - i;
  }
  BitmapPtr background = make_test_bitmap(400, 400, 3);
  for (const bool has_replay : {true, false}) {
    BitmapPtr drawn = make_test_bitmap(400, 400, 0);
    draw_score_table(drawn.get(), background.get(), font, rows, 3, has_replay);
    BitmapPtr expected = make_test_bitmap(400, 400, 0);
    draw_score_table(expected.get(), background.get(), font, rows);
    // Row 3 stands at 108 + 3 * 35 = 213, and the mark goes 12 pixels left of the names at 80.
    textout_ex(expected.get(), font, ">", 68, 213, TEXT_COLOUR, -1);
    if (!has_replay)
      textout_centre_ex(expected.get(), font, "no replay", 200, 276, TEXT_COLOUR, -1);
    EXPECT_TRUE(same_pixels(drawn.get(), expected.get())) << has_replay;
    EXPECT_EQ(text_pixels(drawn.get(), 256, 400) > 0, !has_replay);
  }
}

// The table says how to watch a row and how to leave, under whatever else
// stands under the rows, in every state of the table.
TEST(ScoreTableDrawing, TheKeysToWatchAndToLeaveStandAtTheFoot) {
  HighScoreEntry rows[HIGH_SCORE_ROWS + 1] = {};
  BitmapPtr background = make_test_bitmap(400, 400, 3);
  BitmapPtr keys = make_test_bitmap(400, 400, 3);
  textout_centre_ex(keys.get(), font, "Enter: watch   Esc: back", 200, 300, LINE_COLOUR, -1);
  struct Case {
    const char* what;
    int chosen;
    bool has_replay, saved;
  };
  const Case cases[] = {
      {"nothing chosen", -1, true, true},
      {"a row with a game", 2, true, true},
      {"a row without one", 2, false, true},
      {"not saved", 2, true, false},
  };
  for (const Case& c : cases) {
    BitmapPtr drawn = make_test_bitmap(400, 400, 0);
    draw_score_table(drawn.get(), background.get(), font, rows, c.chosen, c.has_replay, c.saved);
    int line_pixels = 0;
    bool same_foot = true;
    // Starts below both "no replay" and "SCORES NOT SAVED", whose text ends above 290, so one
    // expected foot fits every case.
    for (int y = 290; y < 400; ++y)
      for (int x = 0; x < 400; ++x) {
        line_pixels += getpixel(drawn.get(), x, y) == LINE_COLOUR;
        same_foot = same_foot && getpixel(drawn.get(), x, y) == getpixel(keys.get(), x, y);
      }
    EXPECT_TRUE(same_foot) << c.what;
    EXPECT_GT(line_pixels, 100) << c.what;
  }
}

TEST(ScoreTableKeys, UpAndDownChooseEnterWatchesEveryOtherKeyLeaves) {
  struct Case {
    int chosen;
    int scancode;
    TableAction action;
    int chosen_after;
  };
  // The choice stops at rows 0 and 4 instead of going round. The keypad's Enter leaves like any
  // other key, and only the main one watches.
  const Case cases[] = {
      {2, KEY_UP, TableAction::MOVED, 1},    {0, KEY_UP, TableAction::MOVED, 0},
      {2, KEY_DOWN, TableAction::MOVED, 3},  {4, KEY_DOWN, TableAction::MOVED, 4},
      {3, KEY_ENTER, TableAction::WATCH, 3}, {3, KEY_ENTER_PAD, TableAction::LEAVE, 3},
      {1, KEY_ESC, TableAction::LEAVE, 1},   {1, KEY_SPACE, TableAction::LEAVE, 1},
      {1, KEY_X, TableAction::LEAVE, 1},     {1, KEY_LEFT, TableAction::LEAVE, 1},
  };
  for (const Case& c : cases) {
    // The call changes the variable it is given, so each case works on a copy.
    int chosen = c.chosen;
    EXPECT_EQ(score_table_take_key(chosen, c.scancode), c.action) << c.chosen << " " << c.scancode;
    EXPECT_EQ(chosen, c.chosen_after) << c.chosen << " " << c.scancode;
  }
}

// The pad picks letters: Up onwards from A, Down back round to the space,
// Right or A places, B takes the last back or leaves an empty entry, Start
// keeps the name; the letter being picked is the name's only once placed.
TEST(NameEntryPad, PicksPlacesTakesBackAndKeepsTheName) {
  constexpr int START = 7;
  const int up = pad_direction_code(PAD_UP), down = pad_direction_code(PAD_DOWN),
            right = pad_direction_code(PAD_RIGHT), left = pad_direction_code(PAD_LEFT),
            a = pad_button_code(0), b = pad_button_code(1), start = pad_button_code(START);
  struct Case {
    const char* what;
    std::vector<int> presses;
    std::string name;
    bool picking;
    char shown;
    bool done;
  };
  // The first direction press only brings up A, whichever way it points, so {down, down} shows A
  // and then the space. After a placing, picking goes on from the same letter: up, a, up, a places
  // A and then B, and b takes the B back while B stays shown.
  const Case cases[] = {
      {"untouched", {}, "", false, 0, false},
      {"the first Up shows A", {up}, "", true, 'A', false},
      {"then on to C", {up, up, up}, "", true, 'C', false},
      {"Down from A goes round to the space", {down, down}, "", true, ' ', false},
      {"and back to 9", {down, down, down}, "", true, '9', false},
      {"A places it and the next place starts at it", {up, up, a}, "B", true, 'B', false},
      {"Right places too", {up, right, up, right}, "AB", true, 'B', false},
      {"a first Right only shows the letter", {right}, "", true, 'A', false},
      {"Left does nothing", {up, left}, "", true, 'A', false},
      {"B takes the last back", {up, a, up, a, b}, "A", true, 'B', false},
      {"Start keeps what is placed", {up, a, up, start}, "A", true, 'B', true},
      {"B with nothing placed leaves", {up, b}, "", true, 'A', true},
  };
  for (const Case& c : cases) {
    NameEntry entry;
    bool done = false;
    // Each press overwrites the answer, so the check sees only what the last press reported.
    for (int code : c.presses) done = name_entry_take_pad(entry, code, START);
    EXPECT_EQ(std::string(entry.name), c.name) << c.what;
    EXPECT_EQ(entry.picking, c.picking) << c.what;
    // Before the first press nothing is being picked, so there is no letter to compare.
    if (c.picking) {
      EXPECT_EQ(NAME_ENTRY_PAD_CHARACTERS[entry.picked], c.shown) << c.what;
    }
    EXPECT_EQ(done, c.done) << c.what;
  }
  NameEntry full;
  // Three presses more than the longest name, so the limit is still passed if the first one only
  // shows the letter.
  for (int i = 0; i < NAME_ENTRY_MAX_LENGTH + 3; ++i) name_entry_take_pad(full, a, START);
  EXPECT_EQ(full.length, NAME_ENTRY_MAX_LENGTH) << "no room past the longest name";
}

TEST(NameEntryDrawing, APickedLetterStandsBeforeTheBarInTheLineColour) {
  NameEntry entry;
  name_entry_take_key(entry, typed('Q'));
  name_entry_take_pad(entry, pad_direction_code(PAD_UP), 7);
  BitmapPtr background = make_test_bitmap(400, 400, 3);
  BitmapPtr drawn = make_test_bitmap(400, 400, 0);
  draw_name_entry(drawn.get(), background.get(), font, entry);
  BitmapPtr expected = make_test_bitmap(400, 400, 3);
  // Three characters of 8 pixels make 24, so centred on 200 they start at 188, 196 and 204. They
  // are drawn one by one because the picked letter has its own colour.
  textout_ex(expected.get(), font, "Q", 188, 190, TEXT_COLOUR, -1);
  textout_ex(expected.get(), font, "A", 196, 190, LINE_COLOUR, -1);
  textout_ex(expected.get(), font, "|", 204, 190, TEXT_COLOUR, -1);
  EXPECT_TRUE(same_pixels(drawn.get(), expected.get()));
}

TEST(NameEntryDrawing, NameAndBarCentredOnTheBackground) {
  // Covers the bar alone, a short name and the longest one, which with its bar is 32 * 8 = 256
  // pixels wide and still fits.
  for (const std::string& name : {std::string(), std::string("ABC"), std::string(31, 'W')}) {
    NameEntry entry;
    for (char c : name) name_entry_take_key(entry, typed(c));
    BitmapPtr background = make_test_bitmap(400, 400, 3);
    BitmapPtr drawn = make_test_bitmap(400, 400, 0);
    draw_name_entry(drawn.get(), background.get(), font, entry);
    BitmapPtr expected = make_test_bitmap(400, 400, 3);
    textout_centre_ex(expected.get(), font, (name + "|").c_str(), 200, 190, TEXT_COLOUR, -1);
    EXPECT_TRUE(same_pixels(drawn.get(), expected.get())) << '"' << name << '"';
  }
}

}  // namespace
