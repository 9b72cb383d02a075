// The title's menu and its end, without a display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/base/close_request.h"
#include "app/display/display_scale.h"
#include "app/input/platform/key_presses.h"
#include "front/title.h"
#include "front/title_menu.h"
#include "menu_test_support.h"
#include "support/headless.h"

namespace {

constexpr int PLAY_NORMAL = 1, PLAY_LIT = 2, QUIT_NORMAL = 3, QUIT_LIT = 4, OPTIONS_NORMAL = 5,
              OPTIONS_LIT = 6;

class TitleMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { release_all_input(); }
  void TearDown() override { release_all_input(); }

  TitleImages images() {
    return {background_.get(),  play_.get(), play_lit_.get(), options_.get(),
            options_lit_.get(), quit_.get(), quit_lit_.get()};
  }

  // Items are as wide as the screen, as the real pictures are.
  BitmapPtr background_ = make_test_bitmap(400, 400, 9);
  BitmapPtr play_ = make_test_bitmap(400, 46, PLAY_NORMAL);
  BitmapPtr play_lit_ = make_test_bitmap(400, 46, PLAY_LIT);
  BitmapPtr options_ = make_test_bitmap(400, 46, OPTIONS_NORMAL);
  BitmapPtr options_lit_ = make_test_bitmap(400, 46, OPTIONS_LIT);
  BitmapPtr quit_ = make_test_bitmap(400, 46, QUIT_NORMAL);
  BitmapPtr quit_lit_ = make_test_bitmap(400, 46, QUIT_LIT);
  BitmapPtr target_ = make_test_bitmap(400, 400);
};

struct TitleCase {
  std::string name;
  std::vector<std::vector<int>> frames;
  int result;
};

const TitleCase TITLE_CASES[] = {
    {"EnterPlays", {{KEY_ENTER}}, TITLE_PLAY},
    {"SpacePlays", {{KEY_SPACE}}, TITLE_PLAY},
    {"DownEnterOpensOptions", {{KEY_DOWN}, {KEY_ENTER}}, TITLE_OPTIONS},
    {"DownDownEnterQuits", {{KEY_DOWN}, {}, {KEY_DOWN}, {KEY_ENTER}}, TITLE_QUIT},
    {"UpOnPlayStays", {{KEY_UP}, {KEY_ENTER}}, TITLE_PLAY},
    {"DownOnQuitStays", {{KEY_DOWN}, {}, {KEY_DOWN}, {}, {KEY_DOWN}, {KEY_ENTER}}, TITLE_QUIT},
    {"DownThenUp", {{KEY_DOWN}, {}, {KEY_UP}, {KEY_SPACE}}, TITLE_PLAY},
    {"EscapeLeaves", {{}, {}, {KEY_ESC}}, -1},
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class TitleMenuCases : public TitleMenuTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleMenuCases, ChoosesByKeyboard) {
  const TitleCase& c = GetParam();
  MenuPtr menu = build_title_menu(images());
  MenuScript script;
  // The mouse lies still: the keys alone choose.
  for (const auto& keys : c.frames) script.frames.push_back({keys, 0, 0, 0});
  EXPECT_EQ(script.run(menu.get(), target_.get()), c.result);
  EXPECT_EQ(script.frames_presented, static_cast<int>(c.frames.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleMenuCases, ::testing::ValuesIn(TITLE_CASES),
                         [](const auto& test) { return test.param.name; });

// The pictures of play cover rows 106 to 151, options 152 to 197, quit 198
// to 243, all the screen's width; their panels, which alone take the
// pointer, columns 80 to 319 of rows 108 to 149, 154 to 195 and 200 to 241. The mouse is given in
// window pixels, `scale` times the game's.
struct MouseTitleCase {
  const char* name;
  int scale;
  std::vector<FrameInput> frames;
  int result;
  // The colour at (10, 128) on play and (10, 221) on quit in the last frame
  // (drawn before that frame's click is read: a pressed item shows lit).
  int play_shows, quit_shows;
};

TEST_F(TitleMenuTest, TheMouseHighlightsAndAClickChoosesAtEveryScale) {
  // Where the pointer rests as the title opens; the cases move it from there.
  const FrameInput REST = {{}, 0, 0, 0};
  const MouseTitleCase cases[] = {
      {"a click on play",
       1,
       {REST, {{}, 200, 128, 0}, {{}, 200, 128, 1}, {{}, 200, 128, 0}},
       TITLE_PLAY,
       PLAY_LIT,
       QUIT_NORMAL},
      {"a click on quit",
       1,
       {REST, {{}, 200, 221, 0}, {{}, 200, 221, 1}, {{}, 200, 221, 0}},
       TITLE_QUIT,
       PLAY_NORMAL,
       QUIT_LIT},
      {"hovering over quit lights it and puts play out",
       1,
       {REST, {{}, 200, 221, 0}, {{KEY_ESC}, 200, 221, 0}},
       -1,
       PLAY_NORMAL,
       QUIT_LIT},
      {"the pointer gone off the items leaves quit chosen for Enter",
       1,
       {REST, {{}, 200, 221, 0}, {{}, 200, 20, 0}, {{}, 200, 380, 0}, {{KEY_ENTER}, 200, 380, 0}},
       TITLE_QUIT,
       PLAY_NORMAL,
       QUIT_LIT},
      {"back on play, then the arrow keys go on from there: Down lights options",
       1,
       {REST,
        {{}, 200, 221, 0},
        {{}, 200, 128, 0},
        {{KEY_DOWN}, 200, 128, 0},
        {{KEY_ENTER}, 200, 128, 0}},
       TITLE_OPTIONS,
       PLAY_NORMAL,
       QUIT_NORMAL},
      {"a click on play in a window twice the size",
       2,
       {REST, {{}, 400, 256, 0}, {{}, 400, 256, 1}, {{}, 400, 256, 0}},
       TITLE_PLAY,
       PLAY_LIT,
       QUIT_NORMAL},
      {"a click on quit in a window three times the size",
       3,
       {REST, {{}, 600, 663, 0}, {{}, 600, 663, 1}, {{}, 600, 663, 0}},
       TITLE_QUIT,
       PLAY_NORMAL,
       QUIT_LIT},
      {"a pointer resting on quit as the title opens is no choice",
       1,
       {{{}, 200, 221, 0}, {{KEY_ENTER}, 200, 221, 0}},
       TITLE_PLAY,
       PLAY_LIT,
       QUIT_NORMAL},
      {"a click that comes with the move that brought the pointer (a tap) chooses",
       1,
       {REST, {{}, 200, 221, 1}, {{}, 200, 221, 0}},
       TITLE_QUIT,
       PLAY_NORMAL,
       QUIT_LIT},
      {"a click on quit under a pointer resting there as the title opens chooses it",
       1,
       {{{}, 200, 221, 0}, {{}, 200, 221, 1}, {{}, 200, 221, 0}},
       TITLE_QUIT,
       PLAY_NORMAL,
       QUIT_LIT},
      {"a click in the sky beside play chooses nothing",
       1,
       {REST, {{}, 50, 128, 0}, {{}, 50, 128, 1}, {{}, 50, 128, 0}, {{KEY_ESC}, 50, 128, 0}},
       -1,
       PLAY_LIT,
       QUIT_NORMAL},
      {"a click in the sky beside quit chooses nothing",
       1,
       {REST, {{}, 350, 221, 0}, {{}, 350, 221, 1}, {{}, 350, 221, 0}, {{KEY_ESC}, 350, 221, 0}},
       -1,
       PLAY_LIT,
       QUIT_NORMAL},
      {"twice the size, the window's quit row lies above play in the game",
       2,
       {REST, {{}, 400, 200, 0}, {{KEY_ESC}, 400, 200, 0}},
       -1,
       PLAY_LIT,
       QUIT_NORMAL},
  };
  for (const MouseTitleCase& c : cases) {
    set_display_scale(c.scale);
    MenuPtr menu = build_title_menu(images());
    MenuScript script;
    script.frames = c.frames;
    EXPECT_EQ(script.run(menu.get(), target_.get()), c.result) << c.name;
    set_display_scale(1);
    EXPECT_EQ(script.frames_presented, static_cast<int>(c.frames.size())) << c.name;
    EXPECT_EQ(getpixel(target_.get(), 10, 128), c.play_shows) << c.name;
    EXPECT_EQ(getpixel(target_.get(), 10, 221), c.quit_shows) << c.name;
  }
}

TEST_F(TitleMenuTest, ItemsStandAtTheirRowsOverTheBackground) {
  MenuPtr menu = build_title_menu(images());
  MenuScript script;
  script.frames = {{{KEY_DOWN}}, {{KEY_ESC}}};
  script.run(menu.get(), target_.get());
  EXPECT_EQ(getpixel(target_.get(), 10, 105), 9);
  EXPECT_EQ(getpixel(target_.get(), 10, 106), PLAY_NORMAL);
  EXPECT_EQ(getpixel(target_.get(), 10, 151), PLAY_NORMAL);
  EXPECT_EQ(getpixel(target_.get(), 10, 152), OPTIONS_LIT);
  EXPECT_EQ(getpixel(target_.get(), 10, 197), OPTIONS_LIT);
  EXPECT_EQ(getpixel(target_.get(), 10, 198), QUIT_NORMAL);
  EXPECT_EQ(getpixel(target_.get(), 10, 243), QUIT_NORMAL);
  EXPECT_EQ(getpixel(target_.get(), 10, 244), 9);
}

// The panel's edges: the pointer resting on play as the title opens moves
// to each point, which lights quit or leaves play lit.
TEST_F(TitleMenuTest, OnlyThePanelTakesThePointer) {
  struct Case {
    int x, y;
    bool lights_quit;
  };
  const Case cases[] = {{79, 221, false},  {80, 221, true},  {319, 221, true}, {320, 221, false},
                        {200, 199, false}, {200, 200, true}, {200, 241, true}, {200, 242, false}};
  for (const Case& c : cases) {
    MenuPtr menu = build_title_menu(images());
    MenuScript script;
    script.frames = {{{}, 200, 128, 0}, {{}, c.x, c.y, 0}, {{KEY_ENTER}, c.x, c.y, 0}};
    EXPECT_EQ(script.run(menu.get(), target_.get()), c.lights_quit ? TITLE_QUIT : TITLE_PLAY)
        << c.x << ", " << c.y;
  }
}

// The library hands over mouse events in batches: a click can go down and up
// between two frames, and mouse_b never shows it.
TEST_F(TitleMenuTest, AClickBetweenTwoFramesStillChooses) {
  install_mouse_latch();
  MenuPtr menu = build_title_menu(images());
  MenuScript script;
  script.frames = {{{}, 0, 0, 0}, {{}, 200, 221, 0}, {{}, 200, 221, 0, 1}, {{}, 200, 221, 0}};
  EXPECT_EQ(script.run(menu.get(), target_.get()), TITLE_QUIT);
  EXPECT_EQ(script.frames_presented, 4);
  mouse_callback = nullptr;
}

// A tap on a touchpad: the pointer comes onto quit and clicks there between
// two frames.
TEST_F(TitleMenuTest, AClickThatCameWithItsMoveBetweenTwoFramesChooses) {
  install_mouse_latch();
  MenuPtr menu = build_title_menu(images());
  MenuScript script;
  script.frames = {{{}, 0, 0, 0}, {{}, 200, 221, 0, 1}, {{}, 200, 221, 0}};
  EXPECT_EQ(script.run(menu.get(), target_.get()), TITLE_QUIT);
  EXPECT_EQ(script.frames_presented, 3);
  mouse_callback = nullptr;
}

// ---- after the menu ---------------------------------------------------------

class TitleEnd : public ::testing::Test {
 protected:
  void SetUp() override { release_all_input(); }
  void TearDown() override {
    release_all_input();
    clear_close_request();
  }
};

// Counts relative sleeps, never a deadline on a clock: a build farm that fakes
// the wall clock must not turn a ten-second bound into years.
bool set_within(const std::atomic<bool>& flag, int ms) {
  constexpr int STEP_MS = 5;
  for (int waited = 0; waited < ms && !flag; waited += STEP_MS) ::usleep(STEP_MS * 1000);
  return flag;
}

TEST_F(TitleEnd, WaitsForSpaceToBeReleased) {
  key[KEY_SPACE] = 1;
  std::atomic<bool> done{false};
  int answer = -1;
  std::thread title([&] {
    answer = finish_title(TITLE_PLAY);
    done = true;
  });
  EXPECT_FALSE(set_within(done, 50)) << "returned with SPACE still held";
  key[KEY_SPACE] = 0;
  if (!set_within(done, 10000)) on_close_button();
  title.join();
  EXPECT_EQ(answer, TITLE_PLAY);
}

TEST_F(TitleEnd, EscapeStillHeldQuitsWhateverTheMenuSaid) {
  struct Case {
    int menu_result;
    bool escape_held;
    int answer;
  };
  const Case cases[] = {{-1, true, TITLE_QUIT},
                        {TITLE_PLAY, true, TITLE_QUIT},
                        {-1, false, -1},
                        {TITLE_PLAY, false, TITLE_PLAY}};
  for (const Case& c : cases) {
    key[KEY_ESC] = c.escape_held;
    EXPECT_EQ(finish_title(c.menu_result), c.answer) << c.menu_result << " " << c.escape_held;
  }
}

}  // namespace
