#include <gtest/gtest.h>

#include <allegro.h>

#include <memory>
#include <vector>

#include "app/display/display_scale.h"
#include "app/display/platform/frame_copy.h"
#include "app/display/screen_copy.h"

namespace {

constexpr int W = 6;
constexpr int H = 8;

struct BitmapDeleter {
  void operator()(BITMAP* b) const { destroy_bitmap(b); }
};
using Bitmap = std::unique_ptr<BITMAP, BitmapDeleter>;

Bitmap make(int depth, int colour) {
  Bitmap b(create_bitmap_ex(depth, W, H));
  clear_to_color(b.get(), colour);
  return b;
}

bool same_pixels(BITMAP* a, BITMAP* b) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (getpixel(a, x, y) != getpixel(b, x, y)) return false;
  return true;
}

std::vector<std::pair<int, int>> as_pairs(const std::vector<RowRun>& runs) {
  std::vector<std::pair<int, int>> pairs;
  for (const RowRun& r : runs) pairs.push_back({r.top, r.rows});
  return pairs;
}

// Frame A is all colour 1; frame B repaints a few pixels of it. Presenting B
// over A must send exactly the rows those pixels lie on, in runs.
TEST(ScreenCopy, SendsOnlyTheRowsThatChangedInRuns) {
  struct Pixel {
    int x, y;
  };
  struct Case {
    const char* name;
    std::vector<Pixel> repainted;
    std::vector<std::pair<int, int>> runs;  // top, rows
    int copied;
  };
  const Case cases[] = {
      {"nothing", {}, {}, 0},
      {"first pixel", {{0, 0}}, {{0, 1}}, 1},
      {"last pixel of the last row", {{5, 7}}, {{7, 1}}, 1},
      {"three rows together", {{2, 3}, {0, 4}, {5, 5}}, {{3, 3}}, 3},
      {"two apart", {{1, 1}, {4, 1}, {3, 6}}, {{1, 1}, {6, 1}}, 2},
      {"every row", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {0, 6}, {1, 7}}, {{0, 8}}, 8},
  };
  for (const Case& c : cases) {
    Bitmap a = make(8, 1);
    Bitmap b = make(8, 1);
    for (const Pixel& p : c.repainted) putpixel(b.get(), p.x, p.y, 200);
    ASSERT_TRUE(rows_comparable(b.get(), a.get()));
    EXPECT_EQ(as_pairs(changed_row_runs(b.get(), a.get())), c.runs) << c.name;
    EXPECT_EQ(copy_changed_rows(b.get(), a.get()), c.copied) << c.name;
    EXPECT_TRUE(same_pixels(a.get(), b.get())) << c.name;
    EXPECT_EQ(copy_changed_rows(b.get(), a.get()), 0)
        << c.name << ": a second copy finds nothing left";
  }
}

// Anything drawn on the shown bitmap from elsewhere (a hand-over clear, the
// mouse pointer) is found and painted over by the next copy, as a full blit
// would.
TEST(ScreenCopy, RepaintsWhatWasDrawnOverTheShownPicture) {
  Bitmap frame = make(8, 1);
  putpixel(frame.get(), 2, 2, 7);
  Bitmap shown = make(8, 0);
  EXPECT_EQ(copy_changed_rows(frame.get(), shown.get()), 8);

  putpixel(shown.get(), 5, 4, 9);
  EXPECT_EQ(as_pairs(changed_row_runs(frame.get(), shown.get())),
            (std::vector<std::pair<int, int>>{{4, 1}}));
  EXPECT_EQ(copy_changed_rows(frame.get(), shown.get()), 1);
  EXPECT_EQ(getpixel(shown.get(), 5, 4), 1);

  clear_to_color(shown.get(), 1);
  EXPECT_EQ(copy_changed_rows(frame.get(), shown.get()), 1)
      << "only row 2 differs from a clear to 1";
  clear_to_color(shown.get(), 0);
  EXPECT_EQ(copy_changed_rows(frame.get(), shown.get()), 8);
  EXPECT_TRUE(same_pixels(shown.get(), frame.get()));
}

// Wider pixels: a change in the last pixel of a row, whose bytes lie beyond
// the first W bytes, still counts.
TEST(ScreenCopy, ComparesWholeRowsAtEveryDepth) {
  struct Case {
    int depth, base, changed;
  };
  const Case cases[] = {{8, 3, 200},
                        {15, 0x0421, 0x7C21},
                        {16, 0x0841, 0xF841},
                        {24, 0x102030, 0xFF2030},
                        {32, 0x102030, 0xFF2030}};
  for (const Case& c : cases) {
    Bitmap a = make(c.depth, c.base);
    Bitmap b = make(c.depth, c.base);
    putpixel(b.get(), W - 1, 3, c.changed);
    ASSERT_TRUE(rows_comparable(b.get(), a.get())) << c.depth;
    EXPECT_EQ(as_pairs(changed_row_runs(b.get(), a.get())),
              (std::vector<std::pair<int, int>>{{3, 1}}))
        << c.depth;
    EXPECT_EQ(copy_changed_rows(b.get(), a.get()), 1) << c.depth;
    EXPECT_EQ(getpixel(a.get(), W - 1, 3), c.changed) << c.depth;
  }
}

TEST(ScreenCopy, RowsOfOtherSizesOrDepthsAreNotCompared) {
  Bitmap eight = make(8, 0);
  Bitmap sixteen = make(16, 0);
  Bitmap narrower(create_bitmap_ex(8, W - 1, H));
  Bitmap shorter(create_bitmap_ex(8, W, H - 1));
  EXPECT_FALSE(rows_comparable(eight.get(), sixteen.get()));
  EXPECT_FALSE(rows_comparable(eight.get(), narrower.get()));
  EXPECT_FALSE(rows_comparable(eight.get(), shorter.get()));
  EXPECT_TRUE(rows_comparable(eight.get(), make(8, 5).get()));
}

// The window's scale keeps about the share of the screen 400 lines take on a
// 1080-line desktop, and never makes a window wider than the desktop.
TEST(WindowScale, FollowsTheDesktopHeightInWholeSteps) {
  struct Case {
    int w, h, factor;
  };
  const Case cases[] = {
      {0, 0, 1},       {-1, -1, 1},     {640, 480, 1},   {1920, 1080, 1}, {2560, 1440, 1},
      {3840, 2159, 1}, {3840, 2160, 2}, {5120, 2880, 2}, {3840, 3240, 3}, {7680, 4320, 4},
      {0, 2160, 2},    {799, 2160, 1},  {800, 2160, 2},  {1199, 3240, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scale_for_desktop(c.w, c.h), c.factor) << c.w << " x " << c.h;
}

// Full screen and the largest window: the largest whole factor whose picture
// the desktop holds both ways.
TEST(WindowScale, TheLargestIsTheWholeFactorTheDesktopHoldsBothWays) {
  struct Case {
    int w, h, factor;
  };
  const Case cases[] = {
      {0, 0, 1},       {640, 480, 1},   {799, 1080, 1},  {1920, 799, 1},  {1920, 1080, 2},
      {2560, 1440, 3}, {1920, 1200, 3}, {3840, 2160, 5}, {1600, 2400, 4}, {7680, 4320, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(largest_scale_for_desktop(c.w, c.h), c.factor) << c.w << " x " << c.h;
}

TEST(WindowScale, StepsOneAtATimeBetweenOneAndTheLargest) {
  struct Case {
    int scale, step, largest, expected;
  };
  const Case cases[] = {
      {1, +1, 2, 2}, {2, +1, 2, 2}, {2, -1, 2, 1}, {1, -1, 2, 1},
      {1, +1, 1, 1}, {4, -1, 5, 3}, {5, +1, 2, 2}, {1, +1, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stepped_scale(c.scale, c.step, c.largest), c.expected)
        << c.scale << " by " << c.step << " up to " << c.largest;
}

// Every pixel becomes an n x n block of its own value; nothing is blended.
TEST(ScreenCopy, EnlargesEachPixelToABlockAtEveryDepth) {
  struct Case {
    int depth, n;
  };
  const Case cases[] = {{8, 1},  {8, 2},  {8, 3},  {15, 2}, {16, 2},
                        {24, 2}, {24, 3}, {32, 2}, {32, 4}};
  for (const Case& c : cases) {
    Bitmap source(create_bitmap_ex(c.depth, W, H));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        putpixel(source.get(), x, y, makecol_depth(c.depth, 40 * x + 3, 30 * y + 5, 77));
    Bitmap target(create_bitmap_ex(c.depth, W * c.n, H * c.n));
    clear_to_color(target.get(), makecol_depth(c.depth, 255, 255, 255));
    enlarge(source.get(), target.get(), c.n);
    int wrong = 0;
    for (int y = 0; y < H * c.n; ++y)
      for (int x = 0; x < W * c.n; ++x)
        if (getpixel(target.get(), x, y) != getpixel(source.get(), x / c.n, y / c.n)) ++wrong;
    EXPECT_EQ(wrong, 0) << "depth " << c.depth << ", n " << c.n;
  }
}

TEST(ScreenCopy, EnlargesTwoPixelsByTwo) {
  Bitmap source(create_bitmap_ex(8, 2, 1));
  putpixel(source.get(), 0, 0, 5);
  putpixel(source.get(), 1, 0, 9);
  Bitmap target(create_bitmap_ex(8, 4, 2));
  enlarge(source.get(), target.get(), 2);
  for (int y = 0; y < 2; ++y) {
    const unsigned char* row = target->line[y];
    EXPECT_EQ(std::vector<int>(row, row + 4), (std::vector<int>{5, 5, 9, 9})) << "row " << y;
  }
}

// The whole copy to the screen at scale 2: the screen is twice the picture's
// size and shows it enlarged, also after a second, changed frame.
class ScaledScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    display_.reset(create_bitmap_ex(8, 2 * W, 2 * H));
    clear_to_color(display_.get(), 0);
    screen = display_.get();
    set_display_scale(2);
  }
  void TearDown() override {
    set_display_scale(1);
    screen = nullptr;
  }
  bool shows_enlarged(BITMAP* picture) {
    for (int y = 0; y < 2 * H; ++y)
      for (int x = 0; x < 2 * W; ++x)
        if (getpixel(screen, x, y) != getpixel(picture, x / 2, y / 2)) return false;
    return true;
  }
  Bitmap display_;
};

TEST_F(ScaledScreen, ShowsEveryFrameEnlarged) {
  Bitmap frame = make(8, 1);
  putpixel(frame.get(), 0, 0, 7);
  putpixel(frame.get(), W - 1, H - 1, 8);
  copy_to_screen(frame.get());
  EXPECT_TRUE(shows_enlarged(frame.get()));
  putpixel(frame.get(), 3, 4, 9);
  copy_to_screen(frame.get());
  EXPECT_TRUE(shows_enlarged(frame.get()));
  EXPECT_EQ(getpixel(screen, 7, 9), 9);
  EXPECT_EQ(getpixel(screen, 8, 9), 1);
}

// Frame after frame into a readable window of twice the size: only the rows
// that changed since the last picture and that the window does not show, or,
// after a drawing on the window, that it no longer shows, are sent, each as
// its whole block.
TEST(ScaledCopy, SendsOnlyChangedOrOverdrawnRowsAsBlocks) {
  Bitmap window(create_bitmap_ex(8, 2 * W, 2 * H));
  clear_to_color(window.get(), 0);
  Bitmap frame = make(8, 1);
  ScaledCopy copy;
  const auto shows = [&](BITMAP* picture) {
    for (int y = 0; y < 2 * H; ++y)
      for (int x = 0; x < 2 * W; ++x)
        if (getpixel(window.get(), x, y) != getpixel(picture, x / 2, y / 2)) return false;
    return true;
  };
  EXPECT_EQ(copy.copy(frame.get(), window.get(), 2, true), H) << "the first picture whole";
  EXPECT_TRUE(shows(frame.get()));
  EXPECT_EQ(copy.copy(frame.get(), window.get(), 2, true), 0) << "the same picture again";

  putpixel(frame.get(), 4, 2, 9);
  putpixel(frame.get(), 0, 3, 9);
  putpixel(frame.get(), 5, 6, 9);
  EXPECT_EQ(copy.copy(frame.get(), window.get(), 2, true), 3);
  EXPECT_TRUE(shows(frame.get()));

  clear_to_color(window.get(), 255);
  copy.overdrawn();
  EXPECT_EQ(copy.copy(frame.get(), window.get(), 2, true), H) << "a hand-over clear of the window";
  EXPECT_TRUE(shows(frame.get()));

  // Comparing the whole window every frame costs more than the frame at
  // large scales: a drawing is looked for only once announced.
  putpixel(window.get(), 11, 10, 200);
  EXPECT_EQ(copy.copy(frame.get(), window.get(), 2, true), 0) << "a drawing not announced";
  copy.overdrawn();
  EXPECT_EQ(copy.copy(frame.get(), window.get(), 2, true), 1) << "a pixel drawn over the window";
  EXPECT_TRUE(shows(frame.get()));
  EXPECT_EQ(copy.copy(frame.get(), window.get(), 2, true), 0) << "announced once, compared once";

  EXPECT_EQ(copy.copy(frame.get(), window.get(), 2, false), H)
      << "a window that cannot be read gets it all";
  EXPECT_TRUE(shows(frame.get()));
}

// The window's format costs per pixel sent: a change sends only the columns
// that differ, here 2 and 3 of the picture, 4 to 7 of the window.
TEST(ScaledCopy, SendsOnlyTheColumnsThatDiffer) {
  Bitmap window(create_bitmap_ex(8, 2 * W, 2 * H));
  Bitmap frame = make(8, 1);
  ScaledCopy copy;
  copy.copy(frame.get(), window.get(), 2, true);
  // Marks in the block's second row, which the copy takes on trust.
  putpixel(window.get(), 3, 5, 50);
  putpixel(window.get(), 8, 5, 51);
  putpixel(frame.get(), 2, 2, 9);
  putpixel(frame.get(), 3, 2, 9);
  EXPECT_EQ(copy.copy(frame.get(), window.get(), 2, true), 1);
  EXPECT_EQ(getpixel(window.get(), 4, 4), 9);
  EXPECT_EQ(getpixel(window.get(), 7, 5), 9);
  EXPECT_EQ(getpixel(window.get(), 3, 5), 50) << "left of the change";
  EXPECT_EQ(getpixel(window.get(), 8, 5), 51) << "right of the change";
}

TEST(ScaledCopy, APictureOfAnotherSizeStartsAfresh) {
  Bitmap window(create_bitmap_ex(8, 3 * W, 3 * H));
  ScaledCopy copy;
  Bitmap frame = make(8, 4);
  EXPECT_EQ(copy.copy(frame.get(), window.get(), 3, true), H);
  Bitmap smaller(create_bitmap_ex(8, W, H - 2));
  clear_to_color(smaller.get(), 6);
  // A window of another size than the enlarged picture is not compared.
  EXPECT_EQ(copy.copy(smaller.get(), window.get(), 3, true), H - 2);
  EXPECT_EQ(getpixel(window.get(), 3 * W - 1, 3 * (H - 2) - 1), 6);
  EXPECT_EQ(getpixel(window.get(), 0, 3 * (H - 2)), 4) << "below the smaller picture";
}

}  // namespace
