// With the symbols on, the five bubbles must be told apart by shape alone:
// on a screen of greys, and by an eye that sees no colour at all.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/display/screen_layout.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"

namespace {

const std::string RUN_DIR = ZIRK_RUN_DIR;

// A pixel belongs to a symbol's visible shape when its grey stands this far
// from the body's grey: a white stroke on the yellow body counts only by
// its dark rim.
constexpr double VISIBLE_GREY_STEP = 0.25;
// Enough pixels to read as a shape at scale 1, and enough differing pixels
// between two shapes that they never pass for one another.
constexpr int SHAPE_PIXELS = 20;
constexpr int DIFFERENT_PIXELS = 16;

using Mask = std::vector<bool>;

struct DatafilePtr {
  DATAFILE* data = load_datafile((RUN_DIR + "/gfx.dat").c_str());
  ~DatafilePtr() {
    if (data) unload_datafile(data);
  }
};

// Luma of a palette entry, 0 to 1, as a greyscale screen shows it.
double grey(const RGB* pal, int index) {
  const RGB& c = pal[index];
  return (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 63.0;
}

struct Bubbles {
  BITMAP* plain[BUBBLE_COLOURS] = {};
  BITMAP* marked[BUBBLE_COLOURS] = {};
  explicit Bubbles(BITMAP* strip) {
    for (int k = 0; k < BUBBLE_COLOURS; ++k) {
      plain[k] = create_bitmap_ex(8, BUBBLE_SIZE, BUBBLE_SIZE);
      marked[k] = create_bitmap_ex(8, BUBBLE_SIZE, BUBBLE_SIZE);
      paint_bubble(plain[k], strip, k + 1, false);
      paint_bubble(marked[k], strip, k + 1, true);
    }
  }
  ~Bubbles() {
    for (int k = 0; k < BUBBLE_COLOURS; ++k) {
      destroy_bitmap(plain[k]);
      destroy_bitmap(marked[k]);
    }
  }
  Bubbles(const Bubbles&) = delete;
  Bubbles& operator=(const Bubbles&) = delete;
};

// Where the symbol shows on colour k's bubble in grey: the pixels it
// changed that stand out from the body.
Mask visible_symbol(const Bubbles& b, int k, const RGB* pal) {
  const double body = grey(pal, bubble_colour(k + 1));
  Mask m(BUBBLE_SIZE * BUBBLE_SIZE, false);
  for (int y = 0; y < BUBBLE_SIZE; ++y)
    for (int x = 0; x < BUBBLE_SIZE; ++x) {
      const int p = getpixel(b.marked[k], x, y);
      m[y * BUBBLE_SIZE + x] =
          p != getpixel(b.plain[k], x, y) && std::fabs(grey(pal, p) - body) >= VISIBLE_GREY_STEP;
    }
  return m;
}

int count(const Mask& m) {
  int n = 0;
  for (bool on : m) n += on;
  return n;
}

int differing(const Mask& a, const Mask& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

TEST(BubbleSymbols, InGreyTheFiveBubblesDifferPairwiseInShape) {
  DatafilePtr file;
  ASSERT_NE(file.data, nullptr) << "cannot load " << RUN_DIR << "/gfx.dat";
  const RGB* pal = static_cast<const RGB*>(file.data[OBJ_GAME_PALETTE].dat);
  const Bubbles bubbles(static_cast<BITMAP*>(file.data[OBJ_BUBBLE_STRIP].dat));
  std::vector<Mask> shapes;
  for (int k = 0; k < BUBBLE_COLOURS; ++k) {
    shapes.push_back(visible_symbol(bubbles, k, pal));
    EXPECT_GE(count(shapes.back()), SHAPE_PIXELS) << "colour " << k + 1 << "'s symbol";
  }
  for (int a = 0; a < BUBBLE_COLOURS; ++a)
    for (int b = a + 1; b < BUBBLE_COLOURS; ++b)
      EXPECT_GE(differing(shapes[a], shapes[b]), DIFFERENT_PIXELS)
          << "colours " << a + 1 << " and " << b + 1 << " carry alike shapes";
}

// The symbol lies on the body; rim, glint and the fill's reach stay the
// template's, and without symbols the bubble is the plain one.
TEST(BubbleSymbols, StayInsideTheBubbleAndOffWithoutTheSetting) {
  DatafilePtr file;
  ASSERT_NE(file.data, nullptr) << "cannot load " << RUN_DIR << "/gfx.dat";
  BITMAP* strip = static_cast<BITMAP*>(file.data[OBJ_BUBBLE_STRIP].dat);
  const Bubbles bubbles(strip);
  constexpr int MIDDLE = BUBBLE_SIZE / 2;
  constexpr int INSIDE_RIM = 11;  // the body's radius less the rim and shadow
  for (int k = 0; k < BUBBLE_COLOURS; ++k)
    for (int y = 0; y < BUBBLE_SIZE; ++y)
      for (int x = 0; x < BUBBLE_SIZE; ++x) {
        const int p = getpixel(bubbles.marked[k], x, y);
        if (p == getpixel(bubbles.plain[k], x, y)) continue;
        const int dx = x - MIDDLE, dy = y - MIDDLE;
        EXPECT_LE(dx * dx + dy * dy, INSIDE_RIM * INSIDE_RIM)
            << "colour " << k + 1 << " at " << x << "," << y;
        EXPECT_TRUE(p == HANDOVER_COLOUR || p == OUTLINE_COLOUR) << p;
      }
}

// The title's bubbles are smaller than the board's; they carry the symbols
// too, and the symbols touch nothing but the bubbles under the menu.
TEST(BubbleSymbols, TheTitleWithSymbolsIsThePlainTitleWithShapesOnItsBubbles) {
  DatafilePtr file;
  ASSERT_NE(file.data, nullptr) << "cannot load " << RUN_DIR << "/gfx.dat";
  BITMAP* plain = static_cast<BITMAP*>(file.data[OBJ_TITLE_BACKGROUND].dat);
  BITMAP* marked = static_cast<BITMAP*>(file.data[OBJ_TITLE_SYMBOLS_BACKGROUND].dat);
  ASSERT_EQ(marked->w, plain->w);
  ASSERT_EQ(marked->h, plain->h);
  // Ten bubbles in the ring and a heap, each with at least a small shape.
  constexpr int TITLE_BUBBLES_SEEN = 12;
  int changed = 0;
  for (int y = 0; y < plain->h; ++y)
    for (int x = 0; x < plain->w; ++x) {
      const int p = getpixel(marked, x, y);
      if (p == getpixel(plain, x, y)) continue;
      ++changed;
      ASSERT_GT(y, TITLE_CONTROLS_Y + TITLE_CONTROLS_LINES * TITLE_CONTROLS_SPACING)
          << "a symbol over the title's text at " << x;
      ASSERT_TRUE(p == HANDOVER_COLOUR || p == OUTLINE_COLOUR) << x << "," << y;
    }
  EXPECT_GE(changed, TITLE_BUBBLES_SEEN * SHAPE_PIXELS);
}

// Every picture of the intro has its bubbles, small and large, marked too.
TEST(BubbleSymbols, EveryIntroPictureHasAMarkedTwin) {
  DatafilePtr file;
  ASSERT_NE(file.data, nullptr) << "cannot load " << RUN_DIR << "/gfx.dat";
  for (int i = 0; i < INTRO_PICTURE_COUNT; ++i) {
    BITMAP* plain = static_cast<BITMAP*>(file.data[OBJ_INTRO_FIRST + i].dat);
    BITMAP* marked = static_cast<BITMAP*>(file.data[OBJ_INTRO_SYMBOLS_FIRST + i].dat);
    ASSERT_EQ(marked->w, plain->w);
    int changed = 0;
    for (int y = 0; y < plain->h; ++y)
      for (int x = 0; x < plain->w; ++x) changed += getpixel(marked, x, y) != getpixel(plain, x, y);
    EXPECT_GE(changed, SHAPE_PIXELS) << "intro picture " << i;
  }
}

}  // namespace
