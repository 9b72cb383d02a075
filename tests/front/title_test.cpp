// The title's menu and its end, without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "app/close_request.h"
#include "front/title.h"
#include "front/title_menu.h"
#include "menu_test_support.h"
#include "support/headless.h"

namespace {

constexpr int PLAY_NORMAL = 1, PLAY_LIT = 2, QUIT_NORMAL = 3, QUIT_LIT = 4;

class TitleMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { release_all_input(); }
  void TearDown() override { release_all_input(); }

  TitleImages images() {
    return {background_.get(), play_.get(), play_lit_.get(), quit_.get(), quit_lit_.get()};
  }

  // Items are as wide as the screen, as the real pictures are.
  BitmapPtr background_ = make_test_bitmap(400, 400, 9);
  BitmapPtr play_ = make_test_bitmap(400, 50, PLAY_NORMAL);
  BitmapPtr play_lit_ = make_test_bitmap(400, 50, PLAY_LIT);
  BitmapPtr quit_ = make_test_bitmap(400, 50, QUIT_NORMAL);
  BitmapPtr quit_lit_ = make_test_bitmap(400, 50, QUIT_LIT);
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
    {"DownEnterQuits", {{KEY_DOWN}, {KEY_ENTER}}, TITLE_QUIT},
    {"UpOnPlayStays", {{KEY_UP}, {KEY_ENTER}}, TITLE_PLAY},
    {"DownOnQuitStays", {{KEY_DOWN}, {}, {KEY_DOWN}, {KEY_ENTER}}, TITLE_QUIT},
    {"DownThenUp", {{KEY_DOWN}, {}, {KEY_UP}, {KEY_SPACE}}, TITLE_PLAY},
    {"MouseIgnored", {{}, {}, {KEY_ESC}}, -1},
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class TitleMenuCases : public TitleMenuTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleMenuCases, ChoosesByKeyboard) {
  const TitleCase& c = GetParam();
  MenuPtr menu = build_title_menu(images());
  MenuScript script;
  // The mouse sits on quit and clicks: a keyboard-only menu must not care.
  for (const auto& keys : c.frames) script.frames.push_back({keys, 200, 200, 1});
  EXPECT_EQ(script.run(menu.get(), target_.get()), c.result);
  EXPECT_EQ(script.frames_presented, static_cast<int>(c.frames.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleMenuCases, ::testing::ValuesIn(TITLE_CASES),
                         [](const auto& test) { return test.param.name; });

TEST_F(TitleMenuTest, ItemsStandAtTheirRowsOverTheBackground) {
  MenuPtr menu = build_title_menu(images());
  MenuScript script;
  script.frames = {{{KEY_DOWN}}, {{KEY_ESC}}};
  script.run(menu.get(), target_.get());
  EXPECT_EQ(getpixel(target_.get(), 10, 125), 9);
  EXPECT_EQ(getpixel(target_.get(), 10, 126), PLAY_NORMAL);
  EXPECT_EQ(getpixel(target_.get(), 10, 175), PLAY_NORMAL);
  EXPECT_EQ(getpixel(target_.get(), 10, 176), 9);
  EXPECT_EQ(getpixel(target_.get(), 10, 185), QUIT_LIT);
  EXPECT_EQ(getpixel(target_.get(), 10, 234), QUIT_LIT);
  EXPECT_EQ(getpixel(target_.get(), 10, 235), 9);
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

TEST_F(TitleEnd, WaitsForSpaceToBeReleased) {
  key[KEY_SPACE] = 1;
  std::future<int> answer = std::async(std::launch::async, [] { return finish_title(TITLE_PLAY); });
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
      << "returned with SPACE still held";
  key[KEY_SPACE] = 0;
  if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) on_close_button();
  EXPECT_EQ(answer.get(), TITLE_PLAY);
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
