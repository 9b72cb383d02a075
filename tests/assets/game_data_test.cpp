// The generated data files: what the game reads at every index, whether the
// pictures work the way the screens draw them, and whether the sounds load.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/base/resource.h"
#include "app/display/screen_layout.h"
#include "app/media/datafile_check.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"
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
      {OBJ_OPTIONS_HIGHLIGHTED, DAT_BITMAP, 0, 0},
      {OBJ_OPTIONS_NORMAL, DAT_BITMAP, 0, 0},
      {OBJ_OPTIONS_BACKGROUND, DAT_BITMAP, 400, 400},
      {OBJ_CONTROLS_BACKGROUND, DAT_BITMAP, 400, 400},
      {OBJ_OPTIONS_ROW_LIT, DAT_BITMAP, OPTIONS_ROW_W, OPTIONS_ROW_H},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE("object " + std::to_string(e.object));
    ASSERT_EQ(data_[e.object].type, e.type);
    if (e.type != DAT_BITMAP) continue;
    EXPECT_EQ(bitmap_color_depth(bitmap(e.object)), 8);
    if (e.w) {
      EXPECT_EQ(bitmap(e.object)->w, e.w);
      EXPECT_EQ(bitmap(e.object)->h, e.h);
    }
  }
  for (int first : {int(OBJ_INTRO_FIRST), int(OBJ_INTRO_SYMBOLS_FIRST)})
    for (int i = 0; i < INTRO_PICTURE_COUNT; ++i) {
      SCOPED_TRACE("intro picture " + std::to_string(i) + " from object " + std::to_string(first));
      ASSERT_EQ(data_[first + i].type, DAT_BITMAP);
      EXPECT_EQ(bitmap(first + i)->w, 400);
      EXPECT_EQ(bitmap(first + i)->h, 400);
    }
  EXPECT_EQ(data_[DATA_OBJECT_COUNT].type, DAT_END)
      << "nothing may follow object " << DATA_OBJECT_COUNT - 1;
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
      {"options", OBJ_OPTIONS_NORMAL, 0, 0, 0, 0},
      {"options highlighted", OBJ_OPTIONS_HIGHLIGHTED, 0, 0, 0, 0},
      {"lit options row", OBJ_OPTIONS_ROW_LIT, 0, 0, 0, 0},
  };
  for (const Sprite& s : table) {
    SCOPED_TRACE(s.what);
    BITMAP* b = bitmap(s.object);
    const Coverage c = coverage(b, s.x, s.y, s.w ? s.w : b->w, s.h ? s.h : b->h);
    EXPECT_GT(c.transparent, 0);
    EXPECT_GT(c.painted, 20);
  }
}

// The title's items from the top down, each with the row of its top edge.
struct TitleItem {
  const char* what;
  int normal, highlighted;
  int y;
};
const TitleItem TITLE_ITEMS[] = {
    {"play", OBJ_PLAY_NORMAL, OBJ_PLAY_HIGHLIGHTED, PLAY_ITEM_Y},
    {"options", OBJ_OPTIONS_NORMAL, OBJ_OPTIONS_HIGHLIGHTED, OPTIONS_ITEM_Y},
    {"quit", OBJ_QUIT_NORMAL, OBJ_QUIT_HIGHLIGHTED, QUIT_ITEM_Y},
};

TEST_F(GameData, FramesOfEachAnimationDiffer) {
  auto differs = [](BITMAP* a, int ax, BITMAP* b, int bx, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (getpixel(a, ax + x, y) != getpixel(b, bx + x, y)) return true;
    return false;
  };
  for (int i = 1; i < INTRO_PICTURE_COUNT; ++i)
    EXPECT_TRUE(
        differs(bitmap(OBJ_INTRO_FIRST + i - 1), 0, bitmap(OBJ_INTRO_FIRST + i), 0, 400, 400))
        << "intro pictures " << i - 1 << " and " << i;
  for (int i = 1; i < 3; ++i)
    EXPECT_TRUE(differs(bitmap(OBJ_FLYER_0 + i - 1), 0, bitmap(OBJ_FLYER_0 + i), 0,
                        bitmap(OBJ_FLYER_0)->w, bitmap(OBJ_FLYER_0)->h))
        << "flyer frames " << i - 1 << " and " << i;
  for (int sheet : {OBJ_FIGURE, OBJ_FIGURE_WORRIED})
    EXPECT_TRUE(differs(bitmap(sheet), 0, bitmap(sheet), 70, 70, 75))
        << "standing and stepping, object " << sheet;
  EXPECT_TRUE(differs(bitmap(OBJ_FIGURE), 0, bitmap(OBJ_FIGURE_WORRIED), 0, 140, 75));
  for (const TitleItem& item : TITLE_ITEMS)
    EXPECT_TRUE(
        differs(bitmap(item.normal), 0, bitmap(item.highlighted), 0, 400, bitmap(item.normal)->h))
        << item.what;
  EXPECT_TRUE(differs(bitmap(OBJ_OPTIONS_BACKGROUND), 0, bitmap(OBJ_CONTROLS_BACKGROUND), 0, 400,
                      OPTIONS_FIRST_ROW_Y))
      << "the options screen and its controls page look alike";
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

// The items stack from under the headline to above the keys, each picture
// as wide as the screen and painting nothing outside its panel, the part the
// pointer takes. The word sits in the middle of the panel, the lit item's
// two balls clear of it even for the longest word.
TEST_F(GameData, TitleItemsStackAndKeepToTheirPanels) {
  constexpr int PANEL_X1 = TITLE_PANEL_X + TITLE_PANEL_W - 1;
  constexpr int PANEL_Y1 = TITLE_PANEL_Y + TITLE_PANEL_H - 1;
  constexpr int MIDDLE = TITLE_PANEL_Y + TITLE_PANEL_H / 2;
  // The word's outline and shadow are not the balls; between them lies panel.
  constexpr int CLEAR_COLUMNS = 3;
  int bottom_of_last = TITLE_HEADLINE_BOTTOM;
  for (const TitleItem& item : TITLE_ITEMS) {
    SCOPED_TRACE(item.what);
    BITMAP* normal = bitmap(item.normal);
    BITMAP* lit = bitmap(item.highlighted);
    ASSERT_EQ(normal->w, SCREEN_WIDTH);
    ASSERT_EQ(lit->w, SCREEN_WIDTH);
    ASSERT_EQ(lit->h, normal->h);
    ASSERT_GT(normal->h, PANEL_Y1);
    EXPECT_LE(bottom_of_last, item.y) << "runs into the item above";
    bottom_of_last = item.y + normal->h;
    for (BITMAP* b : {normal, lit}) {
      int outside = 0;
      for (int y = 0; y < b->h; ++y)
        for (int x = 0; x < b->w; ++x)
          outside += (x < TITLE_PANEL_X || x > PANEL_X1 || y < TITLE_PANEL_Y || y > PANEL_Y1) &&
                     getpixel(b, x, y) != MASK_COLOUR;
      EXPECT_EQ(outside, 0) << "pixels painted outside the panel";
    }
    const int rim = getpixel(lit, TITLE_PANEL_X, MIDDLE);
    EXPECT_NE(rim, MASK_COLOUR);
    EXPECT_EQ(getpixel(lit, PANEL_X1, MIDDLE), rim);
    EXPECT_EQ(getpixel(lit, SCREEN_WIDTH / 2, TITLE_PANEL_Y), rim);
    EXPECT_EQ(getpixel(lit, SCREEN_WIDTH / 2, PANEL_Y1), rim);

    // The word: its outline and shadow, and the rows of its fill.
    int word_x0 = SCREEN_WIDTH, word_x1 = -1, fill_y0 = normal->h, fill_y1 = -1;
    for (int y = 0; y < normal->h; ++y)
      for (int x = 0; x < normal->w; ++x) {
        const int c = getpixel(normal, x, y);
        if (c == MASK_COLOUR) continue;
        word_x0 = std::min(word_x0, x), word_x1 = std::max(word_x1, x);
        if (c != OUTLINE_COLOUR) fill_y0 = std::min(fill_y0, y), fill_y1 = std::max(fill_y1, y);
      }
    ASSERT_LE(word_x0, word_x1);
    EXPECT_NEAR((fill_y0 + fill_y1 + 1) / 2.0, MIDDLE, 1.0) << "the word is off the middle";

    // Beside the word, the lit panel holds its fill, its rim and the balls.
    const int fill = getpixel(lit, TITLE_PANEL_X + 2, MIDDLE);
    int balls_left = 0, balls_right = 0, too_close = 0;
    for (int y = TITLE_PANEL_Y; y <= PANEL_Y1; ++y)
      for (int x = TITLE_PANEL_X; x <= PANEL_X1; ++x) {
        const int c = getpixel(lit, x, y);
        if (c == MASK_COLOUR || c == fill || c == rim || (x >= word_x0 && x <= word_x1)) continue;
        (x < word_x0 ? balls_left : balls_right)++;
        too_close += x >= word_x0 - CLEAR_COLUMNS && x <= word_x1 + CLEAR_COLUMNS;
      }
    EXPECT_GT(balls_left, 100);
    EXPECT_GT(balls_right, 100);
    EXPECT_EQ(too_close, 0) << "a ball touches the word";
  }
  EXPECT_LE(bottom_of_last, TITLE_CONTROLS_Y) << "the last item runs into the keys";
}

// Where the game writes lines of text over a background (the title's keys,
// the options rows and their keys line) the picture is plain sky: every row
// of one shade or two neighbouring ones, dithered, and far darker than the
// text. No star, bubble or figure there.
TEST_F(GameData, TheGamesTextLiesOnPlainSky) {
  struct Band {
    const char* what;
    int object;
    int y0, y1;  // y1 not included
  };
  constexpr int TITLE_KEYS_END =
      TITLE_CONTROLS_Y + (TITLE_CONTROLS_LINES - 1) * TITLE_CONTROLS_SPACING + TEXT_ROW_HEIGHT;
  const Band table[] = {
      {"the title's keys", OBJ_TITLE_BACKGROUND, TITLE_CONTROLS_Y, TITLE_KEYS_END},
      {"the title's keys, symbols on", OBJ_TITLE_SYMBOLS_BACKGROUND, TITLE_CONTROLS_Y,
       TITLE_KEYS_END},
      {"the options rows", OBJ_OPTIONS_BACKGROUND, OPTIONS_FIRST_ROW_Y,
       OPTIONS_KEYS_Y + TEXT_ROW_HEIGHT},
      {"the controls rows", OBJ_CONTROLS_BACKGROUND, OPTIONS_FIRST_ROW_Y,
       OPTIONS_KEYS_Y + TEXT_ROW_HEIGHT},
  };
  const RGB* pal = game_palette();
  const double dimmest_text = std::min(luminance(pal[TEXT_COLOUR]), luminance(pal[LINE_COLOUR]));
  for (const Band& band : table) {
    SCOPED_TRACE(band.what);
    BITMAP* b = bitmap(band.object);
    for (int y = band.y0; y < band.y1; ++y) {
      int darkest = 255, lightest = 0, bright = 0;
      for (int x = 0; x < SCREEN_WIDTH; ++x) {
        const int c = getpixel(b, x, y);
        darkest = std::min(darkest, c), lightest = std::max(lightest, c);
        bright += luminance(pal[c]) > dimmest_text - 25.0;
      }
      EXPECT_LE(lightest - darkest, 1) << "more than the sky in row " << y;
      EXPECT_EQ(bright, 0) << "row " << y;
    }
  }
}

// The options screens' headlines stand where the game leaves them room:
// from OPTIONS_HEADLINE_Y, their outline a few rows above it, down to well
// before the first row.
TEST_F(GameData, OptionsHeadlinesStandAboveTheRows) {
  for (int object : {OBJ_OPTIONS_BACKGROUND, OBJ_CONTROLS_BACKGROUND}) {
    SCOPED_TRACE("object " + std::to_string(object));
    BITMAP* b = bitmap(object);
    int top = b->h, bottom = -1;
    for (int y = 0; y < b->h; ++y)
      for (int x = 0; x < b->w; ++x)
        if (getpixel(b, x, y) == OUTLINE_COLOUR)
          top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_LT(top, OPTIONS_HEADLINE_Y);
    EXPECT_GE(top, OPTIONS_HEADLINE_Y - 4);
    EXPECT_LT(bottom, OPTIONS_FIRST_ROW_Y - 8);
  }
}

// The chosen row's panel is laid under its text: its rounded corners show
// what is behind, its rim runs round it, and the text on it reads.
TEST_F(GameData, TheLitRowIsARoundedPanelTheTextReadsOn) {
  BITMAP* row = bitmap(OBJ_OPTIONS_ROW_LIT);
  ASSERT_EQ(row->w, OPTIONS_ROW_W);
  ASSERT_EQ(row->h, OPTIONS_ROW_H);
  const int right = row->w - 1, foot = row->h - 1;
  for (int x : {0, right})
    for (int y : {0, foot}) EXPECT_EQ(getpixel(row, x, y), MASK_COLOUR) << x << "," << y;
  const int rim = getpixel(row, 0, row->h / 2);
  EXPECT_NE(rim, MASK_COLOUR);
  EXPECT_EQ(getpixel(row, right, row->h / 2), rim);
  EXPECT_EQ(getpixel(row, row->w / 2, 0), rim);
  EXPECT_EQ(getpixel(row, row->w / 2, foot), rim);
  ASSERT_LE(OPTIONS_TEXT_DROP + TEXT_ROW_HEIGHT, OPTIONS_ROW_H);
  const RGB* pal = game_palette();
  int holes = 0, close = 0;
  for (int y = OPTIONS_TEXT_DROP; y < OPTIONS_TEXT_DROP + TEXT_ROW_HEIGHT; ++y)
    for (int x = OPTIONS_TEXT_INSET; x < row->w - OPTIONS_TEXT_INSET; ++x) {
      const int c = getpixel(row, x, y);
      holes += c == MASK_COLOUR;
      for (int text : {TEXT_COLOUR, LINE_COLOUR})
        close += std::fabs(luminance(pal[c]) - luminance(pal[text])) < 25.0;
    }
  EXPECT_EQ(holes, 0) << "the sky shows through under the text";
  EXPECT_EQ(close, 0);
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
