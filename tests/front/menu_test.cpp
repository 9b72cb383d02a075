// The menu run headless, frame by frame, with scripted keys, pad and mouse,
// judged by its answer, the items' states and what each frame drew.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/base/resource.h"
#include "app/display/display_scale.h"
#include "app/input/pad_codes.h"
#include "app/loop/platform/tick_wait.h"
#include "app/loop/ticks.h"
#include "app/media/palette_indices.h"
#include "front/menu.h"
#include "front/menu_rest.h"
#include "menu_test_support.h"
#include "support/headless.h"
#include "support/headless_timer.h"

namespace {

constexpr int NORMAL_COLOUR = 1;
constexpr int HIGHLIGHT_COLOUR = 2;
constexpr int BACKGROUND_COLOUR = 3;
// An even size has no middle pixel: an item centred on 200 covers 190 to 209.
constexpr int ITEM_SIZE = 20;

struct Point {
  int x, y;
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    release_all_input();
    menu_->background = background_.get();
  }
  void TearDown() override { release_all_input(); }

  // A 20 x 20 item centred on `at`, all of it its panel; normal and
  // highlighted images distinct.
  void add_item(Point at, int id) {
    MenuItem item;
    item.normal = normal_.get();
    item.highlighted = highlighted_.get();
    item.x = at.x - ITEM_SIZE / 2;
    item.y = at.y - ITEM_SIZE / 2;
    item.hit_w = ITEM_SIZE;
    item.hit_h = ITEM_SIZE;
    item.id = id;
    menu_->items.push_back(item);
  }

  BitmapPtr normal_ = make_test_bitmap(ITEM_SIZE, ITEM_SIZE, NORMAL_COLOUR);
  BitmapPtr highlighted_ = make_test_bitmap(ITEM_SIZE, ITEM_SIZE, HIGHLIGHT_COLOUR);
  BitmapPtr background_ = make_test_bitmap(400, 400, BACKGROUND_COLOUR);
  BitmapPtr target_ = make_test_bitmap(400, 400);
  MenuPtr menu_ = std::make_unique<Menu>();
  MenuScript script_;
};

// The ids of the items lit at the end of each frame, each run of frames
// that kept one lit written once.
std::vector<int> lit_in_turn(const std::vector<std::string>& states) {
  std::vector<int> ids;
  for (const std::string& frame : states) {
    const std::size_t lit = frame.find('h');
    if (lit == std::string::npos) continue;
    const int id = static_cast<int>(lit) + 1;
    if (ids.empty() || ids.back() != id) ids.push_back(id);
  }
  return ids;
}

FrameInput held(std::vector<int> keys) {
  FrameInput f;
  f.keys = std::move(keys);
  return f;
}

FrameInput pad(std::vector<int> codes) {
  FrameInput f;
  f.pads = std::move(codes);
  return f;
}

// ---- keys and pad -----------------------------------------------------------

struct KeysCase {
  std::string name;
  std::vector<Point> layout;  // item k has id k + 1, centred there
  std::vector<FrameInput> frames;
  int result;
  std::vector<int> lit;  // lit_in_turn; the first item starts lit
};

const std::vector<Point> COLUMN = {{200, 100}, {200, 200}, {200, 300}};
// Centre, two to the left, one right, one up, one down.
const std::vector<Point> CROSS = {{200, 200}, {120, 200}, {40, 200},
                                  {280, 200}, {200, 120}, {200, 280}};
constexpr int WAY_DOWN = pad_direction_code(PAD_DOWN);
constexpr int WAY_LEFT = pad_direction_code(PAD_LEFT);
constexpr int BUTTON_A = pad_button_code(PAD_ACCEPT_BUTTON);
constexpr int BUTTON_B = pad_button_code(PAD_BACK_BUTTON);

const KeysCase KEYS_CASES[] = {
    {"HeldDownMovesOnce",
     COLUMN,
     {held({KEY_DOWN}), held({KEY_DOWN}), held({KEY_DOWN}), held({KEY_ENTER})},
     2,
     {2}},
    {"DownAgainAfterRelease",
     COLUMN,
     {held({KEY_DOWN}), held({KEY_DOWN}), held({}), held({KEY_DOWN}), held({KEY_SPACE})},
     3,
     {2, 3}},
    {"UpOnFirstChangesNothing", COLUMN, {held({KEY_UP}), held({KEY_ENTER})}, 1, {1}},
    {"StackedHaveNoSideways",
     COLUMN,
     {held({KEY_LEFT}), held({}), held({KEY_RIGHT}), held({KEY_ENTER})},
     1,
     {1}},
    {"LeftOverRight", CROSS, {held({KEY_LEFT, KEY_RIGHT}), held({KEY_ENTER})}, 2, {2}},
    {"DownOverUp", CROSS, {held({KEY_DOWN, KEY_UP}), held({KEY_ENTER})}, 6, {6}},
    {"HorizontalOverVertical", CROSS, {held({KEY_DOWN, KEY_LEFT}), held({KEY_ENTER})}, 2, {2}},
    {"NewVerticalUnderHeldLeftMovesLeft",
     CROSS,
     {held({KEY_LEFT}), held({KEY_LEFT, KEY_DOWN}), held({KEY_ENTER})},
     3,
     {2, 3}},
    {"OnlyTheAxisCounts",
     {{100, 100}, {300, 380}, {340, 100}},
     {held({KEY_RIGHT}), held({KEY_ENTER})},
     2,
     {2}},
    {"TieGoesToFirstListedBelow",
     {{100, 200}, {200, 350}, {200, 50}},
     {held({KEY_RIGHT}), held({KEY_ENTER})},
     2,
     {2}},
    {"TieGoesToFirstListedAbove",
     {{100, 200}, {200, 50}, {200, 350}},
     {held({KEY_RIGHT}), held({KEY_ENTER})},
     2,
     {2}},
    {"EscapeWhateverIsSelected", COLUMN, {held({KEY_DOWN}), held({KEY_ESC})}, -1, {2}},
    {"EnterAtOnce", COLUMN, {held({KEY_ENTER})}, 1, {1}},
    {"EmptyMenuEndsOnlyWithEscape",
     {},
     {held({KEY_ENTER}), held({KEY_DOWN}), held({KEY_SPACE}), pad({BUTTON_A}), held({KEY_ESC})},
     -1,
     {}},
    // Each of the pad's presses is one step, taken in order; A chooses.
    {"PadStepsOncePerPress",
     COLUMN,
     {held({}), pad({WAY_DOWN, WAY_DOWN}), pad({BUTTON_A})},
     3,
     {1, 3}},
    {"PadSideways", CROSS, {held({}), pad({WAY_LEFT}), pad({WAY_LEFT, BUTTON_A})}, 3, {1, 2, 3}},
    {"PadPressesAfterAChoiceAreNotTaken", COLUMN, {held({}), pad({BUTTON_A, WAY_DOWN})}, 1, {1}},
    {"PadBackButtonDoesNothing", COLUMN, {held({}), pad({BUTTON_B}), held({KEY_ENTER})}, 1, {1}},
    {"PadPressesFromBeforeTheMenuAreNotItsOwn",
     COLUMN,
     {pad({WAY_DOWN, BUTTON_A}), held({}), held({KEY_ENTER})},
     1,
     {1}},
};

void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class MenuKeysTest : public MenuTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(MenuKeysTest, MoveTheLightAndChoose) {
  const KeysCase& c = GetParam();
  for (std::size_t i = 0; i < c.layout.size(); ++i) add_item(c.layout[i], static_cast<int>(i) + 1);
  script_.frames = c.frames;

  EXPECT_EQ(script_.run(menu_.get(), target_.get()), c.result);
  EXPECT_EQ(script_.frames_presented, static_cast<int>(c.frames.size()));
  EXPECT_EQ(lit_in_turn(script_.states), c.lit);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuKeysTest, ::testing::ValuesIn(KEYS_CASES),
                         [](const auto& test) { return test.param.name; });

// ---- mouse ------------------------------------------------------------------

struct MouseCase {
  std::string name;
  int scale;
  std::vector<FrameInput> frames;
  int result;
  std::vector<std::string> states;  // per frame, items 1 and 2
};

// Item 1 covers (100..119, 100..119), item 2 (100..119, 200..219); the
// pointer rests at (0, 0) as the menu opens.
const FrameInput REST = {};
const MouseCase MOUSE_CASES[] = {
    {"HoverLightsAndTheLightStaysOffTheItems",
     1,
     {REST, {{}, 110, 205, 0}, {{}, 300, 300, 0}, {{KEY_ESC}, 300, 300, 0}},
     -1,
     {"hn", "nh", "nh", "nh"}},
    {"ClickChooses",
     1,
     {REST, {{}, 110, 205, 0}, {{}, 110, 205, 1}, {{}, 110, 205, 0}},
     2,
     {"hn", "nh", "np", "nn"}},
    // Cancelled, the item shows normal but stays the one the keys choose.
    {"DragWithinCancels",
     1,
     {REST,
      {{}, 110, 205, 0},
      {{}, 110, 205, 1},
      {{}, 115, 206, 1},
      {{}, 115, 206, 0},
      {{KEY_ENTER}, 115, 206, 0}},
     2,
     {"hn", "nh", "np", "np", "nn", "nn"}},
    {"DragOffCancels",
     1,
     {REST,
      {{}, 110, 205, 0},
      {{}, 110, 205, 1},
      {{}, 110, 105, 1},
      {{}, 110, 105, 0},
      {{KEY_ESC}, 110, 105, 0}},
     -1,
     {"hn", "nh", "np", "nn", "nn", "nn"}},
    {"TheKeysGoOnFromTheItemThePointerLit",
     1,
     {REST, {{}, 110, 205, 0}, {{KEY_UP}, 110, 205, 0}, {{KEY_ENTER}, 110, 205, 0}},
     1,
     {"hn", "nh", "hn", "hn"}},
    // (220, 410) of a window enlarged twice is the game's (110, 205).
    {"ReadInTheGamesPixelsInAnEnlargedWindow",
     2,
     {REST, {{}, 220, 410, 0}, {{}, 220, 410, 1}, {{}, 220, 410, 0}},
     2,
     {"hn", "nh", "np", "nn"}},
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class MenuMouseTest : public MenuTest, public ::testing::WithParamInterface<MouseCase> {
 protected:
  void TearDown() override {
    set_display_scale(1);
    MenuTest::TearDown();
  }
};

TEST_P(MenuMouseTest, FollowsThePointerAndButtons) {
  const MouseCase& c = GetParam();
  add_item({110, 110}, 1);
  add_item({110, 210}, 2);
  set_display_scale(c.scale);
  script_.frames = c.frames;

  EXPECT_EQ(script_.run(menu_.get(), target_.get()), c.result);
  EXPECT_EQ(script_.frames_presented, static_cast<int>(c.frames.size()));
  EXPECT_EQ(script_.states, c.states);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuMouseTest, ::testing::ValuesIn(MOUSE_CASES),
                         [](const auto& test) { return test.param.name; });

// ---- drawing ----------------------------------------------------------------

// Each frame is the background with every item in the image of its state
// as the frame began: the first starts lit, and a pressed item shows lit.
TEST_F(MenuTest, EachFrameShowsEveryItemInTheImageOfItsState) {
  struct Case {
    const char* name;
    std::vector<FrameInput> frames;
    int first_shows, second_shows;  // in the last frame
  };
  const Case cases[] = {
      {"as it opens", {held({KEY_ESC})}, HIGHLIGHT_COLOUR, NORMAL_COLOUR},
      {"Down lit the second", {held({KEY_DOWN}), held({KEY_ESC})}, NORMAL_COLOUR, HIGHLIGHT_COLOUR},
      {"the second pressed",
       {REST, {{}, 110, 205, 0}, {{}, 110, 205, 1}, {{KEY_ESC}, 110, 205, 1}},
       NORMAL_COLOUR,
       HIGHLIGHT_COLOUR},
      {"the second let go of after a drag",
       {REST,
        {{}, 110, 205, 0},
        {{}, 110, 205, 1},
        {{}, 112, 205, 1},
        {{}, 112, 205, 0},
        {{KEY_ESC}, 112, 205, 0}},
       NORMAL_COLOUR,
       NORMAL_COLOUR},
  };
  for (const Case& c : cases) {
    menu_ = std::make_unique<Menu>();
    menu_->background = background_.get();
    add_item({110, 110}, 1);
    add_item({110, 210}, 2);
    MenuScript script;
    script.frames = c.frames;
    script.run(menu_.get(), target_.get());
    EXPECT_EQ(script.frames_presented, static_cast<int>(c.frames.size())) << c.name;
    EXPECT_EQ(getpixel(target_.get(), 105, 105), c.first_shows) << c.name;
    EXPECT_EQ(getpixel(target_.get(), 105, 205), c.second_shows) << c.name;
    EXPECT_EQ(getpixel(target_.get(), 105, 150), BACKGROUND_COLOUR) << c.name;
  }
}

TEST(MenuItemImage, APressedItemShowsItsLitImage) {
  BitmapPtr normal = make_test_bitmap(1, 1), lit = make_test_bitmap(1, 1);
  MenuItem item;
  item.normal = normal.get();
  item.highlighted = lit.get();
  const struct {
    int state;
    BITMAP* shows;
  } cases[] = {
      {ITEM_NORMAL, normal.get()}, {ITEM_HIGHLIGHTED, lit.get()}, {ITEM_PRESSED, lit.get()}};
  for (const auto& c : cases) {
    item.state = c.state;
    EXPECT_EQ(menu_item_bitmap(item), c.shows) << c.state;
  }
}

// ---- idle -------------------------------------------------------------------

// The player's hand, ten milliseconds a frame: a key held for six frames,
// then the mouse moving for six, then resting where it went. The idle answer
// comes with the frame that sees 50 ms of that rest, and not before.
TEST_F(MenuTest, LeftAloneForItsIdleTimeItAnswersIdle) {
  add_item({200, 100}, 1);
  menu_->idle_ms = 50;
  script_.frame_ms = 10;
  for (int i = 0; i < 6; ++i) script_.frames.push_back({{KEY_X}, 0, 0, 0});
  for (int i = 1; i <= 6; ++i) script_.frames.push_back({{}, i, 0, 0});
  for (int i = 0; i < 100; ++i) script_.frames.push_back({{}, 6, 0, 0});
  EXPECT_EQ(script_.run(menu_.get(), target_.get()), MENU_IDLE);
  // Each frame's look sees the next frame's hand: the last move, frame
  // eleven's, is seen at 110 ms, and 160 ms is the end of the 16th frame.
  EXPECT_EQ(script_.frames_presented, 16);
}

// A menu that waits for the player (the title after its demo) gives no idle
// answer while left alone, however long; the idle time counts from the
// player's first move.
TEST_F(MenuTest, WaitingForThePlayerItCountsItsIdleTimeOnlyFromTheFirstActivity) {
  struct Case {
    const char* name;
    int moved_at_frame;  // -1: never
    int result;
    int frames_presented;
  };
  const Case cases[] = {
      {"left alone for four seconds", -1, -1, 401},
      {"a move after a second", 100, MENU_IDLE, 105},
  };
  for (const Case& c : cases) {
    Menu menu;
    menu.background = background_.get();
    menu.idle_ms = 50;
    menu.idle_after_activity = true;
    MenuScript script;
    script.frame_ms = 10;
    for (int i = 0; i < 400; ++i)
      script.frames.push_back({{}, c.moved_at_frame >= 0 && i >= c.moved_at_frame ? 5 : 0, 0, 0});
    EXPECT_EQ(script.run(&menu, target_.get()), c.result) << c.name;
    EXPECT_EQ(script.frames_presented, c.frames_presented) << c.name;
  }
}

TEST_F(MenuTest, WithoutAnIdleTimeItWaitsForever) {
  add_item({200, 100}, 1);
  script_.frames.assign(2000, FrameInput{});
  EXPECT_EQ(script_.run(menu_.get(), target_.get()), -1) << "ended by the script's Esc";
  EXPECT_EQ(script_.frames_presented, 2001);
}

// ---- resting ----------------------------------------------------------------

// With the game's timer running, a menu whose last frame saw nothing of the
// player sleeps, the timer stopped, until something wakes it.
class RestingMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    ASSERT_TRUE(timer_.installed);
    LOCK_FUNCTION(timer_tick);
    install_int_ex(timer_tick, BPS_TO_TIMER(TICKS_PER_SECOND));
    add_item({200, 100}, 1);
    menu_->present_hook = [](BITMAP*) { ++g_frames; };
    g_frames = 0;
  }
  void TearDown() override {
    remove_int(timer_tick);
    g_ticks.store(0);
    MenuTest::TearDown();
  }
  // The player presses Esc after a quarter of a second, fifteen ticks.
  static void escape_later() {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    key[KEY_ESC] = 1;
    wake_waiters();
  }
  static std::atomic<int> g_frames;

 private:
  HeadlessTimer timer_;
};
std::atomic<int> RestingMenuTest::g_frames{0};

// One frame before the key and one after.
TEST_F(RestingMenuTest, SleepsWithNoTimeLimitUntilAKey) {
  std::thread player(escape_later);
  EXPECT_EQ(run_menu(*menu_, target_.get()), -1);
  player.join();
  EXPECT_EQ(g_frames.load(), 2);
}

// Waiting for the player, it rests with no time limit however short its
// idle time, and a key is what wakes it.
TEST_F(RestingMenuTest, WaitingForThePlayerItSleepsWithNoTimeLimit) {
  menu_->idle_ms = 50;
  menu_->idle_after_activity = true;
  std::thread player(escape_later);
  EXPECT_EQ(run_menu(*menu_, target_.get()), -1);
  player.join();
  EXPECT_EQ(g_frames.load(), 2);
}

// A held arrow or mouse button is read frame by frame: no rest while it
// lasts.
TEST_F(RestingMenuTest, AHeldArrowOrButtonKeepsTheFramesComing) {
  const struct {
    const char* name;
    int key;
    int button;
  } cases[] = {{"arrow", KEY_LEFT, 0}, {"button", 0, 1}};
  for (const auto& c : cases) {
    release_all_input();
    g_frames = 0;
    if (c.key) key[c.key] = 1;
    mouse_b = c.button;
    std::thread player(escape_later);
    EXPECT_EQ(run_menu(*menu_, target_.get()), -1) << c.name;
    player.join();
    EXPECT_GE(g_frames.load(), 5) << c.name;
  }
}

// The idle answer is one wake-up, at its time.
TEST_F(RestingMenuTest, SleepsUntilItsIdleTimeAndNoLonger) {
  menu_->idle_ms = 300;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_menu(*menu_, target_.get()), MENU_IDLE);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(299));
  EXPECT_LE(g_frames.load(), 3) << "woken while nothing happened";
}

struct RestCase {
  const char* name;
  MenuFrameSeen seen;
  // No value means that the menu must not rest and has to run the next frame. A number is the
  // longest rest in milliseconds; 0 is still a rest, one that is already over, and WAIT_FOREVER
  // sets no limit.
  std::optional<int> rest;
};

// Sets the one flag that the member pointer names and leaves the others at their defaults, so each
// case shows that this flag alone prevents the rest.
MenuFrameSeen seen_with(bool MenuFrameSeen::*flag) {
  MenuFrameSeen s;
  s.*flag = true;
  return s;
}

// Sets both time limits; WAIT_FOREVER stands for a timer that is not running.
MenuFrameSeen seen_timed(int idle_left, int note) {
  MenuFrameSeen s;
  s.idle_left_ms = idle_left;
  s.note_ms = note;
  return s;
}

TEST(MenuRest, RestsOnlyWhenTheFrameSawNothingMoveAndNoLongerThanItsTimers) {
  const RestCase cases[] = {
      {"still", MenuFrameSeen{}, WAIT_FOREVER},
      {"idle timer", seen_timed(30000, WAIT_FOREVER), 30000},
      {"note", seen_timed(WAIT_FOREVER, 700), 700},
      {"note before idle", seen_timed(30000, 700), 700},
      {"idle before note", seen_timed(200, 700), 200},
      {"idle due", seen_timed(0, WAIT_FOREVER), 0},
      {"display settling", seen_with(&MenuFrameSeen::settling), std::nullopt},
      {"pointer moved", seen_with(&MenuFrameSeen::pointer_moved), std::nullopt},
      {"button down", seen_with(&MenuFrameSeen::button_down), std::nullopt},
      {"arrow held", seen_with(&MenuFrameSeen::key_steering), std::nullopt},
  };
  for (const RestCase& c : cases) EXPECT_EQ(menu_rest_ms(c.seen), c.rest) << c.name;
}

}  // namespace
