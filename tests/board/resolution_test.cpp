// What follows a throw, as tables of positions, moves and what must come of
// them: which cells the thrown-run test marks, the tick-by-tick resolution
// with its scores, and the row push with its loss rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "app/base/random.h"
#include "board_fixture.h"

using namespace board_test;
using Rows = std::vector<std::string>;

namespace {

struct Throw {
  int column, colour, count;
};

struct MarkCase {
  const char* name;
  Rows position;
  Throw move;
  Rows marked;  // states_of right after the throw
};

void PrintTo(const MarkCase& t, std::ostream* os) { *os << t.name; }

class BoardMarking : public ::testing::TestWithParam<MarkCase> {};

TEST_P(BoardMarking, ThrowMarksTheGroupOfTheFootRunOnly) {
  const MarkCase& t = GetParam();
  auto board = board_from_rows(t.position);
  board->throw_bubbles(t.move.column, t.move.colour, t.move.count);
  EXPECT_EQ(states_of(*board), t.marked);
  const bool marked = !t.marked.empty();
  EXPECT_EQ(board->is_busy(), marked);
  // Marked pixels are cleared in the shadow while their cells keep the colour.
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      const bool is_marked = board->state_at(c, r) == Board::STATE_MARKED;
      if (is_marked) {
        EXPECT_NE(board->cell_at(c, r), 0) << c << "," << r;
      }
      EXPECT_EQ(getpixel(const_cast<BITMAP*>(board->shadow_bitmap()), c, r),
                is_marked ? 0 : board->cell_at(c, r));
    }
  EXPECT_EQ(board->update(), !marked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardMarking,
    ::testing::Values(
        MarkCase{
            "OneOntoTwoMarksTheJoinedBubbles", {"22", "2", "0", "0"}, {0, 2, 1}, {"mm", "m", "m"}},
        MarkCase{"ThreeIntoAnEmptyColumn", {}, {4, 5, 3}, {"....m", "....m", "....m"}},
        MarkCase{"TwoOntoOne", {"1", "3"}, {0, 3, 2}, {"", "m", "m", "m"}},
        MarkCase{"OnlyTwoAtTheFoot", {"1", "3"}, {0, 3, 1}, {}},
        MarkCase{"ThreeHigherUpAreNotFound", {"3", "3", "3", "1"}, {0, 2, 1}, {}},
        MarkCase{"HorizontalLineAloneTriggersNothing", {"0222"}, {0, 2, 1}, {}},
        MarkCase{"HorizontalLineJoinsAFootRun", {"2222", "2"}, {0, 2, 1}, {"mmmm", "m", "m"}},
        MarkCase{"CornerDoesNotJoin", {"23", "24", "05", "02"}, {0, 2, 1}, {"m", "m", "m"}},
        MarkCase{"GroupWindsThroughColumns",
                 {"4514", "1512", "1114"},
                 {0, 1, 1},
                 {"..m", "m.m", "mmm", "m"}},
        MarkCase{
            "OtherColoursAroundStayIdle", {"353", "353", "303"}, {1, 5, 1}, {".m", ".m", ".m"}},
        MarkCase{"LongerThrownRun", {"4"}, {0, 1, 5}, {"", "m", "m", "m", "m", "m"}}),
    [](const auto& test) { return std::string(test.param.name); });

// A burst pass as the play screen sees it after update: the tick, the points
// and the pops collected.
struct Event {
  int tick, score, pops;
  bool operator==(const Event& o) const {
    return tick == o.tick && score == o.score && pops == o.pops;
  }
};
std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << "{tick " << e.tick << ", " << e.score << " points, " << e.pops << " pops}";
}

struct ResolutionCase {
  const char* name;
  Rows position;
  Throw move;
  std::vector<Event> events;
  int stable_tick;  // first update after the throw that reports stable
  Rows final_position;
  std::vector<Throw> earlier = {};  // throws played out first, in order
};

void PrintTo(const ResolutionCase& t, std::ostream* os) { *os << t.name; }

class BoardResolution : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(BoardResolution, BurstsFallsAndChainsTickByTick) {
  const ResolutionCase& t = GetParam();
  auto board = board_from_rows(t.position);
  for (const Throw& m : t.earlier) {
    ASSERT_TRUE(board->throw_bubbles(m.column, m.colour, m.count));
    ASSERT_GT(settle(*board), 0);
    board->take_score_gain();
    board->take_pop_count();
  }
  ASSERT_TRUE(board->throw_bubbles(t.move.column, t.move.colour, t.move.count));
  std::vector<Event> events;
  int stable_tick = -1;
  for (int tick = 1; tick <= 500 && stable_tick < 0; ++tick) {
    if (board->update()) stable_tick = tick;
    const int score = board->take_score_gain();
    const int pops = board->take_pop_count();
    if (score || pops) events.push_back({tick, score, pops});
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 10; ++c)
        if (board->state_at(c, r) == Board::STATE_MARKED) {
          ASSERT_NE(board->cell_at(c, r), 0)
              << "empty cell marked at " << c << "," << r << " tick " << tick;
        }
  }
  EXPECT_EQ(events, t.events);
  EXPECT_EQ(stable_tick, t.stable_tick);
  EXPECT_EQ(rows_of(*board), t.final_position);
  // Whatever is left of the resolution ends in the next pass, scoring nothing.
  EXPECT_TRUE(board->update());
  EXPECT_FALSE(board->is_busy());
  EXPECT_TRUE(states_of(*board).empty());
  EXPECT_EQ(board->take_score_gain(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardResolution,
    ::testing::Values(
        // Burst on the sixth call, bursts end on the twelfth, stable on the next.
        ResolutionCase{"SingleMatch", {"2", "2"}, {0, 2, 1}, {{6, 30, 3}}, 13, {}},
        ResolutionCase{"SingleMatchWithNeighbours", {"22", "2"}, {0, 2, 1}, {{6, 40, 4}}, 13, {}},
        // The 5 hangs three rows below the gap: three moving passes and a
        // landing one, six ticks apart, and the landing re-tests the column.
        ResolutionCase{"FallOfThreeRows",
                       {"43", "11", "11", "1", "5"},
                       {1, 1, 1},
                       {{6, 60, 6}},
                       36,
                       {"43", "5"}},
        // Three steps: the landing re-tests find 2-2-2 and then 3-3-3, each
        // burst after a 10-tick wait at 10 x chain a bubble (chains 1, 5, 11):
        // 10, 50 and 110 a bubble, the example the README and manual page give.
        ResolutionCase{"ChainOfThree",
                       {"34", "34", "25", "21", "11", "2", "3", "4"},
                       {1, 1, 1},
                       {{6, 40, 4}, {35, 150, 3}, {76, 330, 3}},
                       106,
                       {"44", "04", "05"}},
        // Both columns are re-tested in one landing pass: the first marks the
        // six, the second finds its run already marked; exactly six burst.
        ResolutionCase{"TwoDirtyColumnsBurstSix",
                       {"345", "111", "22", "22", "22"},
                       {2, 1, 2},
                       {{6, 50, 5}, {35, 300, 6}},
                       42,
                       {"345"}},
        // Column 0 is still dirty from the earlier throw, so its bubbles start
        // falling in the pass that bursts the new group, and the last of them
        // move after column 1's bursts end: column 1 gets no falling marks and
        // its gap stays. The landing re-test then reads 1, gap, 1, 1 as a run.
        ResolutionCase{"ReTestStepsOverAGapLeftOpen",
                       {"415", "333", "513", "41", "5", "2", "2"},
                       {2, 3, 1},
                       {{6, 50, 5}, {29, 80, 2}},
                       36,
                       {"415", "5", "4", "5"},
                       {{0, 2, 1}}},
        // The same, with nothing to match across the gap: it stays open and
        // the board reports stable with it.
        ResolutionCase{"GapLeftOpenWhenNothingMatches",
                       {"415", "333", "523", "41", "51", "2", "2"},
                       {2, 3, 1},
                       {{6, 50, 5}},
                       18,
                       {"415", "5", "42", "51", "01"},
                       {{0, 2, 1}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BoardResolution, TwoDirtyColumnsAreMarkedTogetherInTheLandingPass) {
  auto board = board_from_rows({"345", "111", "22", "22", "22"});
  board->throw_bubbles(2, 1, 2);
  for (int tick = 1; tick < 24; ++tick) ASSERT_FALSE(board->update()) << tick;
  EXPECT_FALSE(board->update());  // tick 24: the landing pass
  EXPECT_EQ(rows_of(*board), (Rows{"345", "22", "22", "22"}));
  EXPECT_EQ(states_of(*board), (Rows{"", "mm", "mm", "mm"}));
  // The ten-tick wait, then the burst.
  for (int tick = 25; tick <= 34; ++tick) ASSERT_FALSE(board->update()) << tick;
  EXPECT_EQ(board->take_pop_count(), 5);
  EXPECT_FALSE(board->update());
  EXPECT_EQ(states_of(*board), (Rows{"", "bb", "bb", "bb"}));
  EXPECT_EQ(board->take_pop_count(), 6);
}

TEST(BoardResolution, FallingBubblesMoveOneRowAPassAndTogether) {
  auto board = board_from_rows({"43", "11", "11", "1", "5", "2"});
  board->throw_bubbles(1, 1, 1);
  for (int tick = 1; tick <= 12; ++tick) board->update();
  // Pass 2 ended the bursts and let everything below the gap fall.
  EXPECT_EQ(states_of(*board), (Rows{"", "", "", "", "f", "f"}));
  const Rows expected[] = {{"43", "", "", "5", "2"}, {"43", "", "5", "2"}, {"43", "5", "2"}};
  for (const Rows& rows : expected) {
    for (int i = 0; i < 5; ++i) ASSERT_FALSE(board->update());
    ASSERT_FALSE(board->update());
    EXPECT_EQ(rows_of(*board), rows);
  }
  EXPECT_EQ(states_of(*board), (Rows{"", "f", "f"}));
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(board->update());
  EXPECT_TRUE(board->update());  // landed, nothing to re-test
  EXPECT_TRUE(states_of(*board).empty());
}

struct PushCase {
  const char* name;
  Rows position;
  bool alive;
};

void PrintTo(const PushCase& t, std::ostream* os) { *os << t.name; }

class BoardPush : public ::testing::TestWithParam<PushCase> {};

TEST_P(BoardPush, MovesEveryColumnDownAndDealsARow) {
  const PushCase& t = GetParam();
  auto board = board_from_rows(t.position);
  const auto before = cells_from_rows(t.position);
  const int tallest_before = board->max_height();
  EXPECT_EQ(board->push_row(), t.alive);
  for (int c = 0; c < 10; ++c) {
    const int pushed = board->cell_at(c, 0);
    EXPECT_GE(pushed, 1) << "column " << c;
    EXPECT_LE(pushed, 5) << "column " << c;
    // Rows 0-8 move to 1-9; a bubble in row 9 is pushed off.
    for (int r = 1; r < 10; ++r)
      EXPECT_EQ(board->cell_at(c, r), before[c + (r - 1) * 10]) << c << "," << r;
    for (int r = 10; r < 20; ++r) EXPECT_EQ(board->cell_at(c, r), 0) << c << "," << r;
  }
  // A push starts no resolution, even when it completes a run of three.
  EXPECT_TRUE(states_of(*board).empty());
  EXPECT_TRUE(board->update());
  EXPECT_FALSE(board->is_busy());
  EXPECT_EQ(board->max_height(), std::min(tallest_before + 1, 10));
  for (int k = 1; k <= 5; ++k) {
    int n = 0;
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 10; ++c) n += board->cell_at(c, r) == k;
    EXPECT_EQ(board->colour_count(k), n);
  }
}

const Rows seven_deep = {"0001", "0002", "0001", "0002", "0001", "0002", "0001"};
Rows deeper(Rows rows, const std::string& extra) {
  rows.push_back(extra);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardPush,
    ::testing::Values(PushCase{"OneBubble", {"1"}, true},
                      PushCase{"MakesARunThatIsNotTested", {"11", "1"}, true},
                      PushCase{"ColumnOfSevenSurvives", seven_deep, true},
                      PushCase{"ColumnOfEightLoses", deeper(seven_deep, "0002"), false},
                      PushCase{"ColumnOfTenLosesItsLastBubble",
                               deeper(deeper(deeper(seven_deep, "0002"), "0001"), "0003"), false},
                      PushCase{"EightInTheLastColumnLoses",
                               {"0000000001", "0000000002", "0000000001", "0000000002",
                                "0000000001", "0000000002", "0000000001", "0000000002"},
                               false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BoardPush, EmptyBoardPushesNothingAndDrawsNothing) {
  auto board = board_from_rows({});
  auto twin = board_from_rows({});
  EXPECT_TRUE(board->push_row());
  board->load_cells(cells_from_rows({"1"}));
  twin->load_cells(cells_from_rows({"1"}));
  ASSERT_TRUE(board->push_row());
  ASSERT_TRUE(twin->push_row());
  EXPECT_EQ(rows_of(*board), rows_of(*twin)) << "an empty push must not consume random draws";
  board->load_cells(cells_from_rows({}));
  EXPECT_EQ(bubble_count(*board), 0);
  EXPECT_TRUE(board->update());
}

TEST(BoardPush, BoardEmptiedByGrabbingStaysEmpty) {
  auto board = board_from_rows({"12", "3"});
  board->grab(0);
  board->grab(0);
  board->grab(1);
  EXPECT_TRUE(board->push_row());
  EXPECT_EQ(bubble_count(*board), 0);
}

}  // namespace
