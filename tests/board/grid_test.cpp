// The grid and its columns: construction, the opening deal, grabbing,
// throwing, the height cap and the order of the random draws.
#include <gtest/gtest.h>

#include "app/random.h"
#include "board_fixture.h"

using namespace board_test;

TEST(BoardGrid, GrabTakesTheFootRun) {
  auto board = board_from_rows({"1", "4", "4"});
  EXPECT_EQ(board->grab(0), 2 + (4 << 16));
  EXPECT_EQ(rows_of(*board), (std::vector<std::string>{"1"}));
}
