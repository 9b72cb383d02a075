// The numbers the board's rules are made of, shared by its source files.
#pragma once

namespace board_rules {

// Smaller boards have no room for the opening deal; larger ones overflow the
// grab's 16-bit count and the cell index arithmetic long before memory runs out.
constexpr int MIN_BOARD_SIZE = 6;
constexpr int MAX_BOARD_SIZE = 1024;

// Column offsets are drawn from 0 to this value minus one pixels.
constexpr int COLUMN_OFFSET_CHOICES = 6;
// The opening deal comes in triples and keeps every column this many bubbles
// short of the visible rows.
constexpr int DEAL_GROUP = 3;
constexpr int DEAL_HEADROOM = 4;

// Bubbles of one colour that make a run.
constexpr int RUN_LENGTH = 3;
// The flood fill paints the group with a value no cell uses.
constexpr int SHADOW_MARK = 255;
// Ticks between passes, and after a re-test that marked a new group.
constexpr int PASS_DELAY = 5;
constexpr int RETEST_DELAY = 10;
// Points per burst bubble, times the chain count.
constexpr int POINTS_PER_BUBBLE = 10;
// A push finding a column this close to the visible rows' length loses.
constexpr int PUSH_HEADROOM = 2;

}  // namespace board_rules
