// The grid and its columns: construction, the opening deal, grabbing,
// throwing, the height cap and the order of the random draws.
#include <allegro.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "board_fixture.h"

using namespace board_test;
using Rows = std::vector<std::string>;

namespace {

// The colour above the low 16 bits, the count in them.
int packed(int count, int colour) { return count + colour * 0x10000; }

// Every cell, storage rows included, against its shadow pixel and the counts.
void expect_bookkeeping(const Board& board) {
  // Indexed by cell value, so entry 0 collects the empty cells and is not compared; the board's
  // counts are for colours 1 to 5.
  int counts[6] = {};
  for (int r = 0; r < 2 * board.rows(); ++r) {
    for (int c = 0; c < board.columns(); ++c) {
      const int v = board.cell_at(c, r);
      ++counts[v];
      // Allegro's getpixel takes a non-const bitmap although it just reads, hence the cast. The
      // shadow holds one pixel per cell, whose colour is the cell's value.
      EXPECT_EQ(getpixel(const_cast<BITMAP*>(board.shadow_bitmap()), c, r), v)
          << "at " << c << "," << r;
    }
  }
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(board.colour_count(k), counts[k]) << "colour " << k;
}

}  // namespace

TEST(BoardGrid, NewBoardIsEmptyWithAnEmptyShadow) {
  Board board(SIZE, 3);
  EXPECT_EQ(board.columns(), 10);
  EXPECT_EQ(board.rows(), 10);
  const BITMAP* shadow = board.shadow_bitmap();
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->w, 10);
  // Twice the visible rows: the shadow covers the storage rows below the board as well.
  EXPECT_EQ(shadow->h, 20);
  EXPECT_EQ(bitmap_color_depth(const_cast<BITMAP*>(shadow)), 8);
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 10; ++c) {
      EXPECT_EQ(board.cell_at(c, r), 0);
      EXPECT_EQ(getpixel(const_cast<BITMAP*>(shadow), c, r), 0);
    }
  for (int c = 0; c < 10; ++c) {
    EXPECT_GE(board.column_offset(c), 0);
    EXPECT_LE(board.column_offset(c), 5);
  }
  EXPECT_EQ(board.max_height(), 0);
  EXPECT_FALSE(board.is_busy());
  // An update with nothing to resolve reports a stable board at once; settle counts on that to
  // stop.
  EXPECT_TRUE(board.update());
}

TEST(BoardGrid, SizesWithoutRoomForTheDealAreRefused) {
  // A deal of 33 bubbles in columns of at most six cannot fit five columns, which hold 30. Six
  // columns hold 36.
  for (int n : {-1, 0, 1, 5}) EXPECT_THROW(Board{n}, std::invalid_argument) << n;
  EXPECT_NO_THROW(Board{6});
}

TEST(BoardGrid, OpeningDealsElevenTriplesIntoColumnsOfAtMostSix) {
  for (unsigned seed : {1u, 2u, 99u, 2024u, 31337u}) {
    SCOPED_TRACE(seed);
    Board board(SIZE, seed);
    board.fill_opening();
    EXPECT_EQ(bubble_count(board), 33);
    int total = 0;
    for (int k = 1; k <= 5; ++k) {
      // Each triple is of one colour, so a colour that is not a multiple of three means that a
      // bubble was lost or overwritten during the deal.
      EXPECT_EQ(board.colour_count(k) % 3, 0) << "colour " << k;
      total += board.colour_count(k);
    }
    EXPECT_EQ(total, 33);
    int tallest = 0;
    for (int c = 0; c < 10; ++c) {
      // The height is checked against the cells in the loop below: rows above it must be filled,
      // and the rest, down to the last storage row, empty.
      const int h = board.height_of(c);
      EXPECT_LE(h, 6);
      // Columns hang from row 0 without gaps.
      for (int r = 0; r < 20; ++r) EXPECT_EQ(board.cell_at(c, r) != 0, r < h) << c << "," << r;
      tallest = std::max(tallest, h);
    }
    EXPECT_EQ(board.max_height(), tallest);
    expect_bookkeeping(board);
    // The deal is not play: it must not leave points or pops for the first turn to collect.
    EXPECT_EQ(board.take_score_gain(), 0);
    EXPECT_EQ(board.popped_total(), 0);
  }
}

// Seeded alike, the draws come in this order: offsets left to right, then per
// triple the colour and three columns (redrawn while too tall), then one
// colour per column for a pushed row. With seed 5 that order gives exactly
// these offsets, this deal and this pushed row (the top one).
TEST(BoardGrid, RandomDrawsFollowTheDocumentedOrder) {
  Board board(SIZE, 5);
  board.fill_opening();
  // The pushed row comes in at row 0 and moves the rest down by one, so it is the first string
  // below. The other five strings are the deal, 10 + 9 + 6 + 4 + 4 = 33 bubbles.
  ASSERT_TRUE(board.push_row());
  std::vector<int> offsets;
  for (int c = 0; c < 10; ++c) offsets.push_back(board.column_offset(c));
  EXPECT_EQ(offsets, (std::vector<int>{0, 4, 1, 0, 5, 1, 0, 5, 3, 5}));
  EXPECT_EQ(rows_of(board),
            (Rows{"1445232343", "5453533525", "3051532335", "30503221", "102032", "403034"}));
}

TEST(BoardGrid, EachBoardDrawsFromItsOwnSeededGenerator) {
  Board first(SIZE, 11);
  Board other_seed(SIZE, 12);
  bool any_differs = false;
  // One differing column is enough, since two seeds may well agree on some of the ten offsets.
  for (int c = 0; c < 10; ++c) any_differs |= first.column_offset(c) != other_seed.column_offset(c);
  EXPECT_TRUE(any_differs);
  // Draws made elsewhere between two boards of one seed change nothing.
  for (int i = 0; i < 7; ++i) random_below(100);
  Board same_seed(SIZE, 11);
  first.fill_opening();
  // Drawn between the two deals as well, so a board that shared the outside generator would deal
  // differently the second time.
  for (int i = 0; i < 7; ++i) random_below(100);
  same_seed.fill_opening();
  EXPECT_EQ(rows_of(first), rows_of(same_seed));
  for (int c = 0; c < 10; ++c) EXPECT_EQ(first.column_offset(c), same_seed.column_offset(c));
}

// The result is the packed colour and count that grab returns, 0 when nothing was taken; the last
// member is the position left behind.
struct GrabCase {
  const char* name;
  Rows position;
  int column;
  int result;
  Rows after;
};

void PrintTo(const GrabCase& t, std::ostream* os) { *os << t.name; }

class BoardGrab : public ::testing::TestWithParam<GrabCase> {};

TEST_P(BoardGrab, RemovesTheFootRunOnly) {
  const GrabCase& t = GetParam();
  auto board = board_from_rows(t.position);
  const int before = bubble_count(*board);
  EXPECT_EQ(board->grab(t.column), t.result);
  EXPECT_EQ(rows_of(*board), t.after);
  // Also covers the grabs that take nothing: a result of 0 must unpack to a count of 0.
  EXPECT_EQ(bubble_count(*board), before - Board::grabbed_count(t.result));
  expect_bookkeeping(*board);
  EXPECT_TRUE(board->update()) << "a grab starts no resolution";
}

// Two 4s are packed as 2 + 4 * 65536 = 262146. In that case the 4 at the foot of column 0 stays,
// as a grab does not spread sideways. In the column 5, 2, 5, 5 the two lowest 5s go and the top
// one stays behind the 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardGrab,
    ::testing::Values(
        GrabCase{"EmptyColumn", {"1"}, 1, 0, {"1"}},
        GrabCase{"TwoOfColourFour", {"12", "34", "44"}, 1, packed(2, 4), {"12", "3", "4"}},
        GrabCase{"WholeSingleColourColumn", {"03", "03", "03"}, 1, packed(3, 3), {}},
        GrabCase{"StopsAtAnotherColour", {"5", "2", "5", "5"}, 0, packed(2, 5), {"5", "2"}},
        GrabCase{"OneBubble", {"1", "2"}, 0, packed(1, 2), {"1"}},
        GrabCase{"LastColumn", {"0000000001", "0000000001"}, 9, packed(2, 1), {}},
        GrabCase{"LeftOfTheBoard", {"1"}, -1, 0, {"1"}},
        GrabCase{"RightOfTheBoard", {"1"}, 10, 0, {"1"}},
        GrabCase{"FarOutside", {"1"}, 1 << 20, 0, {"1"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BoardGrab, LowersColourCountAndMaxHeight) {
  auto board = board_from_rows({"12", "34", "44", "4"});
  EXPECT_EQ(board->colour_count(4), 4);
  EXPECT_EQ(board->max_height(), 4);
  // Column 0 gives up its two 4s and drops from 4 to 2, while column 1 still has 3. The largest
  // height must therefore be found again over the columns, not just lowered by the number taken.
  board->grab(0);
  EXPECT_EQ(board->colour_count(4), 2);
  EXPECT_EQ(board->height_of(0), 2);
  EXPECT_EQ(board->max_height(), 3);
}

// The flags are independent: alive is what throw_bubbles returns, and busy tells whether a match
// was started.
struct ThrowCase {
  const char* name;
  Rows position;
  int column, colour, count;
  bool alive;
  int height;
  Rows after;
  bool busy;
};

void PrintTo(const ThrowCase& t, std::ostream* os) { *os << t.name; }

class BoardThrow : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(BoardThrow, AddsBelowTheFootAndReportsTheLoss) {
  const ThrowCase& t = GetParam();
  auto board = board_from_rows(t.position);
  EXPECT_EQ(board->throw_bubbles(t.column, t.colour, t.count), t.alive);
  // Asking for the height of a column outside the board throws, so those cases check just that the
  // rest of the board is unchanged.
  if (t.column >= 0 && t.column < 10) {
    EXPECT_EQ(board->height_of(t.column), t.height);
  }
  EXPECT_EQ(rows_of(*board), t.after);
  EXPECT_EQ(board->is_busy(), t.busy);
  for (int k = 1; k <= 5; ++k) {
    int n = 0;
    // The colours are counted again from the cells, storage rows included, since a throw may reach
    // below the visible ten.
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 10; ++c) n += board->cell_at(c, r) == k;
    EXPECT_EQ(board->colour_count(k), n);
  }
}

// A column of 9 is still alive and one of 10 is lost. Eight and three more make 11, which loses
// although the three match, and the match is marked all the same. A bad column, colour or count
// changes nothing and returns true, so it is not taken for a loss.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardThrow,
    ::testing::Values(
        ThrowCase{"ThreeIntoEmptyColumnMatch", {}, 0, 2, 3, true, 3, {"2", "2", "2"}, true},
        ThrowCase{"OneOntoTwoMatches", {"3", "3"}, 0, 3, 1, true, 3, {"3", "3", "3"}, true},
        ThrowCase{"LeavesTwoAtTheFoot", {"1", "3"}, 0, 3, 1, true, 3, {"1", "3", "3"}, false},
        ThrowCase{"NineLongStillAlive",
                  {"1", "2", "1", "2", "1", "2", "1", "2"},
                  0,
                  4,
                  1,
                  true,
                  9,
                  {"1", "2", "1", "2", "1", "2", "1", "2", "4"},
                  false},
        ThrowCase{"TenLongLoses",
                  {"1", "2", "1", "2", "1", "2", "1", "2", "1"},
                  0,
                  4,
                  1,
                  false,
                  10,
                  {"1", "2", "1", "2", "1", "2", "1", "2", "1", "4"},
                  false},
        ThrowCase{"EightPlusThreeLosesEvenWithAMatch",
                  {"1", "2", "1", "2", "1", "2", "1", "2"},
                  0,
                  3,
                  3,
                  false,
                  11,
                  {"1", "2", "1", "2", "1", "2", "1", "2", "3", "3", "3"},
                  true},
        ThrowCase{"ColumnOutside", {"1"}, 10, 1, 3, true, 0, {"1"}, false},
        ThrowCase{"NegativeColumn", {"1"}, -1, 1, 3, true, 0, {"1"}, false},
        ThrowCase{"ColourZero", {"1"}, 0, 0, 3, true, 1, {"1"}, false},
        ThrowCase{"ColourSix", {"1"}, 0, 6, 3, true, 1, {"1"}, false},
        ThrowCase{"CountZero", {"1"}, 0, 1, 0, true, 1, {"1"}, false}),
    [](const auto& test) { return std::string(test.param.name); });

// A column that overflowed keeps its height at 19 and rewrites row 19.
TEST(BoardThrow, HeightCapAtNineteen) {
  auto board = board_from_rows({});
  // Alternate colours so nothing matches on the way down.
  for (int i = 0; i < 19; ++i) board->throw_bubbles(4, 1 + i % 2, 1);
  // The 19 bubbles fill rows 0 to 18. The last has i = 18, so its colour is 1 + 18 % 2 = 1, found
  // in row 18.
  EXPECT_EQ(board->height_of(4), 19);
  EXPECT_EQ(board->max_height(), 19);
  EXPECT_EQ(board->cell_at(4, 18), 1);
  // Row 19 is the last storage row. The bubble is written there, but the height stays at 19, so
  // the next throw lands on the same cell.
  board->throw_bubbles(4, 5, 1);
  EXPECT_EQ(board->height_of(4), 19);
  EXPECT_EQ(board->cell_at(4, 19), 5);
  // Both bubbles go to row 19 in turn. The 5 is replaced, and the column still holds 19 + 1 = 20
  // bubbles.
  board->throw_bubbles(4, 3, 2);
  EXPECT_EQ(board->height_of(4), 19);
  EXPECT_EQ(board->cell_at(4, 19), 3);
  EXPECT_EQ(bubble_count(*board), 20);
  // Rewriting a cell must take the old colour out of the counts and the shadow before the new one
  // goes in; otherwise the 5 would still be counted.
  expect_bookkeeping(*board);
}

TEST(BoardThrow, MarkingThatReachesStorageRowsLeavesTheirStatesIdle) {
  auto board = board_from_rows({"1", "2", "1", "2", "1", "2", "1", "2"});
  // Eight and three make 11, so the matching run covers rows 8 to 10 and its last bubble lies in
  // the first storage row. The throw reports the loss, yet the two visible cells are marked.
  EXPECT_FALSE(board->throw_bubbles(0, 3, 3));
  EXPECT_EQ(board->state_at(0, 8), Board::STATE_MARKED);
  EXPECT_EQ(board->state_at(0, 9), Board::STATE_MARKED);
  EXPECT_EQ(board->state_at(0, 10), Board::STATE_IDLE);
  for (int r = 10; r < 20; ++r) EXPECT_EQ(board->state_at(0, r), Board::STATE_IDLE) << r;
}

TEST(BoardCounters, ReadAndClear) {
  auto board = board_from_rows({"2", "2"});
  board->throw_bubbles(0, 2, 1);
  // The third 2 completes a run, and six updates take it from marked to popped, when the points
  // and the pop count are credited.
  for (int i = 0; i < 6; ++i) board->update();
  EXPECT_EQ(board->take_score_gain(), 30);
  EXPECT_EQ(board->take_score_gain(), 0);
  EXPECT_EQ(board->take_pop_count(), 3);
  EXPECT_EQ(board->take_pop_count(), 0);
  // The running total is read without clearing, so it still stands at 3 after both take calls have
  // emptied their counters.
  EXPECT_EQ(board->popped_total(), 3);
}

TEST(BoardAccessors, OutsideTheGridThrows) {
  auto board = board_from_rows({});
  EXPECT_THROW(board->cell_at(-1, 0), std::out_of_range);
  // Row 19 is the last valid one for cells, because the storage rows count as part of the grid;
  // row 20 is the first outside.
  EXPECT_THROW(board->cell_at(0, 20), std::out_of_range);
  EXPECT_THROW(board->state_at(10, 0), std::out_of_range);
  EXPECT_THROW(board->height_of(10), std::out_of_range);
  EXPECT_THROW(board->column_offset(-1), std::out_of_range);
  EXPECT_THROW(board->colour_count(6), std::out_of_range);
  // A position must have exactly 10 * 10 cells, the visible rows alone. 99 is one short, and the
  // next line has the right size but holds a colour above 5.
  EXPECT_THROW(board->load_cells(std::vector<std::int32_t>(99, 0)), std::invalid_argument);
  EXPECT_THROW(board->load_cells(std::vector<std::int32_t>(100, 6)), std::invalid_argument);
}
