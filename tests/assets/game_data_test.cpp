// The generated data files: what the game reads at every index, whether the
// pictures work the way the screens draw them, and whether the sounds load.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/datafile_check.h"
#include "app/images.h"
#include "app/palette_indices.h"
#include "app/resource.h"
#include "app/screen_layout.h"
#include "support/headless.h"

namespace {

// Loads the generated data file once for a group of tests and compares its objects, palettes and
// pictures with the constants the game draws by; the sounds and the splash picture are loaded
// straight from the run directory. Pixels are read as palette indices, so a check of brightness or
// likeness first looks the index up in a palette, while a check of shape compares the indices
// themselves. The tests share one loaded file and treat it as read-only: whatever has to be
// painted on is a copy or a new bitmap. RUN_DIR carries no closing slash, so each path adds its
// own.
const std::string RUN_DIR = ZIRK_RUN_DIR;
// The height of a line of the game's text, as far as the backgrounds go.
constexpr int TEXT_ROW_HEIGHT = 20;

// Allegro palette components run from 0 to 63 and the weights add up to 1, so the result runs from
// 0 (black) to 63 (white). The thresholds of 25 and 30 in the tests are steps on this scale.
double luminance(const RGB& c) { return 0.30 * c.r + 0.59 * c.g + 0.11 * c.b; }
// The components are promoted to int before the subtraction, so a negative difference does not
// wrap. The largest result is black against white, 63 times the root of 3, about 109.
double distance(const RGB& a, const RGB& b) {
  return std::sqrt(
      double((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)));
}

// Owns the data file for the whole suite. Pointers got through bitmap and game_palette point into
// it: they must not be freed, and they end with TearDownTestSuite.
class GameData : public ::testing::Test {
 protected:
  // The path is a temporary string that lives until the call returns, long enough for c_str. A
  // failed load leaves null here, which SetUp then reports for each test.
  static void SetUpTestSuite() { data_ = load_datafile((RUN_DIR + "/gfx.dat").c_str()); }
  static void TearDownTestSuite() {
    if (data_) unload_datafile(data_);
    data_ = nullptr;
  }
  // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can index data_
  // without a check of their own.
  void SetUp() override { ASSERT_NE(data_, nullptr) << "cannot load " << RUN_DIR << "/gfx.dat"; }

  // The cast checks nothing: the index must be that of a bitmap object. The table test below
  // compares the type before it calls this.
  static BITMAP* bitmap(int object) { return static_cast<BITMAP*>(data_[object].dat); }
  static const RGB* game_palette() { return static_cast<const RGB*>(data_[OBJ_GAME_PALETTE].dat); }

  // The copy of the template the game recolours, filled as the game fills it.
  static BitmapPtr recoloured_template(int colour) {
    BitmapPtr b = make_test_bitmap(BUBBLE_SIZE, BUBBLE_SIZE);
    // Copies just the first cell of the strip, so the fill works on a bitmap of its own and the
    // shared strip keeps its grey for the next colour.
    blit(bitmap(OBJ_BUBBLE_STRIP), b.get(), 0, 0, 0, 0, BUBBLE_SIZE, BUBBLE_SIZE);
    // The fill starts at the centre and replaces the connected area that has the centre's colour.
    // Body pixels cut off from the centre by shading would therefore keep their grey.
    floodfill(b.get(), BUBBLE_SIZE / 2, BUBBLE_SIZE / 2, colour);
    return b;
  }

  static DATAFILE* data_;
};

DATAFILE* GameData::data_ = nullptr;

TEST_F(GameData, PassesTheGamesOwnStartUpCheck) { EXPECT_EQ(check_datafile(data_), ""); }

TEST_F(GameData, HoldsExactlyTheObjectsInTheirOrder) {
  struct Expected {
    int object;
    int type;
    int w, h;  // 0: any size
  };
  // The strip's 256 by 32 pixels are eight cells of 32. A figure sheet of 140 by 75 holds two
  // frames of 70, side by side.
  const Expected table[] = {
      {OBJ_BUBBLE_STRIP, DAT_BITMAP, 256, 32},
      {OBJ_STAMP, DAT_BITMAP, 0, 0},
      {OBJ_FONT, DAT_FONT, 0, 0},
      {OBJ_GAME_OVER_PICTURE, DAT_BITMAP, 400, 400},
      {OBJ_FLYER_0, DAT_BITMAP, 0, 0},
      {OBJ_FLYER_0 + 1, DAT_BITMAP, 0, 0},
      {OBJ_FLYER_0 + 2, DAT_BITMAP, 0, 0},
      {OBJ_COLUMN_MARKER, DAT_BITMAP, 0, 0},
      {OBJ_INTRO_PALETTE, DAT_PALETTE, 0, 0},
      {OBJ_GAME_PALETTE, DAT_PALETTE, 0, 0},
      {OBJ_SCORES_BACKGROUND, DAT_BITMAP, 400, 400},
      {OBJ_NAME_BACKGROUND, DAT_BITMAP, 400, 400},
      {OBJ_FIGURE, DAT_BITMAP, 140, 75},
      {OBJ_FIGURE_WORRIED, DAT_BITMAP, 140, 75},
      {OBJ_TITLE_BACKGROUND, DAT_BITMAP, 400, 400},
      {OBJ_QUIT_HIGHLIGHTED, DAT_BITMAP, 0, 0},
      {OBJ_QUIT_NORMAL, DAT_BITMAP, 0, 0},
      {OBJ_PLAY_HIGHLIGHTED, DAT_BITMAP, 0, 0},
      {OBJ_PLAY_NORMAL, DAT_BITMAP, 0, 0},
      {OBJ_TITLE_SYMBOLS_BACKGROUND, DAT_BITMAP, 400, 400},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE("object " + std::to_string(e.object));
    // Must be fatal: the lines below cast the object's data to a bitmap, which would be
    // meaningless for another type.
    ASSERT_EQ(data_[e.object].type, e.type);
    if (e.type != DAT_BITMAP) continue;
    EXPECT_EQ(bitmap_color_depth(bitmap(e.object)), 8);
    // A width of 0 skips the height as well, so a size is either given whole or not at all.
    if (e.w) {
      EXPECT_EQ(bitmap(e.object)->w, e.w);
      EXPECT_EQ(bitmap(e.object)->h, e.h);
    }
  }
  // The two intro series are stored as runs of consecutive objects, so each picture is reached by
  // counting up from the first of its series.
  for (int first : {int(OBJ_INTRO_FIRST), int(OBJ_INTRO_SYMBOLS_FIRST)})
    for (int i = 0; i < INTRO_PICTURE_COUNT; ++i) {
      SCOPED_TRACE("intro picture " + std::to_string(i) + " from object " + std::to_string(first));
      ASSERT_EQ(data_[first + i].type, DAT_BITMAP);
      EXPECT_EQ(bitmap(first + i)->w, 400);
      EXPECT_EQ(bitmap(first + i)->h, 400);
    }
  // Allegro closes a loaded data file with an entry of type DAT_END. Finding it right at the count
  // shows that no object was added behind the known ones.
  EXPECT_EQ(data_[DATA_OBJECT_COUNT].type, DAT_END) << "nothing may follow object 43";
}

TEST_F(GameData, GamePaletteKeepsTheColoursTheScreensRelyOn) {
  const RGB* pal = game_palette();
  // Index 255, the one screens hand over on, is white as under the white
  // palette: the fade in from a handed-over screen shows no step.
  EXPECT_EQ(pal[255].r, 63);
  EXPECT_EQ(pal[255].g, 63);
  EXPECT_EQ(pal[255].b, 63);
  // Lines, the timer bar and all text must stand out on the play background.
  for (int line : {LINE_COLOUR, TIMER_BAR_COLOUR, TEXT_COLOUR}) {
    SCOPED_TRACE("index " + std::to_string(line));
    // A grey step of 15 in all three components passes, at about 26.0; a step of 14, at about
    // 24.2, does not.
    EXPECT_GT(distance(pal[line], pal[BACKGROUND_COLOUR]), 25.0);
  }
  // Distance alone could be met by a change of hue, or by text darker than its background. The
  // signed difference asks for text that is clearly the brighter one.
  EXPECT_GT(luminance(pal[TEXT_COLOUR]) - luminance(pal[BACKGROUND_COLOUR]), 30.0);
  // The five bubble colours must be told apart at a glance.
  for (int a = 1; a <= BUBBLE_COLOURS; ++a)
    for (int b = a + 1; b <= BUBBLE_COLOURS; ++b)
      EXPECT_GT(distance(pal[bubble_colour(a)], pal[bubble_colour(b)]), 20.0)
          << "bubble colours " << a << " and " << b;
}

TEST_F(GameData, IntroPaletteIsTheGreyRampTheIntroIsPaintedFor) {
  const RGB* pal = static_cast<const RGB*>(data_[OBJ_INTRO_PALETTE].dat);
  struct Entry {
    int index, grey;
  };
  // The grey is the index divided by 4, rounded down: 127 gives 31 and 128 gives 32. The entries
  // sit at both ends of the ramp and on either side of a step, where a rounding slip would show.
  for (const Entry e : {Entry{0, 0}, Entry{3, 0}, Entry{4, 1}, Entry{127, 31}, Entry{128, 32},
                        Entry{251, 62}, Entry{252, 63}, Entry{255, 63}}) {
    EXPECT_EQ(pal[e.index].r, e.grey) << "index " << e.index;
    EXPECT_EQ(pal[e.index].g, e.grey) << "index " << e.index;
    EXPECT_EQ(pal[e.index].b, e.grey) << "index " << e.index;
  }
}

TEST_F(GameData, FloodFillRecoloursTheWholeBodyAndNothingElse) {
  BITMAP* strip = bitmap(OBJ_BUBBLE_STRIP);
  // The fill takes its target colour from the centre pixel. Were that a shading pixel, the fill
  // would recolour the wrong area, so the test ends here.
  ASSERT_EQ(getpixel(strip, 16, 16), TEMPLATE_BODY_COLOUR);
  int body = 0;
  for (int y = 0; y < BUBBLE_SIZE; ++y)
    for (int x = 0; x < BUBBLE_SIZE; ++x) body += getpixel(strip, x, y) == TEMPLATE_BODY_COLOUR;
  // A disc 32 pixels across has about 804 pixels, so 400 is roughly half the ball and leaves the
  // rest to shading and outline.
  EXPECT_GT(body, 400) << "the body should fill most of the bubble";

  for (int k = 1; k <= BUBBLE_COLOURS; ++k) {
    SCOPED_TRACE("colour " + std::to_string(k));
    BitmapPtr b = recoloured_template(bubble_colour(k));
    int recoloured = 0;
    for (int y = 0; y < BUBBLE_SIZE; ++y)
      for (int x = 0; x < BUBBLE_SIZE; ++x) {
        // Comparing with the untouched strip catches both mistakes: a grey pixel the fill did not
        // reach, and a shading or corner pixel that it changed.
        const int before = getpixel(strip, x, y), after = getpixel(b.get(), x, y);
        if (before == TEMPLATE_BODY_COLOUR) {
          ASSERT_EQ(after, bubble_colour(k))
              << "body pixel (" << x << ", " << y << ") kept its grey";
          ++recoloured;
        } else {
          ASSERT_EQ(after, before) << "shading pixel (" << x << ", " << y << ") changed";
        }
      }
    EXPECT_EQ(recoloured, body);
  }
}

TEST_F(GameData, BubbleTemplateHasShadingAndATransparentCorner) {
  BitmapPtr b = recoloured_template(bubble_colour(1));
  // The corners are read after the fill, so this also shows that the fill did not run out of the
  // ball into the see-through part.
  EXPECT_EQ(getpixel(b.get(), 0, 0), MASK_COLOUR);
  EXPECT_EQ(getpixel(b.get(), 31, 31), MASK_COLOUR);
  // Either of the top two rows will do, so the ball may stop one pixel short of the cell's edge.
  EXPECT_EQ(getpixel(b.get(), 16, 0) != MASK_COLOUR || getpixel(b.get(), 16, 1) != MASK_COLOUR,
            true)
      << "the ball should reach the cell's edge";
  EXPECT_EQ(getpixel(b.get(), 10, 10), HANDOVER_COLOUR) << "a white glint on the lit side";
}

// Pixel counts of one region of a bitmap.
struct Coverage {
  int transparent = 0;
  int painted = 0;
};
// The region must lie inside the bitmap: Allegro's getpixel gives -1 outside it, which would count
// as painted. The two counts add up to w times h.
Coverage coverage(BITMAP* b, int x0, int y0, int w, int h) {
  Coverage c;
  // The conditional picks one of the two counters itself, not a copy, so the increment lands in
  // the structure.
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      (getpixel(b, x, y) == MASK_COLOUR ? c.transparent : c.painted)++;
  return c;
}

TEST_F(GameData, SpritesHaveBothTransparentAndPaintedPixels) {
  struct Sprite {
    const char* what;
    int object;
    int x, y, w, h;  // w 0: the whole bitmap
  };
  const Sprite table[] = {
      {"marked pop frame", OBJ_BUBBLE_STRIP, 32, 0, 32, 32},
      {"burst pop frame", OBJ_BUBBLE_STRIP, 64, 0, 32, 32},
      {"standing figure", OBJ_FIGURE, 0, 0, 70, 75},
      {"stepping figure", OBJ_FIGURE, 70, 0, 70, 75},
      {"worried standing figure", OBJ_FIGURE_WORRIED, 0, 0, 70, 75},
      {"worried stepping figure", OBJ_FIGURE_WORRIED, 70, 0, 70, 75},
      {"stamp", OBJ_STAMP, 0, 0, 0, 0},
      {"flyer 0", OBJ_FLYER_0, 0, 0, 0, 0},
      {"flyer 1", OBJ_FLYER_0 + 1, 0, 0, 0, 0},
      {"flyer 2", OBJ_FLYER_0 + 2, 0, 0, 0, 0},
      {"column marker", OBJ_COLUMN_MARKER, 0, 0, 0, 0},
      {"play", OBJ_PLAY_NORMAL, 0, 0, 0, 0},
      {"play highlighted", OBJ_PLAY_HIGHLIGHTED, 0, 0, 0, 0},
      {"quit", OBJ_QUIT_NORMAL, 0, 0, 0, 0},
      {"quit highlighted", OBJ_QUIT_HIGHLIGHTED, 0, 0, 0, 0},
  };
  for (const Sprite& s : table) {
    SCOPED_TRACE(s.what);
    BITMAP* b = bitmap(s.object);
    // Zero sizes stand for the bitmap's own, which is how the single pictures are measured whole
    // while sheets are measured one frame at a time.
    const Coverage c = coverage(b, s.x, s.y, s.w ? s.w : b->w, s.h ? s.h : b->h);
    // A frame without see-through pixels would be drawn as a solid rectangle over the screen
    // behind it.
    EXPECT_GT(c.transparent, 0);
    EXPECT_GT(c.painted, 20);
  }
}

TEST_F(GameData, FramesOfEachAnimationDiffer) {
  // Compares two regions that start at the given columns and at row 0, and stops at the first
  // difference. Past the edge getpixel gives -1, so columns beyond both bitmaps compare equal,
  // while a narrower picture counts as different where the other still has pixels.
  auto differs = [](BITMAP* a, int ax, BITMAP* b, int bx, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (getpixel(a, ax + x, y) != getpixel(b, bx + x, y)) return true;
    return false;
  };
  // Each picture is compared with the one before it, since a repeat in the sequence would look
  // like a pause. Pictures further apart may be alike.
  for (int i = 1; i < INTRO_PICTURE_COUNT; ++i)
    EXPECT_TRUE(
        differs(bitmap(OBJ_INTRO_FIRST + i - 1), 0, bitmap(OBJ_INTRO_FIRST + i), 0, 400, 400))
        << "intro pictures " << i - 1 << " and " << i;
  for (int i = 1; i < 3; ++i)
    EXPECT_TRUE(differs(bitmap(OBJ_FLYER_0 + i - 1), 0, bitmap(OBJ_FLYER_0 + i), 0,
                        bitmap(OBJ_FLYER_0)->w, bitmap(OBJ_FLYER_0)->h))
        << "flyer frames " << i - 1 << " and " << i;
  // Both sides are the same sheet: columns 0 to 69 are compared with columns 70 to 139.
  for (int sheet : {OBJ_FIGURE, OBJ_FIGURE_WORRIED})
    EXPECT_TRUE(differs(bitmap(sheet), 0, bitmap(sheet), 70, 70, 75))
        << "standing and stepping, object " << sheet;
  EXPECT_TRUE(differs(bitmap(OBJ_FIGURE), 0, bitmap(OBJ_FIGURE_WORRIED), 0, 140, 75));
  EXPECT_TRUE(differs(bitmap(OBJ_PLAY_NORMAL), 0, bitmap(OBJ_PLAY_HIGHLIGHTED), 0, 400,
                      bitmap(OBJ_PLAY_NORMAL)->h));
  EXPECT_TRUE(differs(bitmap(OBJ_QUIT_NORMAL), 0, bitmap(OBJ_QUIT_HIGHLIGHTED), 0, 400,
                      bitmap(OBJ_QUIT_NORMAL)->h));
}

// Text must read wherever the score screens print it: no background pixel
// under it may come close to the text's brightness. The places are the ones
// the game prints at.
TEST_F(GameData, ScoreScreensLeaveTheTextPlacesReadable) {
  // The right and bottom edges are exclusive, as the loops below use them.
  struct Area {
    const char* what;
    int object;
    int x0, y0, x1, y1;
  };
  // The five row tops lie 0 to 4 spacings below the first, and the last row adds one text height.
  // The gaps between rows are inside the area too, so they must also stay clear.
  const Area table[] = {
      // 16 letters, then 5 digits: 70 pixels right of the score column.
      {"score table rows", OBJ_SCORES_BACKGROUND, SCORE_NAME_X, SCORE_FIRST_ROW_Y,
       SCORE_VALUE_X + 70, SCORE_FIRST_ROW_Y + 4 * SCORE_ROW_SPACING + TEXT_ROW_HEIGHT},
      {"typed name", OBJ_NAME_BACKGROUND, 8, NAME_ENTRY_Y, SCREEN_WIDTH - 9,
       NAME_ENTRY_Y + TEXT_ROW_HEIGHT},
      // The chosen row's marker, one letter wide, beside each row.
      {"chosen row marker", OBJ_SCORES_BACKGROUND, SCORE_MARKER_X, SCORE_FIRST_ROW_Y,
       SCORE_MARKER_X + 6, SCORE_FIRST_ROW_Y + 4 * SCORE_ROW_SPACING + TEXT_ROW_HEIGHT},
      // "no replay", nine letters centred.
      {"no replay", OBJ_SCORES_BACKGROUND, SCREEN_WIDTH / 2 - 30, SCORE_NO_REPLAY_Y,
       SCREEN_WIDTH / 2 + 30, SCORE_NO_REPLAY_Y + TEXT_ROW_HEIGHT},
  };
  const RGB* pal = game_palette();
  const double text = luminance(pal[TEXT_COLOUR]);
  for (const Area& a : table) {
    SCOPED_TRACE(a.what);
    BITMAP* b = bitmap(a.object);
    int close = 0;
    // The difference counts in both directions. For text of luminance 60 a background pixel of 40
    // is too close, being 20 away, and one of 30 is far enough.
    for (int y = a.y0; y < a.y1; ++y)
      for (int x = a.x0; x < a.x1; ++x)
        close += std::fabs(luminance(pal[getpixel(b, x, y)]) - text) < 25.0;
    EXPECT_EQ(close, 0);
  }
}

// The keys under the title menu: below the quit item, every line holding keys
// (text colour) and what they do (line colour), and nothing else there as
// bright as either, no bubble, figure or star.
TEST_F(GameData, TitleShowsTheKeysReadablyBelowTheMenu) {
  // The item's bottom edge may touch the first line of keys but not overlap it, as the menu
  // picture is drawn over the same screen.
  EXPECT_LE(QUIT_ITEM_Y + bitmap(OBJ_QUIT_HIGHLIGHTED)->h, TITLE_CONTROLS_Y);
  BITMAP* title = bitmap(OBJ_TITLE_BACKGROUND);
  const RGB* pal = game_palette();
  for (int line = 0; line < TITLE_CONTROLS_LINES; ++line) {
    SCOPED_TRACE("line " + std::to_string(line + 1));
    // Each line is checked over its own text height, starting at its top, and the counters start
    // again so that one full line cannot make up for an empty one.
    const int top = TITLE_CONTROLS_Y + line * TITLE_CONTROLS_SPACING;
    int keys = 0, actions = 0, close = 0, at_the_edges = 0;
    for (int y = top; y < top + TEXT_ROW_HEIGHT; ++y)
      for (int x = 0; x < SCREEN_WIDTH; ++x) {
        // A pixel counts as key, action or other by its exact index. The edge count is separate,
        // so a text pixel near the border is counted in both.
        const int c = getpixel(title, x, y);
        // A line too long for the screen is cut off at its ends.
        if ((c == TEXT_COLOUR || c == LINE_COLOUR) && (x < 4 || x >= SCREEN_WIDTH - 4))
          ++at_the_edges;
        if (c == TEXT_COLOUR)
          ++keys;
        else if (c == LINE_COLOUR)
          ++actions;
        else
          close += luminance(pal[c]) >
                   std::min(luminance(pal[TEXT_COLOUR]), luminance(pal[LINE_COLOUR])) - 25.0;
      }
    // One letter of the game's text has about 40 pixels of ink.
    EXPECT_GT(keys, 3 * 40);
    // The two limits ask for the ink of at least three letters of keys, 120 pixels, and ten
    // letters of description, 400 pixels.
    EXPECT_GT(actions, 10 * 40);
    EXPECT_EQ(close, 0);
    EXPECT_EQ(at_the_edges, 0);
  }
}

TEST_F(GameData, FontCoversEveryCharacterTheGamePrintsAndAccepts) {
  FONT* font = static_cast<FONT*>(data_[OBJ_FONT].dat);
  const int h = text_height(font);
  EXPECT_GE(h, 12);
  EXPECT_LE(h, 30) << "the score table rows are 35 pixels apart";
  const char* printed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890_:;!*?|abcdefghijklmnopqrstuvwxyzSore";
  BitmapPtr canvas = make_test_bitmap(64, 64);
  for (const char* p = printed; *p; ++p) {
    // Allegro prints strings that end in zero, so a single character needs a terminator of its
    // own.
    const char text[2] = {*p, 0};
    // The canvas is reused, so the last character must be wiped first. Index 0 is the mask colour
    // in 8 bits, which coverage counts as see-through, leaving the ink as the painted part.
    clear_to_color(canvas.get(), 0);
    textout_ex(canvas.get(), font, text, 0, 0, TEXT_COLOUR, -1);
    EXPECT_GT(coverage(canvas.get(), 0, 0, 64, 64).painted, 4) << "'" << *p << "' draws no ink";
  }
  // A space has no ink to count, so it stays out of the loop above and is measured by its width.
  EXPECT_GT(text_length(font, " "), 0) << "a space must still advance";
  // A full 16-character name ends 5 pixels before the score column.
  EXPECT_LE(SCORE_NAME_X + text_length(font, "WWWWWWWWWWWWWWWW"), SCORE_VALUE_X - 5);
  // The longest typed name with its cursor fits the screen.
  EXPECT_LE(text_length(font, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM|"), SCREEN_WIDTH);
}

TEST_F(GameData, FontTellsSimilarLettersApart) {
  FONT* font = static_cast<FONT*>(data_[OBJ_FONT].dat);
  // Each call starts from a fresh bitmap and prints at the same origin with a see-through
  // background, so two pictures differ just where their glyphs do.
  auto picture = [font](const char* text) {
    BitmapPtr b = make_test_bitmap(40, 40);
    textout_ex(b.get(), font, text, 0, 0, TEXT_COLOUR, -1);
    return b;
  };
  const char* pairs[][2] = {{"O", "0"}, {"I", "1"}, {"S", "5"}, {"B", "8"},
                            {":", ";"}, {"Z", "2"}, {"_", "-"}};
  for (const auto& pair : pairs) {
    BitmapPtr a = picture(pair[0]), b = picture(pair[1]);
    int different = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) different += getpixel(a.get(), x, y) != getpixel(b.get(), x, y);
    EXPECT_GT(different, 4) << pair[0] << " and " << pair[1];
  }
}

TEST(GameSounds, EachLoadsAndIsShortCleanAndAudible) {
  struct Expected {
    const char* file;
    double min_seconds, max_seconds;
  };
  const Expected table[] = {{"peng.wav", 0.05, 0.5},
                            {"up.wav", 0.1, 1.0},
                            {"paper.wav", 0.2, 1.5},
                            {"orc.wav", 0.5, 3.0}};
  for (const Expected& e : table) {
    SCOPED_TRACE(e.file);
    SamplePtr s = load_sample_or_silence((RUN_DIR + "/" + e.file).c_str());
    ASSERT_NE(s, nullptr);
    // The length counts sample frames. With one channel that is also the number of values, which
    // the peak loop relies on.
    EXPECT_FALSE(s->stereo);
    // Fatal, because the data is read below as 16-bit values; 8-bit data would be half as long as
    // the loop assumes.
    ASSERT_EQ(s->bits, 16);
    // The conversion comes before the division, which would otherwise drop the fraction: 11025
    // samples at 22050 a second must give 0.5, not 0.
    const double seconds = double(s->len) / s->freq;
    EXPECT_GE(seconds, e.min_seconds);
    EXPECT_LE(seconds, e.max_seconds);
    // Allegro keeps 16-bit samples unsigned, centred on 0x8000.
    const auto* pcm = static_cast<const unsigned short*>(s->data);
    int peak = 0;
    for (unsigned long i = 0; i < s->len; ++i)
      peak = std::max(peak, std::abs(int(pcm[i]) - 0x8000));
    // A stored 65535 lies 32767 above the centre and a stored 0 lies 32768 below it, so touching
    // either end of the range fails.
    EXPECT_LT(peak, 32767) << "clipped";
    EXPECT_GT(peak, 8000) << "too quiet to hear";
    // Playback stops after the last sample, so a value far from the centre would be heard as a
    // jump to silence.
    EXPECT_LT(std::abs(int(pcm[s->len - 1]) - 0x8000), 1200) << "ends with a click";
  }
}

TEST(SplashCard, LoadsAsAPalettedPicture) {
  PALETTE pal;
  BitmapPtr card(load_bitmap((RUN_DIR + "/allegro.tga").c_str(), pal));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(bitmap_color_depth(card.get()), 8);
  EXPECT_LE(card->w, 400);
  EXPECT_LE(card->h, 400);
  // Its palette must show something other than one flat colour.
  int differing = 0;
  // Colours are compared through the palette, with the top left pixel as the reference, because
  // two different indices may hold the same colour.
  for (int y = 0; y < card->h; ++y)
    for (int x = 0; x < card->w; ++x)
      differing += distance(pal[getpixel(card.get(), x, y)], pal[getpixel(card.get(), 0, 0)]) > 10;
  EXPECT_GT(differing, card->w * card->h / 4);
}

}  // namespace
