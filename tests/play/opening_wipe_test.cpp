#include <gtest/gtest.h>

#include <allegro.h>

#include "app/system.h"
#include "play/opening_wipe.h"
#include "support/stand_in_art.h"
#include "support/headless.h"

namespace {

constexpr int W = SCREEN_WIDTH;

TEST(WipeLogic, WidensOnePixelMoreEveryTwelveTicksAndCoversIn94) {
  WipeState wipe = start_wipe(W);
  struct Mark {
    int tick, width;
  };
  // 1 pixel a tick for 12 ticks, 2 for the next 12, 3 from tick 25.
  const Mark marks[] = {{1, 1}, {12, 12}, {13, 14}, {24, 36}, {25, 39}, {93, 399}, {94, 407}};
  int tick = 0;
  for (const Mark& m : marks) {
    while (tick < m.tick) {
      EXPECT_FALSE(wipe_covers(wipe, W)) << "covered early at tick " << tick;
      wipe_step(wipe);
      ++tick;
    }
    EXPECT_EQ(wipe.width, m.width) << "tick " << m.tick;
  }
  EXPECT_TRUE(wipe_covers(wipe, W));
}

class WipeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key[KEY_ESC] = 0;
    frame = art.own(W, SCREEN_HEIGHT, FRAME_COLOUR);
  }
  void TearDown() override {
    key[KEY_ESC] = 0;
    g_ticks.store(0);
  }
  static constexpr int FRAME_COLOUR = 33;
  StandInArt art;
  BITMAP* frame = nullptr;
};

TEST_F(WipeScreenTest, EndsOnTheBatchThatCoversTheScreenWithoutDrawingIt) {
  OpeningWipeScreen wipe(frame);
  art.show_screen();
  bool ended = false;
  g_ticks.store(93);
  EXPECT_EQ(run_tick_pass(wipe, ended), 93);
  EXPECT_FALSE(ended);
  EXPECT_EQ(getpixel(screen, W - 1, 0), FRAME_COLOUR) << "the 93-tick frame is shown";
  clear_to_color(screen, StandInArt::SCREEN_START);
  g_ticks.store(1);
  run_tick_pass(wipe, ended);
  EXPECT_TRUE(ended);
  EXPECT_EQ(getpixel(screen, 0, 0), StandInArt::SCREEN_START) << "the last state is not drawn";
}

TEST_F(WipeScreenTest, ManyTicksAtOnceRunAsOneBatchBeforeTheTest) {
  OpeningWipeScreen wipe(frame);
  art.show_screen();
  bool ended = false;
  g_ticks.store(200);
  EXPECT_EQ(run_tick_pass(wipe, ended), 200);
  EXPECT_TRUE(ended);
  EXPECT_GT(wipe.state().width, 1000);
}

TEST_F(WipeScreenTest, EscHeldAtTheStartEndsItAfterOneTickWithNoFrame) {
  key[KEY_ESC] = 1;
  OpeningWipeScreen wipe(frame);
  art.show_screen();
  bool ended = false;
  g_ticks.store(1);
  EXPECT_EQ(run_tick_pass(wipe, ended), 1);
  EXPECT_TRUE(ended);
  EXPECT_EQ(getpixel(g_back_buffer, W - 1, 0), StandInArt::BACK_BUFFER_START);
  EXPECT_EQ(getpixel(screen, W - 1, 0), StandInArt::SCREEN_START);
}

TEST(WipeDrawing, MirrorsTheOldPictureBesideTheNewStripWithThreeLines) {
  constexpr int H = 8;
  BitmapPtr old_picture = make_test_bitmap(W, H);
  for (int x = 0; x < W; ++x) vline(old_picture.get(), x, 0, H - 1, 12 + x % 200);
  BitmapPtr frame = make_test_bitmap(W, H, 250);
  BitmapPtr target = make_test_bitmap(W, H, 251);
  blit(old_picture.get(), target.get(), 0, 0, 0, 0, W, H);

  WipeState wipe = start_wipe(W);
  wipe.width = 50;
  draw_wipe(target.get(), wipe, old_picture.get(), frame.get());

  const int edge = W - wipe.width;
  for (int x = edge + 1; x < W; ++x) EXPECT_EQ(getpixel(target.get(), x, H - 1), 250) << x;
  for (int i = 2; i < wipe.width; ++i)
    EXPECT_EQ(getpixel(target.get(), edge - i, 3), getpixel(old_picture.get(), edge + i, 3)) << i;
  EXPECT_EQ(getpixel(target.get(), edge, 0), 3);
  EXPECT_EQ(getpixel(target.get(), edge - 1, 0), 2);
  EXPECT_EQ(getpixel(target.get(), W - 2 * wipe.width, H - 1), 5);
  // Left of the strip the old picture stays.
  for (int x = 0; x < W - 2 * wipe.width; ++x)
    ASSERT_EQ(getpixel(target.get(), x, 0), getpixel(old_picture.get(), x, 0)) << x;
}

TEST(WipeDrawing, AStripWiderThanHalfTheScreenIsClippedAtTheLeft) {
  BitmapPtr old_picture = make_test_bitmap(W, 4, 20);
  BitmapPtr frame = make_test_bitmap(W, 4, 250);
  BitmapPtr target = make_test_bitmap(W, 4, 251);
  WipeState wipe = start_wipe(W);
  wipe.width = 300;
  draw_wipe(target.get(), wipe, old_picture.get(), frame.get());
  EXPECT_EQ(getpixel(target.get(), 0, 0), 20);
  EXPECT_EQ(getpixel(target.get(), W - 1, 0), 250);
}

}  // namespace
