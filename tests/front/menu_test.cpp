// The menu widget run headless, frame by frame, with scripted keys and mouse.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/display_scale.h"
#include "app/platform/tick_wait.h"
#include "app/system.h"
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

// Common ground of the widget tests: a menu on a 400 x 400 background, items in recognisable
// colours, and a script that supplies each frame's input and records events and pixels. Input
// state is global, so it is released before and after each test; a key left down would steer the
// next menu.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override { release_all_input(); }
  void TearDown() override { release_all_input(); }

  // A 20 x 20 item centred on `at`, normal and highlighted images distinct.
  MenuItem* add_item(Point at, int id, int align = ALIGN_CENTRE) {
    // The created item belongs to the menu once added and is freed with it, so the returned
    // pointer is good only as long as menu_ lives.
    MenuItem* item = menu_item_create();
    menu_item_set_bitmap(item, ITEM_NORMAL, normal_.get());
    menu_item_set_bitmap(item, ITEM_HIGHLIGHTED, highlighted_.get());
    item->x = at.x;
    item->y = at.y;
    item->align = align;
    item->id = id;
    log_events_of(item);
    menu_add_item(menu_.get(), item);
    return item;
  }

  // The order of these members matters. menu_ is built from background_, and members are destroyed
  // in reverse, so the menu goes before the bitmaps that it and its items point to.
  BitmapPtr normal_ = make_test_bitmap(ITEM_SIZE, ITEM_SIZE, NORMAL_COLOUR);
  BitmapPtr highlighted_ = make_test_bitmap(ITEM_SIZE, ITEM_SIZE, HIGHLIGHT_COLOUR);
  BitmapPtr background_ = make_test_bitmap(400, 400, BACKGROUND_COLOUR);
  BitmapPtr target_ = make_test_bitmap(400, 400);
  MenuPtr menu_{menu_create(background_.get())};
  MenuScript script_;
};

// Picks the events of one type and keeps their order, so a test can check one kind without listing
// the whole log.
std::vector<int> ids_of(const std::vector<LoggedEvent>& log, int type) {
  std::vector<int> ids;
  for (const LoggedEvent& e : log)
    if (e.type == type) ids.push_back(e.id);
  return ids;
}

// ---- keyboard ---------------------------------------------------------------

struct KeyboardCase {
  std::string name;
  std::vector<Point> layout;  // item k has id k + 1; the first starts selected
  int inactive_id;            // 0: none
  // Keys down in each frame. A key listed in consecutive frames is held, and an empty frame
  // releases everything.
  std::vector<std::vector<int>> frames;
  // Id of the chosen item, or -1 when Escape ends the menu.
  int result;
  std::vector<int> highlights;  // ids of the HIGHLIGHT events, in order
};

const std::vector<Point> COLUMN = {{200, 100}, {200, 200}, {200, 300}};
// Centre, two to the left, one right, one up, one down.
const std::vector<Point> CROSS = {{200, 200}, {120, 200}, {40, 200},
                                  {280, 200}, {200, 120}, {200, 280}};

// When two arrows are pressed together, left beats right, down beats up, and sideways beats
// vertical. With left held, a newly pressed down triggers another move, but to the left: from item
// 1 to 2, then to 3. Distance counts only along the arrow's axis: going right from x = 100, the
// item at x = 300 wins with 200 over the one at 340 with 240, although it lies 280 lower. At equal
// distance the item listed first wins, whether it is above or below.
const KeyboardCase KEYBOARD_CASES[] = {
    {"HeldDownMovesOnce", COLUMN, 0, {{KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_ENTER}}, 2, {2}},
    {"DownAgainAfterRelease",
     COLUMN,
     0,
     {{KEY_DOWN}, {KEY_DOWN}, {}, {KEY_DOWN}, {KEY_SPACE}},
     3,
     {2, 3}},
    {"UpOnFirstChangesNothing", COLUMN, 0, {{KEY_UP}, {KEY_ENTER}}, 1, {}},
    {"StackedHaveNoSideways", COLUMN, 0, {{KEY_LEFT}, {}, {KEY_RIGHT}, {KEY_ENTER}}, 1, {}},
    {"InactiveSkipped", COLUMN, 2, {{KEY_DOWN}, {KEY_ENTER}}, 3, {3}},
    {"LeftOverRight", CROSS, 0, {{KEY_LEFT, KEY_RIGHT}, {KEY_ENTER}}, 2, {2}},
    {"DownOverUp", CROSS, 0, {{KEY_DOWN, KEY_UP}, {KEY_ENTER}}, 6, {6}},
    {"HorizontalOverVertical", CROSS, 0, {{KEY_DOWN, KEY_LEFT}, {KEY_ENTER}}, 2, {2}},
    {"NewVerticalUnderHeldLeftMovesLeft",
     CROSS,
     0,
     {{KEY_LEFT}, {KEY_LEFT, KEY_DOWN}, {KEY_ENTER}},
     3,
     {2, 3}},
    {"OnlyTheAxisCounts",
     {{100, 100}, {300, 380}, {340, 100}},
     0,
     {{KEY_RIGHT}, {KEY_ENTER}},
     2,
     {2}},
    {"TieGoesToFirstListedBelow",
     {{100, 200}, {200, 350}, {200, 50}},
     0,
     {{KEY_RIGHT}, {KEY_ENTER}},
     2,
     {2}},
    {"TieGoesToFirstListedAbove",
     {{100, 200}, {200, 50}, {200, 350}},
     0,
     {{KEY_RIGHT}, {KEY_ENTER}},
     2,
     {2}},
    {"EscapeWhateverIsSelected", COLUMN, 0, {{KEY_DOWN}, {KEY_ESC}}, -1, {2}},
    {"EnterAtOnce", COLUMN, 0, {{KEY_ENTER}}, 1, {}},
};

void PrintTo(const KeyboardCase& c, std::ostream* os) { *os << c.name; }

class MenuKeyboardTest : public MenuTest, public ::testing::WithParamInterface<KeyboardCase> {};

TEST_P(MenuKeyboardTest, NavigatesAndChooses) {
  const KeyboardCase& c = GetParam();
  for (std::size_t i = 0; i < c.layout.size(); ++i) {
    // Ids start at 1 because an inactive_id of 0 means that no item is inactive.
    MenuItem* item = add_item(c.layout[i], static_cast<int>(i) + 1);
    if (item->id == c.inactive_id) item->state = ITEM_INACTIVE;
  }
  menu_->flags = MENU_KEYBOARD;
  // Only the keys are given; the mouse fields of the frame keep their defaults.
  for (const auto& keys : c.frames) script_.frames.push_back({keys});

  EXPECT_EQ(script_.run(menu_.get(), target_.get()), c.result);
  // An equal count shows that the menu ended on the script's last frame, neither earlier nor by
  // running past it.
  EXPECT_EQ(script_.frames_presented, static_cast<int>(c.frames.size()));
  EXPECT_EQ(ids_of(script_.log, MENU_EVENT_HIGHLIGHT), c.highlights);
  if (c.result > 0) {
    // Chosen by key: a press and an activation on the chosen item, once.
    EXPECT_EQ(ids_of(script_.log, MENU_EVENT_PRESS), std::vector<int>{c.result});
    EXPECT_EQ(ids_of(script_.log, MENU_EVENT_ACTIVATE), std::vector<int>{c.result});
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuKeyboardTest, ::testing::ValuesIn(KEYBOARD_CASES),
                         [](const auto& test) { return test.param.name; });

// The probe sits at the centre of item 1. Its highlight colour in the first frame shows that the
// item starts selected, while the empty log shows that no event announced it.
TEST_F(MenuTest, KeyboardOnlyStartsOnFirstItemQuietly) {
  add_item({200, 100}, 1);
  add_item({200, 200}, 2);
  menu_->flags = MENU_KEYBOARD;
  script_.probe_x = 200;
  script_.probe_y = 100;
  script_.frames = {{}, {{KEY_ESC}}};

  EXPECT_EQ(script_.run(menu_.get(), target_.get()), -1);
  ASSERT_EQ(script_.pixel_at_probe.size(), 2u);
  EXPECT_EQ(script_.pixel_at_probe[0], HIGHLIGHT_COLOUR);
  EXPECT_TRUE(script_.log.empty());
}

// With nothing to select, Enter, Down and Space must each pass without effect and without ending
// the menu, so the fourth frame's Escape is the one that counts.
TEST_F(MenuTest, EmptyKeyboardMenuEndsOnlyWithEscape) {
  menu_->flags = MENU_KEYBOARD;
  script_.frames = {{{KEY_ENTER}}, {{KEY_DOWN}}, {{KEY_SPACE}}, {{KEY_ESC}}};
  EXPECT_EQ(script_.run(menu_.get(), target_.get()), -1);
  EXPECT_EQ(script_.frames_presented, 4);
}

// ---- mouse ------------------------------------------------------------------

struct MouseCase {
  std::string name;
  int flags;
  // Each frame gives the keys, then the pointer's x and y, then the mouse buttons.
  std::vector<FrameInput> frames;
  int result;
  // The full log in order, repeats included: releasing on another item must produce exactly three
  // UNHIGHLIGHT events before the CANCEL.
  std::vector<LoggedEvent> log;
};

// Item 1 covers (100..119, 100..119), item 2 (100..119, 200..219).
const MouseCase MOUSE_CASES[] = {
    {"ClickActivates",
     MENU_MOUSE,
     {{{}, 110, 105, 0}, {{}, 110, 105, 1}, {{}, 110, 105, 0}},
     1,
     {{MENU_EVENT_HIGHLIGHT, 1}, {MENU_EVENT_PRESS, 1}, {MENU_EVENT_ACTIVATE, 1}}},
    {"DragWithinCancels",
     MENU_MOUSE,
     {{{}, 110, 105, 0},
      {{}, 110, 105, 1},
      {{}, 115, 106, 1},
      {{}, 115, 106, 0},
      {{KEY_ESC}, 115, 106, 0}},
     -1,
     {{MENU_EVENT_HIGHLIGHT, 1},
      {MENU_EVENT_PRESS, 1},
      {MENU_EVENT_DRAG, 1},
      {MENU_EVENT_CANCEL, 1}}},
    {"ReleaseOnAnotherItemCancels",
     MENU_MOUSE,
     {{{}, 110, 105, 0},
      {{}, 110, 105, 1},
      {{}, 110, 205, 1},
      {{}, 110, 205, 0},
      {{KEY_ESC}, 110, 205, 0}},
     -1,
     {{MENU_EVENT_HIGHLIGHT, 1},
      {MENU_EVENT_PRESS, 1},
      {MENU_EVENT_DRAG, 1},
      {MENU_EVENT_UNHIGHLIGHT, 1},
      {MENU_EVENT_UNHIGHLIGHT, 1},
      {MENU_EVENT_UNHIGHLIGHT, 1},
      {MENU_EVENT_CANCEL, 1}}},
    {"MoveWithinAndLeave",
     MENU_MOUSE,
     {{{}, 110, 105, 0}, {{}, 112, 107, 0}, {{}, 300, 300, 0}, {{KEY_ESC}, 300, 300, 0}},
     -1,
     {{MENU_EVENT_HIGHLIGHT, 1}, {MENU_EVENT_MOVE, 1}, {MENU_EVENT_UNHIGHLIGHT, 1}}},
    {"KeysWaitForTheMouseToHighlight",
     0,
     {{{KEY_ENTER}, 300, 300, 0},
      {{KEY_DOWN}, 300, 300, 0},
      {{}, 110, 105, 0},
      {{KEY_DOWN}, 110, 105, 0},
      {{KEY_ENTER}, 110, 105, 0}},
     2,
     {{MENU_EVENT_HIGHLIGHT, 1},
      {MENU_EVENT_UNHIGHLIGHT, 1},
      {MENU_EVENT_HIGHLIGHT, 2},
      {MENU_EVENT_PRESS, 2},
      {MENU_EVENT_ACTIVATE, 2}}},
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class MenuMouseTest : public MenuTest, public ::testing::WithParamInterface<MouseCase> {};

// A click activates only if the pointer stays still while the button is down; even a move inside
// the item turns it into a drag that ends in CANCEL. Flags of 0 let both keyboard and mouse act:
// Enter and Down do nothing until the pointer has highlighted item 1, then Down moves on to item 2
// although the pointer still rests on item 1.
TEST_P(MenuMouseTest, FollowsThePointerAndButtons) {
  const MouseCase& c = GetParam();
  add_item({100, 100}, 1, ALIGN_TOP_LEFT);
  add_item({100, 200}, 2, ALIGN_TOP_LEFT);
  menu_->flags = c.flags;
  script_.frames = c.frames;

  EXPECT_EQ(script_.run(menu_.get(), target_.get()), c.result);
  EXPECT_EQ(script_.frames_presented, static_cast<int>(c.frames.size()));
  EXPECT_EQ(script_.log, c.log);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuMouseTest, ::testing::ValuesIn(MOUSE_CASES),
                         [](const auto& test) { return test.param.name; });

// In a window enlarged twice the mouse moves in window pixels: (220, 410)
// is the game's (110, 205), on item 2.
TEST_F(MenuTest, MouseIsReadInTheGamesPixelsInAnEnlargedWindow) {
  // The scale outlasts a single menu, so the destructor sets it back to 1 however the test is
  // left. Otherwise later tests would read their pointer positions halved.
  struct ScaleTwice {
    ScaleTwice() { set_display_scale(2); }
    ~ScaleTwice() { set_display_scale(1); }
  } scale;
  add_item({100, 100}, 1, ALIGN_TOP_LEFT);
  add_item({100, 200}, 2, ALIGN_TOP_LEFT);
  menu_->flags = MENU_MOUSE;
  // Taken without halving, (220, 410) would miss both items and the click would choose nothing.
  script_.frames = {{{}, 220, 410, 0}, {{}, 220, 410, 1}, {{}, 220, 410, 0}};
  EXPECT_EQ(script_.run(menu_.get(), target_.get()), 2);
}

// The probe at (118, 110) is inside the item's square of 100 to 119. The fourth frame releases the
// button after a drag, which cancels the press. The fifth repeats the same pointer position, and
// its pixel, index 4, must already show the normal image.
TEST_F(MenuTest, CancelledItemStaysSelectedButShowsNormal) {
  MenuItem* item = add_item({100, 100}, 1, ALIGN_TOP_LEFT);
  menu_->flags = MENU_MOUSE;
  script_.probe_x = 118;
  script_.probe_y = 110;
  script_.frames = {{{}, 110, 105, 0}, {{}, 110, 105, 1}, {{}, 115, 106, 1},
                    {{}, 115, 106, 0}, {{}, 115, 106, 0}, {{KEY_ESC}, 115, 106, 0}};
  script_.run(menu_.get(), target_.get());
  EXPECT_EQ(item->state, ITEM_NORMAL);
  EXPECT_EQ(script_.pixel_at_probe[4], NORMAL_COLOUR);
  // No fresh highlight while the pointer stays on it.
  EXPECT_EQ(ids_of(script_.log, MENU_EVENT_HIGHLIGHT), std::vector<int>{1});
}

// ---- drawing ----------------------------------------------------------------

int g_draw_calls = 0;
int g_after_draw_calls = 0;
// Handlers are plain functions with no data of their own, so they count in globals, which the test
// has to reset before it runs the menu.
int count_draw(MenuEvent*) { return ++g_draw_calls; }
int count_after_draw(MenuEvent*) { return ++g_after_draw_calls; }

// Three frames give three calls of each handler. The draw handler paints nothing, so the
// background colour at the item's centre proves that the widget did not draw its own image as
// well, not even the highlighted one.
TEST_F(MenuTest, DrawHandlerReplacesTheWidgetsDrawing) {
  g_draw_calls = g_after_draw_calls = 0;
  MenuItem* item = add_item({200, 200}, 1);
  menu_item_set_handler(item, MENU_EVENT_DRAW, count_draw);
  menu_item_set_handler(item, MENU_EVENT_AFTER_DRAW, count_after_draw);
  menu_->flags = MENU_KEYBOARD;
  script_.probe_x = 200;
  script_.probe_y = 200;
  script_.frames = {{}, {}, {{KEY_ENTER}}};

  EXPECT_EQ(script_.run(menu_.get(), target_.get()), 1);
  EXPECT_EQ(g_draw_calls, 3);
  EXPECT_EQ(g_after_draw_calls, 3);
  for (int colour : script_.pixel_at_probe) EXPECT_EQ(colour, BACKGROUND_COLOUR);
}

// The hot spot (2, 3) is subtracted from the mouse position (50, 60), which puts the pointer's top
// left corner at (48, 57). The probe reads that corner, and the pixel just left of it must still
// be background.
TEST_F(MenuTest, PointerDrawnAtMouseLessHotSpot) {
  BitmapPtr pointer = make_test_bitmap(4, 4, 7);
  menu_->pointer = pointer.get();
  menu_->pointer_x = 2;
  menu_->pointer_y = 3;
  menu_->flags = MENU_MOUSE;
  script_.probe_x = 48;
  script_.probe_y = 57;
  script_.frames = {{{}, 50, 60, 0}, {{KEY_ESC}, 50, 60, 0}};
  script_.run(menu_.get(), target_.get());
  EXPECT_EQ(script_.pixel_at_probe.back(), 7);
  EXPECT_EQ(getpixel(target_.get(), 47, 57), BACKGROUND_COLOUR);
}

TEST_F(MenuTest, NoBackgroundClearsToZero) {
  MenuPtr bare(menu_create(nullptr));
  // The target starts filled with 9, so a 0 at the probe can only come from the menu clearing it.
  BitmapPtr target = make_test_bitmap(50, 50, 9);
  bare->flags = MENU_KEYBOARD;
  script_.frames = {{{KEY_ESC}}};
  script_.run(bare.get(), target.get());
  EXPECT_EQ(script_.pixel_at_probe, std::vector<int>{0});
}

// ---- records ----------------------------------------------------------------

struct GeometryCase {
  // The anchor point x, y and the image size w, h go in; left and top are the corner expected from
  // them.
  int align, x, y, w, h, left, top;
};

// ---- idle -------------------------------------------------------------------

// The player's hand, ten milliseconds a frame: a key held for six frames,
// then the mouse moving for six, then resting where it went. The idle answer
// comes with the frame that sees 50 ms of that rest, and not before.
TEST_F(MenuTest, LeftAloneForItsIdleTimeItAnswersIdle) {
  add_item({200, 100}, 1);
  menu_->flags = MENU_KEYBOARD | MENU_MOUSE;
  menu_->idle_ms = 50;
  script_.frame_ms = 10;
  // Six frames of holding last 60 ms, longer than the idle time of 50. If a held key did not count
  // as activity, the idle answer would come before the mouse ever moved.
  for (int i = 0; i < 6; ++i) script_.frames.push_back({{KEY_X}, 0, 0, 0});
  for (int i = 1; i <= 6; ++i) script_.frames.push_back({{}, i, 0, 0});
  // Far more resting frames than needed, so the menu has to end by its idle time and not because
  // the script ran out.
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
  // Left alone, the menu uses up all 400 frames and ends on the script's own Escape in frame 401.
  // In the second case the pointer jumps to x = 5 in frame 100, which is seen at 1000 ms; 50 ms of
  // rest then end at 1050 ms, the close of the 105th frame.
  const Case cases[] = {
      {"left alone for four seconds", -1, -1, 401},
      {"a move after a second", 100, MENU_IDLE, 105},
  };
  for (const Case& c : cases) {
    // Each case gets its own menu and script, so no activity, time or frame count carries over
    // from the case before.
    MenuPtr menu(menu_create(background_.get()));
    menu->flags = MENU_KEYBOARD | MENU_MOUSE;
    menu->idle_ms = 50;
    menu->idle_after_activity = 1;
    MenuScript script;
    script.frame_ms = 10;
    for (int i = 0; i < 400; ++i)
      script.frames.push_back({{}, c.moved_at_frame >= 0 && i >= c.moved_at_frame ? 5 : 0, 0, 0});
    EXPECT_EQ(script.run(menu.get(), target_.get()), c.result) << c.name;
    EXPECT_EQ(script.frames_presented, c.frames_presented) << c.name;
  }
}

TEST_F(MenuTest, WithoutAnIdleTimeItWaitsForever) {
  add_item({200, 100}, 1);
  menu_->flags = MENU_KEYBOARD;
  // Two thousand empty frames, and the Escape that follows them makes 2001.
  script_.frames.assign(2000, FrameInput{});
  EXPECT_EQ(script_.run(menu_.get(), target_.get()), -1) << "ended by the script's Esc";
  EXPECT_EQ(script_.frames_presented, 2001);
}

// ---- resting ----------------------------------------------------------------

// With the game's timer running, a menu whose last frame saw nothing of the
// player sleeps, the timer stopped, until something wakes it.
class RestingMenuTest : public MenuTest {
 protected:
  // Unlike the tests above, these call run_menu directly, with real time and a running tick timer,
  // and count frames through the present hook. The counter is a static member, so the hook's
  // lambda can reach it without capturing anything.
  void SetUp() override {
    MenuTest::SetUp();
    ASSERT_TRUE(timer_.installed);
    LOCK_FUNCTION(timer_tick);
    install_int_ex(timer_tick, BPS_TO_TIMER(TICKS_PER_SECOND));
    add_item({200, 100}, 1);
    menu_->flags = MENU_KEYBOARD;
    menu_->present_hook = [](BITMAP*) { ++g_frames; };
    g_frames = 0;
  }
  void TearDown() override {
    // The timer function is removed before the tick count is cleared, so no late tick can leave a
    // count behind for the next test. timer_ itself is destroyed only after TearDown.
    remove_int(timer_tick);
    g_ticks.store(0);
    MenuTest::TearDown();
  }
  static std::atomic<int> g_frames;

 private:
  HeadlessTimer timer_;
};
std::atomic<int> RestingMenuTest::g_frames{0};

// A quarter of a second, fifteen ticks, before the key: one frame before it
// and one after.
TEST_F(RestingMenuTest, SleepsWithNoTimeLimitUntilAKey) {
  std::thread player([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // The key must be down before the wake-up. The other way round, the menu could wake, find
    // nothing and go back to sleep with nobody left to wake it.
    key[KEY_ESC] = 1;
    wake_waiters();
  });
  EXPECT_EQ(run_menu(menu_.get(), target_.get()), -1);
  // A std::thread that is still joinable when destroyed ends the program, so the join has to come
  // before the test returns.
  player.join();
  EXPECT_EQ(g_frames.load(), 2);
}

// Waiting for the player, it rests with no time limit however short its
// idle time, and a key is what wakes it.
TEST_F(RestingMenuTest, WaitingForThePlayerItSleepsWithNoTimeLimit) {
  // The key comes after 250 ms, five times the idle time. Had the idle time been counting, the
  // answer would be MENU_IDLE and not the -1 of Escape.
  menu_->idle_ms = 50;
  menu_->idle_after_activity = 1;
  std::thread player([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    key[KEY_ESC] = 1;
    wake_waiters();
  });
  EXPECT_EQ(run_menu(menu_.get(), target_.get()), -1);
  player.join();
  EXPECT_EQ(g_frames.load(), 2);
}

// The idle answer is one wake-up, at its time.
TEST_F(RestingMenuTest, SleepsUntilItsIdleTimeAndNoLonger) {
  menu_->idle_ms = 300;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_menu(menu_.get(), target_.get()), MENU_IDLE);
  // One millisecond less than the idle time, which allows for a wait rounded to whole
  // milliseconds.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(299));
  // At fifteen ticks to a quarter of a second, 300 ms hold 18 ticks. A menu that redrew on each of
  // them would go far beyond three frames.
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

// Without movement the shorter limit decides: 30000 and 700 give 700, 200 and 700 give 200. A
// single sign of activity is enough to rule the rest out altogether.
TEST(MenuRest, RestsOnlyWhenTheFrameSawNothingMoveAndNoLongerThanItsTimers) {
  const RestCase cases[] = {
      {"still", MenuFrameSeen{}, WAIT_FOREVER},
      {"idle timer", seen_timed(30000, WAIT_FOREVER), 30000},
      {"note", seen_timed(WAIT_FOREVER, 700), 700},
      {"note before idle", seen_timed(30000, 700), 700},
      {"idle before note", seen_timed(200, 700), 200},
      {"idle due", seen_timed(0, WAIT_FOREVER), 0},
      {"animated item", seen_with(&MenuFrameSeen::animated), std::nullopt},
      {"display settling", seen_with(&MenuFrameSeen::settling), std::nullopt},
      {"pointer moved", seen_with(&MenuFrameSeen::pointer_moved), std::nullopt},
      {"button down", seen_with(&MenuFrameSeen::button_down), std::nullopt},
      {"arrow held", seen_with(&MenuFrameSeen::key_steering), std::nullopt},
  };
  for (const RestCase& c : cases) EXPECT_EQ(menu_rest_ms(c.seen), c.rest) << c.name;
}

// Centring subtracts half the size with the fraction dropped: 10 - 41 / 2 = -10 and 20 - 21 / 2 =
// 10. Bottom right subtracts the whole size, 10 - 41 = -31 and 20 - 21 = -1. Corners may be
// negative and are not moved back to 0.
TEST(MenuItemGeometry, AnchorsByAlignment) {
  const GeometryCase cases[] = {
      {ALIGN_TOP_LEFT, 10, 20, 41, 21, 10, 20},
      {ALIGN_CENTRE, 10, 20, 41, 21, -10, 10},
      {ALIGN_BOTTOM_RIGHT, 10, 20, 41, 21, -31, -1},
      {ALIGN_CENTRE, -5, -5, 3, 3, -6, -6},
      {7, 10, 20, 41, 21, 10, 20},  // unknown: top-left
  };
  for (const GeometryCase& c : cases) {
    BitmapPtr image = make_test_bitmap(c.w, c.h);
    MenuItem item{};
    item.bitmaps[ITEM_NORMAL] = image.get();
    item.align = c.align;
    item.x = c.x;
    item.y = c.y;
    EXPECT_EQ(menu_item_left(&item), c.left) << "align " << c.align;
    EXPECT_EQ(menu_item_top(&item), c.top) << "align " << c.align;
  }
}

// Each state is tried with the normal image alone, then with the highlighted one added, then with
// the pressed one too. A pressed item without its own image shows the highlighted one, or failing
// that the normal one. An inactive item without an image goes straight to normal, even when a
// highlighted one exists.
TEST(MenuItemImage, FallsBackThroughHighlightedToNormal) {
  BitmapPtr normal = make_test_bitmap(1, 1), lit = make_test_bitmap(1, 1),
            pressed = make_test_bitmap(1, 1);
  MenuItem item{};
  item.bitmaps[ITEM_NORMAL] = normal.get();
  const struct {
    int state;
    BITMAP* with_lit;
    BITMAP* with_lit_and_pressed;
    BITMAP* normal_only;
  } cases[] = {
      {ITEM_NORMAL, normal.get(), normal.get(), normal.get()},
      {ITEM_HIGHLIGHTED, lit.get(), lit.get(), normal.get()},
      {ITEM_PRESSED, lit.get(), pressed.get(), normal.get()},
      {ITEM_INACTIVE, normal.get(), normal.get(), normal.get()},
  };
  for (const auto& c : cases) {
    item.state = c.state;
    // The round before left both images set, so they are taken out again before the next state is
    // tried.
    item.bitmaps[ITEM_HIGHLIGHTED] = nullptr;
    item.bitmaps[ITEM_PRESSED] = nullptr;
    EXPECT_EQ(menu_item_bitmap(&item), c.normal_only) << c.state;
    item.bitmaps[ITEM_HIGHLIGHTED] = lit.get();
    EXPECT_EQ(menu_item_bitmap(&item), c.with_lit) << c.state;
    item.bitmaps[ITEM_PRESSED] = pressed.get();
    EXPECT_EQ(menu_item_bitmap(&item), c.with_lit_and_pressed) << c.state;
  }
}

int noop_handler(MenuEvent*) { return 0; }

// Indices one below the range and exactly at its count must change nothing in the item. The valid
// calls at the end show that the setters do store when the index is in range.
TEST(MenuItemSetters, IgnoreOutOfRangeIndices) {
  MenuItem* item = menu_item_create();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->owned, 1);
  BitmapPtr image = make_test_bitmap(1, 1);
  SamplePtr sample(create_sample(8, 0, 11025, 1));
  SAMPLE* fake_sample = sample.get();
  MenuItem before;
  // Copied with memcpy and not by assignment, because memcmp later looks at padding bytes too, and
  // an assignment need not copy those.
  std::memcpy(&before, item, sizeof before);
  menu_item_set_handler(item, -1, noop_handler);
  menu_item_set_handler(item, MENU_EVENT_COUNT, noop_handler);
  menu_item_set_bitmap(item, -1, image.get());
  menu_item_set_bitmap(item, ITEM_STATE_COUNT, image.get());
  menu_item_set_sample(item, -1, fake_sample);
  menu_item_set_sample(item, MENU_SAMPLE_EVENTS, fake_sample);
  EXPECT_EQ(std::memcmp(&before, item, sizeof before), 0);
  menu_item_set_handler(item, MENU_EVENT_AFTER_DRAW, noop_handler);
  menu_item_set_bitmap(item, ITEM_INACTIVE, image.get());
  EXPECT_EQ(item->handlers[MENU_EVENT_AFTER_DRAW], noop_handler);
  EXPECT_EQ(item->bitmaps[ITEM_INACTIVE], image.get());
  // This item was never added to a menu, so no menu_destroy will free it.
  delete item;
}

// The list has a fixed node at each end, linked directly to each other while the menu is empty,
// and items go between them in the order they were added. The caller's item is the second of
// three, so it is reached two steps in from either end.
TEST(MenuDestroy, FreesOwnedItemsOnly) {
  MenuItem caller_item{};  // not owned: lives on this stack
  caller_item.id = 42;
  Menu* menu = menu_create(nullptr);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->head->next, menu->tail);
  EXPECT_EQ(menu->tail->prev, menu->head);
  menu_add_item(menu, menu_item_create());
  menu_add_item(menu, &caller_item);
  menu_add_item(menu, menu_item_create());
  EXPECT_EQ(menu->head->next->next->item, &caller_item);
  EXPECT_EQ(menu->tail->prev->prev->item, &caller_item);
  // Must free the two created items but not the one on the stack, whose owned field is zero;
  // deleting that one would be undefined behaviour.
  menu_destroy(menu);
  EXPECT_EQ(caller_item.id, 42);
  // A null menu is accepted and ignored.
  menu_destroy(nullptr);
}

}  // namespace
