#include <gtest/gtest.h>

#include <allegro.h>

#include <memory>
#include <vector>

#include "app/screen_copy.h"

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
    EXPECT_EQ(copy_changed_rows(b.get(), a.get()), 0) << c.name << ": a second copy finds nothing left";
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
  EXPECT_EQ(as_pairs(changed_row_runs(frame.get(), shown.get())), (std::vector<std::pair<int, int>>{{4, 1}}));
  EXPECT_EQ(copy_changed_rows(frame.get(), shown.get()), 1);
  EXPECT_EQ(getpixel(shown.get(), 5, 4), 1);

  clear_to_color(shown.get(), 1);
  EXPECT_EQ(copy_changed_rows(frame.get(), shown.get()), 1) << "only row 2 differs from a clear to 1";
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
  const Case cases[] = {
      {8, 3, 200}, {15, 0x0421, 0x7C21}, {16, 0x0841, 0xF841}, {24, 0x102030, 0xFF2030}, {32, 0x102030, 0xFF2030}};
  for (const Case& c : cases) {
    Bitmap a = make(c.depth, c.base);
    Bitmap b = make(c.depth, c.base);
    putpixel(b.get(), W - 1, 3, c.changed);
    ASSERT_TRUE(rows_comparable(b.get(), a.get())) << c.depth;
    EXPECT_EQ(as_pairs(changed_row_runs(b.get(), a.get())), (std::vector<std::pair<int, int>>{{3, 1}})) << c.depth;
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

}  // namespace
