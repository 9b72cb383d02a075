// draw into a memory bitmap with test images, checked pixel by pixel against
// a picture painted here by hand: bubbles at their staggered places, burst
// frames over marked and burst cells, and nothing else.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <stdexcept>

#include "app/media/images.h"
#include "board_fixture.h"
#include "support/headless.h"

using namespace board_test;
using Rows = std::vector<std::string>;

namespace {

// Background, bubbles and frames use colour ranges that do not overlap, so one pixel value tells
// which layer painted it: 250 is untouched, 11 to 15 a bubble, 101 or 102 a frame.
constexpr int BACKGROUND = 250;
constexpr int MASK = 0;  // the library's mask colour in 8 bits
constexpr int FRAME = 32;
constexpr int BOARD_X = 40;
constexpr int BOARD_Y = 4;

int bubble_colour(int k) { return 10 + k; }
int frame_colour(int state) { return 100 + state; }
// Each image has one see-through pixel, at a different place, so that the
// picture shows which layer lies on top.
constexpr int BUBBLE_HOLE = 0;
// The holes lie on the diagonal: (0, 0) in a bubble, (5, 5) in frame 1, (6, 6) in frame 2. No two
// coincide, so a hole in the upper layer shows a solid pixel of the one below.
int frame_hole(int state) { return 4 + state; }

struct Throw {
  int column, colour, count;
};

// One run: load the position, make the throws in order, call update `updates` times, then draw
// once. The bubble image's size doubles as the expected distance between cells.
struct DrawCase {
  const char* name;
  Rows position;
  std::vector<Throw> throws;
  int updates;
  int bubble_w, bubble_h;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const DrawCase& t, std::ostream* os) { *os << t.name; }

// Puts a test strip into the global image table for each test and restores the old one afterwards.
// The table and the board get raw pointers while the fixture owns the bitmaps. TEST_F cases share
// this fixture too, but only TEST_P cases may call GetParam.
class BoardDraw : public ::testing::TestWithParam<DrawCase> {
 protected:
  void SetUp() override {
    saved_strip = g_images[SLOT_BUBBLE_STRIP];
    // The strip is 96 by 32. Its first cell keeps colour 100, which the expected picture never
    // contains, so drawing that cell by mistake shows up as wrong pixels.
    strip = make_test_bitmap(3 * FRAME, FRAME, frame_colour(0));
    for (int state = 1; state <= 2; ++state) {
      // rectfill includes both corners, hence the - 1: frame 1 covers x 32 to 63, frame 2 covers
      // 64 to 95.
      rectfill(strip.get(), state * FRAME, 0, state * FRAME + FRAME - 1, FRAME - 1,
               frame_colour(state));
      putpixel(strip.get(), state * FRAME + frame_hole(state), frame_hole(state), MASK);
    }
    g_images[SLOT_BUBBLE_STRIP] = strip.get();
  }
  // Runs before the fixture's members are destroyed, so the table never keeps a pointer to a freed
  // strip.
  void TearDown() override { g_images[SLOT_BUBBLE_STRIP] = saved_strip; }

  // Colour k goes to index k - 1, as colour 0 means an empty cell. Call this before handing
  // bubble_pointers to a board.
  void make_bubbles(int w, int h) {
    for (int k = 1; k <= 5; ++k) {
      bubbles[k - 1] = make_test_bitmap(w, h, bubble_colour(k));
      putpixel(bubbles[k - 1].get(), BUBBLE_HOLE, BUBBLE_HOLE, MASK);
      bubble_pointers[k - 1] = bubbles[k - 1].get();
    }
  }

  // What draw must leave, painted pixel by pixel from the board's state.
  BitmapPtr expected_picture(const Board& board, int w, int h, int pitch_x, int pitch_y) {
    BitmapPtr picture = make_test_bitmap(w, h, BACKGROUND);
    // Leaves the hole pixel alone, so whatever was painted there earlier stays visible, as with a
    // masked sprite.
    auto paint = [&](int left, int top, int width, int height, int colour, int hole_x, int hole_y) {
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (x != hole_x || y != hole_y) putpixel(picture.get(), left + x, top + y, colour);
    };
    for (int r = 0; r < board.rows(); ++r) {
      for (int c = 0; c < board.columns(); ++c) {
        const int cx = BOARD_X + c * pitch_x;
        // The offset moves the whole column down: with a pitch of 32 and an offset of 4, row 1
        // starts at 4 + 32 + 4 = 40.
        const int cy = BOARD_Y + r * pitch_y + board.column_offset(c);
        const int v = board.cell_at(c, r);
        // The bubble goes first so that the frame covers it. Idle and falling cells get no frame,
        // and a frame stays 32 by 32 whatever the bubble pitch.
        if (v > 0) paint(cx, cy, pitch_x, pitch_y, bubble_colour(v), BUBBLE_HOLE, BUBBLE_HOLE);
        const int s = board.state_at(c, r);
        if (s == Board::STATE_MARKED || s == Board::STATE_BURST)
          paint(cx, cy, FRAME, FRAME, frame_colour(s), frame_hole(s), frame_hole(s));
      }
    }
    return picture;
  }

  // Counts every mismatch but describes only the first five, so a shifted picture does not flood
  // the log.
  static void expect_same_pixels(BITMAP* actual, BITMAP* expected) {
    int wrong = 0;
    for (int y = 0; y < actual->h; ++y)
      for (int x = 0; x < actual->w; ++x) {
        const int got = getpixel(actual, x, y);
        const int want = getpixel(expected, x, y);
        if (got != want && ++wrong <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << got << ", not " << want;
      }
    EXPECT_EQ(wrong, 0) << "pixels differ";
  }

  BITMAP* saved_strip = nullptr;
  BitmapPtr strip;
  BitmapPtr bubbles[5];
  BITMAP* bubble_pointers[5] = {};
};

TEST_P(BoardDraw, PaintsBubblesAndFramesAtTheirStaggeredPlaces) {
  const DrawCase& t = GetParam();
  make_bubbles(t.bubble_w, t.bubble_h);
  auto board = board_from_rows(t.position, 9);
  board->set_bubble_images(bubble_pointers);
  for (const Throw& m : t.throws) board->throw_bubbles(m.column, m.colour, m.count);
  for (int i = 0; i < t.updates; ++i) board->update();

  // Tall enough to show storage rows, were they drawn.
  BitmapPtr target = make_test_bitmap(400, 720, BACKGROUND);
  // The expected picture is built from the board after drawing, so these copies are what reveals a
  // draw that changes cells or states.
  const auto cells_before = rows_of(*board);
  const auto states_before = states_of(*board);
  board->draw(target.get(), BOARD_X, BOARD_Y);
  BitmapPtr expected = expected_picture(*board, 400, 720, t.bubble_w, t.bubble_h);
  expect_same_pixels(target.get(), expected.get());
  EXPECT_EQ(rows_of(*board), cells_before);
  EXPECT_EQ(states_of(*board), states_before);
}

// The marked and burst cases share position and throw and differ only in having 0 or 6 updates.
// The storage case piles 8 + 5 = 13 bubbles into one column of a board of size 10. The last case
// uses 24 by 20 images, so swapped or fixed pitches would fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardDraw,
    ::testing::Values(
        DrawCase{"EmptyBoardDrawsNothing", {}, {}, 0, 32, 32},
        DrawCase{"IdleBubbles", {"1234512345", "54321", "1020304", "4", "5"}, {}, 0, 32, 32},
        DrawCase{"FullBoard",
                 {"1234512345", "2345123451", "3451234512", "4512345123", "5123451234",
                  "1234512345", "2345123451", "3451234512", "4512345123", "5123451234"},
                 {},
                 0,
                 32,
                 32},
        DrawCase{"MarkedBubblesUnderTheFirstFrame", {"22", "2", "3"}, {{1, 2, 2}}, 0, 32, 32},
        DrawCase{"BurstCellsShowOnlyTheSecondFrame", {"22", "2", "3"}, {{1, 2, 2}}, 6, 32, 32},
        DrawCase{
            "FallingBubblesArePlain", {"43", "11", "11", "1", "5", "2"}, {{1, 1, 1}}, 12, 32, 32},
        DrawCase{"StorageRowsAreNotDrawn",
                 {"1", "2", "1", "2", "1", "2", "1", "2"},
                 {{0, 4, 5}},
                 0,
                 32,
                 32},
        DrawCase{"PitchComesFromTheFirstBubbleImage", {"1234512345", "54321", "3"}, {}, 0, 24, 20}),
    [](const auto& test) { return std::string(test.param.name); });

// A marked colour-3 bubble in column 2, row 1, of a column hung 4 pixels low,
// drawn at (40, 4): the bubble and the frame over it at (104, 40).
TEST_F(BoardDraw, MarkedBubbleOfAColumnHungFourPixelsLow) {
  make_bubbles(32, 32);
  unsigned seed = 1;
  for (;; ++seed) {  // the first seed whose third offset draw is 4
    Board probe(SIZE, seed);
    if (probe.column_offset(2) == 4) break;
  }
  // The same seed gives this board the probe's offsets. The thrown 3 joins the two in column 2 to
  // make three, which marks row 1.
  auto board = board_from_rows({"001", "003", "003"}, seed);
  ASSERT_EQ(board->column_offset(2), 4);
  board->set_bubble_images(bubble_pointers);
  board->throw_bubbles(2, 3, 1);
  ASSERT_EQ(board->state_at(2, 1), Board::STATE_MARKED);
  BitmapPtr target = make_test_bitmap(400, 400, BACKGROUND);
  board->draw(target.get(), 40, 4);
  EXPECT_EQ(getpixel(target.get(), 104, 40),
            frame_colour(1));  // the bubble's hole is covered by the frame
  EXPECT_EQ(getpixel(target.get(), 104 + frame_hole(1), 40 + frame_hole(1)), bubble_colour(3));
  EXPECT_EQ(getpixel(target.get(), 104 + 31, 40 + 31), frame_colour(1));
  EXPECT_EQ(getpixel(target.get(), 103, 40), BACKGROUND);
  // Row 0 starts at 4 + 4 = 8, so y = 7 is still background. The next check reads one pixel to the
  // right because the bubble's corner is its hole.
  EXPECT_EQ(getpixel(target.get(), 104, 40 - 32 - 1), BACKGROUND);  // above row 0 of the column
  EXPECT_EQ(getpixel(target.get(), 104 + 1, 40 - 32), bubble_colour(1));  // row 0's bubble
}

TEST_F(BoardDraw, OffsetsStayForTheBoardsWholeLife) {
  make_bubbles(32, 32);
  Board board(SIZE, 8);
  board.set_bubble_images(bubble_pointers);
  board.fill_opening();
  std::vector<int> offsets;
  for (int c = 0; c < 10; ++c) offsets.push_back(board.column_offset(c));
  BitmapPtr target = make_test_bitmap(400, 400, BACKGROUND);
  for (int turn = 0; turn < 20; ++turn) {
    // One int carries both colour and count; on zero there is nothing to throw and the turn goes
    // on without it.
    const int taken = board.grab(turn % 10);
    if (taken) {
      // As 3 and 10 share no factor, ten turns aim at ten different columns.
      board.throw_bubbles((turn * 3) % 10, Board::grabbed_colour(taken),
                          Board::grabbed_count(taken));
    }
    settle(board);
    board.push_row();
    board.draw(target.get(), 40, 4);
  }
  for (int c = 0; c < 10; ++c) EXPECT_EQ(board.column_offset(c), offsets[c]) << c;
}

// SetUp has already installed the strip, so the bubble images are the only ones not supplied here.
TEST_F(BoardDraw, RefusesToDrawWithoutBubbleImages) {
  auto board = board_from_rows({"1"});
  BitmapPtr target = make_test_bitmap(400, 400, BACKGROUND);
  EXPECT_THROW(board->draw(target.get(), 40, 4), std::logic_error);
}

}  // namespace
