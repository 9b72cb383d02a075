/*
 * Checks the table of pictures that load_images() builds from a datafile, and the check that a
 * datafile holds the expected objects. Both are fed by FakeDatafile, so "gfx.dat" is not needed.
 * The table tests work on globals: the fixture points g_data at its fake before loading, and frees
 * the pictures before the fake goes away. The fake clears each bitmap to 100 plus its object
 * number, so a pixel can tell where a copy came from. The check is tried on one fresh fake per
 * case, with one object spoilt and the whole message compared.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include "app/media/datafile_check.h"
#include "app/media/images.h"
#include "fake_datafile.h"

namespace {

class ImageTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // load_images() takes no argument and reads from g_data, so this has to be set first.
    g_data = fake.data();
    load_images();
  }
  void TearDown() override {
    // TearDown() runs before the member fake is destroyed, so g_data does not outlast the bitmaps
    // it leads to.
    free_images();
    g_data = nullptr;
  }
  FakeDatafile fake;
};

TEST_F(ImageTableTest, EachBubbleIsTheTemplateWithOnlyItsBodyRecoloured) {
  BITMAP* strip = fake.bitmap(OBJ_BUBBLE_STRIP);
  // Palette index of board colours 1 to 5.
  const int body_index[] = {0, 6, 7, 8, 9, 10};
  // Colours count from 1; entry 0 of body_index is a filler, so colour 1 is index 6 and colour 5
  // is index 10. The same number, added to the strip's slot, gives the bubble's slot.
  for (int colour = 1; colour <= 5; ++colour) {
    BITMAP* bubble = g_images[SLOT_BUBBLE_STRIP + colour];
    ASSERT_NE(bubble, nullptr);
    ASSERT_EQ(bubble->w, BUBBLE_SIZE);
    ASSERT_EQ(bubble->h, BUBBLE_SIZE);
    int body_pixels = 0;
    for (int y = 0; y < BUBBLE_SIZE; ++y)
      for (int x = 0; x < BUBBLE_SIZE; ++x) {
        const int before = getpixel(strip, x, y);
        const int after = getpixel(bubble, x, y);
        if (before == FakeDatafile::BODY) {
          EXPECT_EQ(after, body_index[colour]) << x << "," << y;
          ++body_pixels;
        } else {
          EXPECT_EQ(after, before) << x << "," << y;
        }
      }
    // The body is a disc of radius 13, about 530 pixels less the shine, plus a band to the edge.
    // The bound makes sure that the loop met real body pixels.
    EXPECT_GT(body_pixels, 300);
  }
}

// Each colour's symbol cell is laid over that colour's bubble, its clear
// pixels letting the fill through; turning the symbols off paints the plain
// bubbles again, and the setting holds for the next load.
TEST_F(ImageTableTest, TheSymbolsGoOnAndOffTheBubblesOfTheirColour) {
  BITMAP* strip = fake.bitmap(OBJ_BUBBLE_STRIP);
  constexpr int MARK = 200;  // one stroke per colour, at a row of its own
  // Each stroke covers columns 8 to 23 of its own cell at row 8 + k, so a symbol laid over the
  // wrong bubble shows up in the wrong row.
  for (int k = 0; k < BUBBLE_COLOURS; ++k)
    hline(strip, (FIRST_SYMBOL_CELL + k) * BUBBLE_SIZE + 8, 8 + k,
          (FIRST_SYMBOL_CELL + k) * BUBBLE_SIZE + 23, MARK);
  // SetUp() has loaded the strip as it was without the strokes, so it has to be loaded again.
  free_images();
  load_images();
  const auto expect_bubbles = [](bool symbols, const char* when) {
    for (int k = 0; k < BUBBLE_COLOURS; ++k) {
      BITMAP* bubble = g_images[SLOT_BUBBLE_FIRST + k];
      // Column 16 crosses the middle of a stroke and lies clear of the shine, which reaches column
      // 14, so it shows either the mark or the fill.
      for (int row = 0; row < BUBBLE_COLOURS; ++row) {
        const bool stroke = symbols && row == k;
        EXPECT_EQ(getpixel(bubble, 16, 8 + row), stroke ? MARK : bubble_colour(k + 1))
            << when << ": colour " << k + 1 << ", row " << 8 + row;
      }
      EXPECT_EQ(getpixel(bubble, 16, 20), bubble_colour(k + 1)) << when;
    }
  };
  expect_bubbles(false, "off by default");
  set_bubble_symbols(true);
  EXPECT_TRUE(bubble_symbols_on());
  expect_bubbles(true, "turned on");
  set_bubble_symbols(false);
  expect_bubbles(false, "turned off");
  set_bubble_symbols(true);
  free_images();
  EXPECT_TRUE(bubble_symbols_on()) << "the setting outlives the images";
  load_images();
  expect_bubbles(true, "loaded with the symbols on");
  // The setting survives free_images(), so left on it would reach tests that run later in the same
  // process.
  set_bubble_symbols(false);
}

TEST_F(ImageTableTest, PopFramesKeepTheirColoursThoughTheBodyTouchesTheCellEdge) {
  BITMAP* copy = g_images[SLOT_BUBBLE_STRIP];
  // The 96 columns are three cells of 32: the template and the two pop frames. The frames are
  // painted in the body's own index, so recolouring that spread over the strip would change them.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 96; ++x)
      ASSERT_EQ(getpixel(copy, x, y), getpixel(fake.bitmap(OBJ_BUBBLE_STRIP), x, y))
          << x << "," << y;
}

TEST_F(ImageTableTest, CopiesLandInTheirSlotsAndSlotNineStaysEmpty) {
  struct Case {
    int slot;
    int object;
  };
  // The figure sheets, the three flyer frames, the stamp, the game-over
  // picture and the first and last intro pictures.
  const Case cases[] = {{0, 24}, {1, 25}, {4, 4},  {5, 5},  {6, 6},
                        {7, 1},  {8, 3},  {10, 8}, {21, 19}};
  // The bottom right pixel is enough to name the source: slot 8 must show 103, which is object 3.
  for (const Case& c : cases) {
    BITMAP* copy = g_images[c.slot];
    BITMAP* source = fake.bitmap(c.object);
    ASSERT_NE(copy, nullptr) << c.slot;
    EXPECT_NE(copy, source) << "slot " << c.slot << " must be a copy";
    EXPECT_EQ(copy->w, source->w);
    EXPECT_EQ(copy->h, source->h);
    EXPECT_EQ(getpixel(copy, copy->w - 1, copy->h - 1), 100 + c.object) << c.slot;
  }
  EXPECT_EQ(g_images[9], nullptr);
  // The font is not copied: g_font is the very pointer that the fake holds.
  EXPECT_EQ(g_font, font);
}

TEST_F(ImageTableTest, PanelsHaveAThreePixelBorderAroundTheCalmFill) {
  struct Case {
    int slot;
    int w, h;
  };
  for (const Case& c : {Case{SLOT_BOTTOM_PANEL, 400, 12}, Case{SLOT_SIDE_PIECE, 32, 270}}) {
    BITMAP* panel = g_images[c.slot];
    ASSERT_EQ(panel->w, c.w);
    ASSERT_EQ(panel->h, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        // For the 400 x 12 panel the fill, index 1, is x 3 to 396 and y 3 to 8; the rest is the
        // border, index 5.
        const bool inside = x >= 3 && x < c.w - 3 && y >= 3 && y < c.h - 3;
        ASSERT_EQ(getpixel(panel, x, y), inside ? 1 : 5)
            << "slot " << c.slot << " at " << x << "," << y;
      }
  }
}

TEST_F(ImageTableTest, FreeingEmptiesEverySlotAndIsSafeTwice) {
  free_images();
  for (BITMAP* slot : g_images) EXPECT_EQ(slot, nullptr);
  free_images();
}

TEST(DatafileCheck, AcceptsTheExpectedLayout) {
  FakeDatafile fake;
  EXPECT_EQ(check_datafile(fake.data()), "");
}

TEST(DatafileCheck, NamesTheFirstObjectThatIsWrong) {
  struct Case {
    const char* what;
    void (*spoil)(FakeDatafile&);
    const char* expected;
  };
  // The lambdas capture nothing, so they fit a plain function pointer. A bitmap set at a second
  // index, or replaced there, is still destroyed once, as the fake keeps a list of those it
  // created. Truncating just puts DAT_END at that index; the objects behind it stay in memory.
  const Case cases[] = {
      {"truncated", [](FakeDatafile& f) { f.truncate_at(15); },
       "gfx.dat object 15 (an intro picture) is missing: the file is truncated"},
      {"palette where a bitmap belongs",
       [](FakeDatafile& f) { f.set_object(7, f.data()[21].dat, DAT_PALETTE); },
       "gfx.dat object 7 (a bitmap) should be a bitmap"},
      {"bitmap where the font belongs",
       [](FakeDatafile& f) { f.set_object(2, f.bitmap(3), DAT_BITMAP); },
       "gfx.dat object 2 (the font) should be a font"},
      {"game palette missing", [](FakeDatafile& f) { f.set_object(21, f.bitmap(3), DAT_BITMAP); },
       "gfx.dat object 21 (the game palette) should be a palette"},
      {"small background", [](FakeDatafile& f) { f.set_bitmap(26, 400, 399); },
       "gfx.dat object 26 (the title background) should be at least 400 x 400 but is 400 x 399"},
      // A strip of the pop frames alone, without the symbols.
      {"narrow bubble strip", [](FakeDatafile& f) { f.set_bitmap(0, 96, 32); },
       "gfx.dat object 0 (the bubble strip) should be at least 256 x 32 but is 96 x 32"},
      {"no title with symbols", [](FakeDatafile& f) { f.truncate_at(31); },
       "gfx.dat object 31 (the title background with symbols) is missing: the file is "
       "truncated"},
      {"figure sheet of one frame", [](FakeDatafile& f) { f.set_bitmap(25, 70, 75); },
       "gfx.dat object 25 (the worried figure sheet) should be at least 140 x 75 but is 70 x 75"},
      // A file of the game before it had an options screen.
      {"no options art", [](FakeDatafile& f) { f.truncate_at(44); },
       "gfx.dat object 44 (a bitmap) is missing: the file is truncated"},
      {"small controls background", [](FakeDatafile& f) { f.set_bitmap(47, 399, 400); },
       "gfx.dat object 47 (the controls background) should be at least 400 x 400 but is 399 x "
       "400"},
      {"short options row", [](FakeDatafile& f) { f.set_bitmap(48, 360, 25); },
       "gfx.dat object 48 (the lit options row) should be at least 360 x 26 but is 360 x 25"},
  };
  for (const Case& c : cases) {
    FakeDatafile fake;
    c.spoil(fake);
    EXPECT_EQ(check_datafile(fake.data()), c.expected) << c.what;
  }
}

}  // namespace
