/*
 * Checks the wipe that brings in a new picture from the right edge: how it grows, when its screen
 * ends, and which columns it draws. WipeState holds the width of the new strip; wipe_step() widens
 * it and wipe_covers() tells when it has reached the width of the screen. OpeningWipeScreen runs a
 * batch of ticks in each pass, then either ends or draws to the back buffer and the screen. The
 * drawing tests set the width by hand and call draw_wipe() on their own bitmaps.
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include <vector>

#include "app/base/resource.h"
#include "app/display/screen.h"
#include "app/display/screen_layout.h"
#include "app/loop/ticks.h"
#include "play/opening_wipe.h"
#include "support/headless.h"
#include "support/stand_in_art.h"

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
    // The tick count runs on from mark to mark, and the check before each step proves that no step
    // earlier than the 94th covers the screen.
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

// Each pass runs its batch of ticks before the test against the screen's
// width, and a pass that ends the wipe draws nothing. The screen is cleared
// before every pass, so its corner shows whether that pass drew.
TEST_F(WipeScreenTest, EndsOnTheBatchThatCoversTheScreenWithoutDrawingIt) {
  // The corner is the top right pixel, which lies inside the new strip, so it takes the frame's
  // colour once a pass has drawn.
  struct Pass {
    int ticks;
    bool ended;
    int screen_corner, back_buffer_corner;
  };
  struct Case {
    const char* name;
    bool esc_held;
    std::vector<Pass> passes;
  };
  const int frame_colour = FRAME_COLOUR;
  const int screen_start = StandInArt::SCREEN_START;
  const int buffer_start = StandInArt::BACK_BUFFER_START;
  const Case cases[] = {
      {"93 ticks draw, the 94th covers",
       false,
       {{93, false, frame_colour, frame_colour}, {1, true, screen_start, frame_colour}}},
      {"200 ticks at once run as one batch", false, {{200, true, screen_start, buffer_start}}},
      {"ESC held from the start", true, {{1, true, screen_start, buffer_start}}},
  };
  for (const Case& c : cases) {
    // Cleared for each case and not for each pass, so in the first case it still holds the drawing
    // of the pass before the one that ends.
    clear_to_color(g_back_buffer, buffer_start);
    key[KEY_ESC] = c.esc_held;
    screen = nullptr;
    OpeningWipeScreen wipe(frame);
    art.show_screen();
    for (const Pass& p : c.passes) {
      clear_to_color(screen, screen_start);
      g_ticks.store(p.ticks);
      bool ended = false;
      // The batch counts in full even when the screen is covered part of the way through: 200
      // ticks are reported although 94 are enough.
      EXPECT_EQ(run_tick_pass(wipe, ended), p.ticks) << c.name;
      EXPECT_EQ(ended, p.ended) << c.name;
      EXPECT_EQ(getpixel(screen, W - 1, 0), p.screen_corner) << c.name;
      EXPECT_EQ(getpixel(g_back_buffer, W - 1, 0), p.back_buffer_corner) << c.name;
    }
  }
}

TEST(WipeDrawing, MirrorsTheOldPictureBesideTheNewStripWithThreeLines) {
  constexpr int H = 8;
  BitmapPtr old_picture = make_test_bitmap(W, H);
  // Neighbouring columns differ, so a mirror off by one shows. Colours 12 to 211 keep clear of the
  // lines' 2, 3 and 5 and of the new picture's 250.
  for (int x = 0; x < W; ++x) vline(old_picture.get(), x, 0, H - 1, 12 + x % 200);
  BitmapPtr frame = make_test_bitmap(W, H, 250);
  BitmapPtr target = make_test_bitmap(W, H, 251);
  blit(old_picture.get(), target.get(), 0, 0, 0, 0, W, H);

  WipeState wipe = start_wipe(W);
  wipe.width = 50;
  draw_wipe(target.get(), wipe, old_picture.get(), frame.get());

  // This column is itself a line, with the new strip to its right and the old picture folded back
  // to its left: column edge - 2 shows old column edge + 2. At a width of 50 the fold ends in the
  // third line, at W - 100.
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
  // Twice 300 is more than the screen's width, so the fold would begin left of column 0. That
  // column must then show the old picture's 20 and not the target's 251.
  wipe.width = 300;
  draw_wipe(target.get(), wipe, old_picture.get(), frame.get());
  EXPECT_EQ(getpixel(target.get(), 0, 0), 20);
  EXPECT_EQ(getpixel(target.get(), W - 1, 0), 250);
}

}  // namespace
