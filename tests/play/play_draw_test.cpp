#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdlib>
#include <string>

#include "app/display/screen_layout.h"
#include "app/display/screen_note.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"
#include "board/board.h"
#include "board_setup.h"
#include "play/play_draw.h"
#include "play/play_screen.h"
#include "support/headless.h"
#include "support/stand_in_art.h"

namespace {

// The palette index is written out here, while the probe test compares with TIMER_BAR_COLOUR; the
// two have to agree.
constexpr int BAR_COLOUR = 3;

// Members are built in the order they are declared and destroyed in reverse, so the art is there
// before the board is given its images and outlives the board.
class PlayDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each inner list is one column from the top down: column 0 holds a 1 with a 2 below it.
    // Column 4 stays empty, which the marker test relies on, and the seed 32 fixes how low each
    // column hangs.
    board = board_with({{1, 2}, {3}, {}, {}, {}, {}, {}, {}, {}, {4}}, 32);
    board->set_bubble_images(&g_images[SLOT_BUBBLE_FIRST]);
  }
  // Allegro's getpixel returns -1 outside the bitmap, so a mistyped probe fails an equality check
  // but slips through an EXPECT_NE.
  int at(int x, int y) { return getpixel(target.get(), x, y); }
  void draw() { draw_play_frame(target.get(), state, *board); }

  StandInArt art;
  std::unique_ptr<Board> board;
  PlayState state = start_play_state(32);
  BitmapPtr target = make_test_bitmap(400, 400);
};

// Probe pixels of one frame, each just inside or just outside a piece. With
// seed 32 the columns hang 3 1 2 4 2 3 1 0 1 5 pixels low; a stand-in bubble is
// a disc of radius 15 whose top pixel is 15 right of its cell's corner.
TEST_F(PlayDrawTest, EveryPieceOfAFrameSitsInItsPlace) {
  // 480 also lies outside the last 60 ticks before a row, when the board shakes and the bubble
  // probes would no longer hit their edges.
  state.row_timer = 480;  // half a period: a bar 196 pixels long
  draw();
  const int bg = BACKGROUND_COLOUR;
  const int bar = TIMER_BAR_COLOUR;
  const int text = TEXT_COLOUR;
  const int figure = StandInArt::FIGURE_STANDING;
  struct Probe {
    const char* what;
    int x, y, colour;
  };
  // Cells are 32 pixels apart, the first at x 40, y 4 before the hang. Column 1 hangs 1 pixel, so
  // its disc's top is at x 40 + 32 + 15 = 87, y 4 + 1 = 5. Most probes come in pairs one pixel
  // apart, so a shift by a single pixel shows up.
  const Probe probes[] = {
      {"column 0 row 0 top", 55, 7, bubble_colour(1)},
      {"above column 0", 55, 6, bg},
      {"column 0 left edge", 40, 22, bubble_colour(1)},
      {"left of column 0", 39, 22, bg},
      {"column 0 row 1 top", 55, 39, bubble_colour(2)},
      {"column 1 top", 87, 5, bubble_colour(3)},
      {"above column 1", 87, 4, bg},
      {"column 9 top", 343, 9, bubble_colour(4)},
      {"above column 9", 343, 8, bg},
      {"figure's top", 170, 275, figure},
      {"above the figure", 170, 274, bg},
      {"figure's left edge", 150, 300, figure},
      {"left of the figure", 149, 300, bg},
      {"figure's right edge", 219, 300, figure},
      {"right of the figure", 220, 300, bg},
      {"figure's foot", 170, 349, figure},
      {"bar's top row", 100, 354, bar},
      {"above the bar", 100, 353, bg},
      {"bar's bottom row", 100, 357, bar},
      {"below the bar", 100, 358, bg},
      {"bar's first column", 4, 355, bar},
      {"left of the bar", 3, 355, bg},
      {"bar's last column", 199, 355, bar},
      {"right of the bar", 200, 355, bg},
      {"score: the S", 1, 363, text},
      {"left of the S", 0, 363, bg},
      {"score: last zero's foot", 81, 366, text},
      {"below the score", 81, 367, bg},
      {"right of the score", 88, 366, bg},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(at(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
}

TEST_F(PlayDrawTest, HeldBubblesTakeTheirFourLayouts) {
  struct Case {
    int count;
    std::vector<std::pair<int, int>> corners;
  };
  // This has to equal the state's starting figure_x: the layout is computed from fx, but the frame
  // is drawn from the state.
  const int fx = 160;
  // Seven held bubbles expect the same corners as four, since the layout shows four at most.
  const Case cases[] = {
      {1, {{fx - 4, 310}}},
      {2, {{fx - 8, 300}, {fx + 8, 300}}},
      {3, {{fx - 4, 295}, {fx - 8, 305}, {fx + 8, 305}}},
      {4, {{fx - 8, 295}, {fx + 6, 295}, {fx - 8, 305}, {fx + 8, 305}}},
      {7, {{fx - 8, 295}, {fx + 6, 295}, {fx - 8, 305}, {fx + 8, 305}}},
  };
  for (const Case& c : cases) {
    const HeldBubbleLayout layout = held_bubble_layout(c.count, fx);
    // An assertion that ends the test, because the loop below indexes the corners by layout.count
    // and would run past their end if it were larger.
    ASSERT_EQ(layout.count, static_cast<int>(c.corners.size()));
    for (int i = 0; i < layout.count; ++i) {
      EXPECT_EQ(layout.x[i], c.corners[i].first) << c.count << " " << i;
      EXPECT_EQ(layout.y[i], c.corners[i].second) << c.count << " " << i;
    }
    // Drawn in the held colour, over the figure.
    state.held_colour = 3;
    state.held_count = c.count;
    draw();
    // 16 pixels in from the corner is close to the middle of a disc of radius 15. The bubbles
    // overlap, but all have one colour, so it does not matter which lies on top.
    for (const auto& corner : c.corners)
      EXPECT_EQ(at(corner.first + 16, corner.second + 16), bubble_colour(3)) << c.count;
  }
  // The held colour stays 3, so the count alone has to hide the bubbles. The pixel probed next, x
  // 172, y 326, is the one the single held bubble covered: 156 + 16 and 310 + 16.
  state.held_count = 0;
  draw();
  EXPECT_EQ(at(fx + 12, 326), StandInArt::FIGURE_STANDING) << "empty hands show the figure";
}

TEST_F(PlayDrawTest, TheTimerBarGrowsAsTheNextRowNears) {
  struct Case {
    int timer, period, length;
  };
  // The full length is 392, 8 less than the width, scaled by the time gone: with 1 of 50 ticks
  // left, 392 * 49 / 50 = 384.16, cut to 384.
  const Case cases[] = {{960, 960, 0}, {480, 960, 196}, {0, 960, 392}, {1, 50, 384}, {25, 50, 196}};
  for (const Case& c : cases) {
    EXPECT_EQ(timer_bar_length(400, c.timer, c.period), c.length) << c.timer << "/" << c.period;
    state.row_timer = c.timer;
    state.row_period = c.period;
    draw();
    // An empty bar still paints the stub x 3-4: rectfill swaps its corners.
    EXPECT_EQ(at(3 + c.length, 355), BAR_COLOUR);
    // The bar starts at x 4, so a length of 196 ends at 199 and 200 must be clear. For length 0
    // the stub covers x 4 as well, so the first clear pixel is 5.
    EXPECT_NE(at(c.length == 0 ? 5 : 4 + c.length, 355), BAR_COLOUR);
  }
}

TEST_F(PlayDrawTest, TheFigureWorriesWhenTheTallestColumnReachesSeven) {
  struct Case {
    std::vector<int> column;
    int step_dir;
    int colour;
  };
  // Six bubbles against seven pins the threshold from both sides, and steps of +1 and -1 show that
  // either direction selects the stepping picture.
  const Case cases[] = {
      {{1, 2, 1, 2, 1, 2}, 0, StandInArt::FIGURE_STANDING},
      {{1, 2, 1, 2, 1, 2}, 1, StandInArt::FIGURE_STEPPING},
      {{1, 2, 1, 2, 1, 2, 1}, 0, StandInArt::WORRIED_STANDING},
      {{1, 2, 1, 2, 1, 2, 1}, -1, StandInArt::WORRIED_STEPPING},
  };
  for (const Case& c : cases) {
    board = board_with({c.column});
    // The images belong to the board object, so the new board needs them again; SetUp gave them to
    // the one just replaced.
    board->set_bubble_images(&g_images[SLOT_BUBBLE_FIRST]);
    state.step_dir = c.step_dir;
    draw();
    EXPECT_EQ(at(state.figure_x + 20, 340), c.colour) << c.column.size() << " " << c.step_dir;
    // The figure's picture begins at figure_x - 10, y 275, so this pixel lies one inside its
    // corner, where the sheet is masked.
    EXPECT_EQ(at(state.figure_x - 9, 276), 1) << "the sheet's mask shows the background";
  }
}

TEST_F(PlayDrawTest, TheScoreIsPrintedWithFiveDigitsAtLeast) {
  const std::pair<int, const char*> cases[] = {
      {0, "Score:00000"}, {120, "Score:00120"}, {1234567, "Score:1234567"}};
  for (const auto& c : cases) {
    state.game_score = c.first;
    draw();
    BitmapPtr expected = make_test_bitmap(400, 400);
    // The expected picture starts as a copy of the frame; then the score's rows are wiped and
    // rebuilt by hand, so the comparison rests on those rows.
    blit(target.get(), expected.get(), 0, 0, 0, 0, 400, 400);
    rectfill(expected.get(), 0, 360, 399, 367, 1);
    // The panel's 12 rows run from y 350 to 361 and so reach into the top two rows of the wiped
    // band. It goes back before the text, whose background of -1 is transparent.
    blit(g_images[SLOT_BOTTOM_PANEL], expected.get(), 0, 0, 0, 350, 400, 12);
    textprintf_ex(expected.get(), font, 0, 360, 5, -1, "%s", c.second);
    // 14 letters of 8 pixels is one more than the longest text, Score:1234567, so a surplus
    // character after it would be noticed.
    for (int y = 360; y < 368; ++y)
      for (int x = 0; x < 8 * 14; ++x)
        ASSERT_EQ(at(x, y), getpixel(expected.get(), x, y)) << c.second << " at " << x << "," << y;
  }
}

TEST_F(PlayDrawTest, OnlyTheLastSecondBeforeARowShakesAndTakesARandomNumber) {
  // 60 and 59 stand on either side of the limit.
  for (int timer : {60, 59, 0}) {
    state.row_timer = timer;
    g_effects_random.reseed(99);
    draw();
    const int after_draw = g_effects_random.draw();
    g_effects_random.reseed(99);
    // Replays what the frame should have taken from the same seed. At 59 the frame uses the first
    // number, so after_draw is the second; a frame that drew none, or two, would leave the
    // sequences out of step.
    if (timer < 60) g_effects_random.draw();
    EXPECT_EQ(after_draw, g_effects_random.draw()) << timer;
  }
}

TEST_F(PlayDrawTest, TheMarkerStandsAboveTheFigureBehindTheBoard) {
  state.figure_x = 160;  // column 4 is empty
  draw();
  // The marker's left edge is at figure_x + 22 in a play frame and at figure_x + 16 in the opening
  // frame; the pixel to its left fixes each edge.
  EXPECT_EQ(at(182, 20), StandInArt::MARKER);
  EXPECT_NE(at(181, 20), StandInArt::MARKER);
  // Wipes the first frame, so that none of its pixels can answer for the second.
  clear_to_color(target.get(), 0);
  draw_opening_frame(target.get(), state, *board);
  EXPECT_EQ(at(176, 20), StandInArt::MARKER);
  EXPECT_NE(at(175, 20), StandInArt::MARKER);
}

TEST_F(PlayDrawTest, TheOpeningFrameHasNoTimerBarAndNoHeldBubbles) {
  // A timer of 0 would give a full bar across x 200, and one held bubble would cover the pixel
  // probed below, so both absences mean something.
  state.row_timer = 0;
  state.held_colour = 2;
  state.held_count = 1;
  draw_opening_frame(target.get(), state, *board);
  EXPECT_NE(at(200, 355), BAR_COLOUR);
  EXPECT_NE(at(state.figure_x + 12, 326), bubble_colour(2));
  EXPECT_EQ(at(2, 100), TEXT_COLOUR) << "side piece";
  EXPECT_EQ(at(397, 100), TEXT_COLOUR) << "second side piece";
  EXPECT_EQ(at(200, 351), TEXT_COLOUR) << "bottom panel";
}

// The paused picture: every colour of an 8-bit frame becomes the palette's
// nearest to it at 40 %, every other depth keeps 40 % of each component, and a
// panel in the middle carries the two lines.
TEST_F(PlayDrawTest, APausedFrameIsDimmedToThePalettesNearestColours) {
  PALETTE palette;
  // Allegro's palette components run from 0 to 63. Filling every entry with bright yellow keeps
  // the unlisted ones far from the dark results, so none of them can be the nearest.
  for (int i = 0; i < PAL_SIZE; ++i) palette[i] = RGB{63, 63, 0, 0};
  struct Entry {
    int index;
    RGB colour;
    int dimmed_to;
  };
  const Entry entries[] = {
      {1, {60, 60, 60, 0}, 2},  // (24, 24, 24): index 2 itself
      {2, {24, 24, 24, 0}, 7},  // (9, 9, 9): nearest the dark grey
      {3, {62, 0, 0, 0}, 4},    // (24, 0, 0): nearest the dark red
      {7, {8, 8, 8, 0}, 7},     // (3, 3, 3): nothing darker
  };
  for (const Entry& e : entries) palette[e.index] = e.colour;
  // Index 4 is only a target of the dimming, never a starting colour, so it has no row in the
  // table.
  palette[4] = RGB{25, 0, 0, 0};
  // A second loop, because one entry's result can be another's index: dimming 1 must find 2
  // already in the palette.
  for (const Entry& e : entries) {
    clear_to_color(target.get(), e.index);
    dim_bitmap(target.get(), palette);
    EXPECT_EQ(at(0, 0), e.dimmed_to) << e.index;
    EXPECT_EQ(at(399, 399), e.dimmed_to) << e.index;
  }
}

TEST_F(PlayDrawTest, APausedFrameOfAnotherDepthKeepsTwoFifthsOfEachComponent) {
  for (int depth : {15, 16, 24, 32}) {
    BitmapPtr frame(create_bitmap_ex(depth, 40, 30));
    clear_to_color(frame.get(), makecol_depth(depth, 200, 120, 80));
    dim_bitmap(frame.get(), default_palette);
    // The last pixel of the 40 by 30 frame, so a loop that stops short is caught. The expected
    // values are two fifths of 200, 120 and 80.
    const int c = getpixel(frame.get(), 39, 29);
    // 15 and 16 bits keep 5 or 6 bits of each component.
    const int slack = depth <= 16 ? 8 : 0;
    EXPECT_NEAR(getr_depth(depth, c), 80, slack) << depth;
    EXPECT_NEAR(getg_depth(depth, c), 48, slack) << depth;
    EXPECT_NEAR(getb_depth(depth, c), 32, slack) << depth;
  }
}

TEST_F(PlayDrawTest, ThePauseNoteAndTheKeysOfEveryScreenSitInAPanelInTheMiddle) {
  // A grey ramp: index i is grey i up to 63.
  PALETTE palette;
  for (int i = 0; i < PAL_SIZE; ++i) {
    // Capped at 63, the largest component. On this ramp a dimmed grey is its own index: 5 * 0.4
    // gives 2 and 60 * 0.4 gives 24, as the last two checks expect.
    const auto grey = static_cast<unsigned char>(i < 64 ? i : 63);
    palette[i] = RGB{grey, grey, grey, 0};
  }
  // The pause is laid over whatever the target holds, so the frame has to come first.
  draw();
  draw_pause(target.get(), palette, pause_hint(PlayKeys{}));
  // The stand-in font is 8 pixels a letter, 8 high: the longest line, of
  // the keys of every screen, is 216 wide, so the panel of four lines is
  // 242 x 88 with its corner at (79, 156).
  EXPECT_EQ(at(79, 156), TEXT_COLOUR) << "the border's corner";
  EXPECT_EQ(at(320, 243), TEXT_COLOUR) << "the opposite corner";
  EXPECT_NE(at(78, 200), TEXT_COLOUR) << "left of the panel";
  EXPECT_NE(at(321, 200), TEXT_COLOUR) << "right of the panel";
  EXPECT_EQ(at(82, 159), BACKGROUND_COLOUR) << "inside the border";
  // Each line's ink, within the rows and columns of its text.
  const auto ink_in = [&](int left, int top, int right, int bottom) {
    int ink = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) ink += at(x, y) == TEXT_COLOUR;
    return ink;
  };
  // Lines start 18 pixels apart from y 169, 13 below the panel's top, and each is centred: six
  // letters take 48 pixels, x 176 to 223.
  EXPECT_GT(ink_in(176, 169, 223, 176), 20) << "PAUSED";
  EXPECT_GT(ink_in(168, 187, 231, 194), 20) << "P: go on";
  EXPECT_GT(ink_in(92, 205, 307, 212), 60) << PAUSE_KEYS[0];
  EXPECT_GT(ink_in(104, 223, 295, 230), 60) << PAUSE_KEYS[1];
  EXPECT_EQ(ink_in(82, 159, 317, 168), 0) << "room above the first line";
  EXPECT_EQ(ink_in(82, 231, 317, 240), 0) << "room below the last line";
  // Outside the panel the frame is dimmed.
  EXPECT_EQ(at(0, 100), 2) << "the side piece's border, grey 5, becomes grey 2";
  EXPECT_EQ(at(170, 300), 24) << "the figure, grey 60, becomes grey 24";
}

// The sound switch's note, in our font (12 pixels a letter, 20 high) and in
// the stand-in's (8 by 8), stands inside the picture and hides neither the
// title's headline nor the board's top row, however low that hangs or shakes.
TEST(SoundNote, StandsClearOfTheTitlesHeadlineAndTheBoardsTopRow) {
  constexpr int HANG_AND_SHAKE = 10;
  struct Area {
    const char* what;
    int left, top, right, bottom;  // inclusive
  };
  const Area kept_clear[] = {
      {"the title's headline", 0, 0, SCREEN_WIDTH - 1, TITLE_HEADLINE_BOTTOM},
      {"the board's top row", BOARD_X, 0, BOARD_X + BOARD_SIZE * BUBBLE_SIZE - 1,
       BOARD_Y + BUBBLE_SIZE - 1 + HANG_AND_SHAKE},
  };
  struct Text {
    const char* what;
    int w, h;
  };
  const Text notes[] = {{"SOUND OFF", 9 * 12, 20}, {"SOUND ON", 8 * 12, 20}, {"stand-in", 72, 8}};
  for (const Text& note : notes) {
    SCOPED_TRACE(note.what);
    const NoteRect r = note_rect(SCREEN_WIDTH, SCREEN_HEIGHT, note.w, note.h);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.left + r.width, SCREEN_WIDTH);
    EXPECT_LE(r.top + r.height, SCREEN_HEIGHT);
    EXPECT_GT(r.width, note.w);
    EXPECT_GT(r.height, note.h);
    // Integer halving drops a remainder when the width is odd, hence the tolerance of one pixel.
    EXPECT_NEAR(r.left + r.width / 2, SCREEN_WIDTH / 2, 1) << "centred";
    for (const Area& a : kept_clear) {
      // The areas' edges are inclusive, so the note's last column is left + width - 1. Merely
      // touching counts as apart: a note ending at 14 is clear of an area starting at 15.
      const bool apart = r.left + r.width - 1 < a.left || r.left > a.right ||
                         r.top + r.height - 1 < a.top || r.top > a.bottom;
      EXPECT_TRUE(apart) << a.what;
    }
  }
}

}  // namespace
