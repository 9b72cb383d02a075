// The rules of the play screen: steps, the walkway, grab and throw, the row
// timer and KEY_0, the two ways to lose and KEY_ESC, played through the
// screen's own passes where the timing matters.
#include <gtest/gtest.h>

#include <vector>

#include "board/board.h"
#include "board_setup.h"
#include "play/play_logic.h"
#include "play_passes.h"

namespace {

class PlayLogicTest : public ::testing::Test {
 protected:
  // The tick counter is global, so it is emptied to keep pending ticks out of the next test.
  void TearDown() override { g_ticks.store(0); }
  // One pass with one tick, as when the machine keeps up.
  void pass(const PlayCommand& c = NOTHING) {
    // A new screen is built for every pass, so whatever must last from pass to pass lives in the
    // state, board, log and keys of the fixture. A pause, which the screen itself holds, could not
    // be tested this way.
    keys.keys = c;
    UndrawnPlayScreen screen(state, *board, log, keys);
    run_pass(screen, 1);
  }
  // Stands the figure at `x`, ready for its next command.
  void ready_at(int x) {
    // Clears only what would delay a command. The fire and row key latches and the held bubbles
    // stay as they were, so a test that needs those fresh resets the whole state first.
    state.figure_x = x;
    state.step_dir = 0;
    state.step_cooldown = 0;
    state.input_delay = 0;
    state.board_stable = true;
  }
  // Runs the command step alone, without a tick. Nothing counts input_delay down between two
  // calls, so callers set it to 0 themselves.
  void command(const PlayCommand& c) { play_command(state, *board, c, log); }
  // Fires once: pressed, then released at the next command step.
  void fire_once() {
    // The second command, with no key held, releases the fire latch; without it the next fire
    // would be ignored as still held.
    command(FIRE);
    state.input_delay = 0;
    command(NOTHING);
    state.input_delay = 0;
  }
  void build(std::initializer_list<std::vector<int>> columns) { board = board_with(columns); }
  // Column 0 holds 1 2 2; a held 2 thrown there bursts three bubbles.
  void throw_a_match() {
    build({{1, 2, 2}, {3}});
    ready_at(32);
    state.held_colour = 2;
    state.held_count = 1;
    command(FIRE);
  }

  std::unique_ptr<Board> board =
      board_with({{1, 2}, {3}, {4, 5}, {1}, {2, 3}, {4}, {5}, {1}, {2}, {3}});
  PlayState state = start_play_state(32);
  EventLog log;
  HeldKeys keys;
};

TEST_F(PlayLogicTest, AStepIsTwoHalvesTenTicksApartThenFiveTicksOfRest) {
  ready_at(160);
  std::vector<int> xs;
  // A whole step takes 15 passes and moves 32 pixels, so 31 passes are two steps and the first
  // half of a third: 160 + 64 + 16 = 240.
  for (int i = 0; i < 31; ++i) {
    pass(RIGHT);
    xs.push_back(state.figure_x);
  }
  // Pass 0 takes the first half at once, tick 10 the second, tick 15 ends
  // the rest and the held key starts the next step in that same pass.
  const std::vector<int> expected = {176, 176, 176, 176, 176, 176, 176, 176, 176, 176, 192,
                                     192, 192, 192, 192, 208, 208, 208, 208, 208, 208, 208,
                                     208, 208, 208, 224, 224, 224, 224, 224, 240};
  EXPECT_EQ(xs, expected);
  EXPECT_EQ(state.last_move, MOVE_RIGHT);
}

TEST_F(PlayLogicTest, OffTheBoardTheFigureWalksOnAcrossTheWrapUntilOverAColumn) {
  struct Case {
    const char* name;
    int start_x;
    PlayCommand press;
    std::vector<int> positions;
  };
  // The wrap jumps 448 pixels: one half step left of -48 would be -64 and becomes 384, one right
  // of 400 would be 416 and becomes -32.
  const Case cases[] = {
      {"left from column 0", 32, LEFT, {16, 0, -16, -32, -48, 384, 368, 352, 336, 320}},
      {"right from column 9", 320, RIGHT, {336, 352, 368, 384, 400, -32, -16, 0, 16, 32}},
  };
  for (const Case& c : cases) {
    state = start_play_state(32);
    ready_at(c.start_x);
    std::vector<int> seen;
    // The key is held for this one pass; the rest of the walk happens with no key down. The 200
    // idle passes also prove the stop, since a figure that walked on would add positions to the
    // list.
    pass(c.press);
    for (int i = 0; i < 200; ++i) {
      if (seen.empty() || seen.back() != state.figure_x) seen.push_back(state.figure_x);
      pass();
    }
    EXPECT_EQ(seen, c.positions) << c.name;
  }
}

TEST_F(PlayLogicTest, FireReachesColumnsByTruncatingDivision) {
  struct Case {
    int figure_x;
    int column;  // -1: nothing happens
    int colour;
  };
  // Rounding toward zero stretches column 0 to the left: at x -16 fire still reaches it, where
  // rounding down would give -1. At 48, halfway between two columns, the right one is taken, and
  // from 336 on there is no column left.
  const Case cases[] = {{32, 0, 1},   {48, 1, 2},   {16, 0, 1},  {0, 0, 1},    {-16, 0, 1},
                        {-32, -1, 0}, {-48, -1, 0}, {320, 9, 5}, {336, -1, 0}, {384, -1, 0}};
  for (const Case& c : cases) {
    build({{1}, {2}, {3}, {4}, {5}, {1}, {2}, {3}, {4}, {5}});
    state = start_play_state(32);
    ready_at(c.figure_x);
    command(FIRE);
    EXPECT_EQ(state.held_count, c.column < 0 ? 0 : 1) << c.figure_x;
    EXPECT_EQ(state.held_colour, c.colour) << c.figure_x;
    if (c.column >= 0) {
      EXPECT_EQ(board->height_of(c.column), 0) << c.figure_x;
    }
  }
}

TEST_F(PlayLogicTest, FireUnderAnEmptyColumnTakesNothingAndWantsARelease) {
  build({{1}, {}, {2}});
  ready_at(64);  // column 1
  command(FIRE);
  EXPECT_EQ(state.held_count, 0);
  EXPECT_TRUE(state.fire_latch);
  state.figure_x = 96;  // column 2, fire still held
  // With the delay cleared, only the latch can stop this second fire.
  state.input_delay = 0;
  command(FIRE);
  EXPECT_EQ(state.held_count, 0) << "a held fire does nothing more";
  EXPECT_EQ(board->height_of(2), 1);
  state.input_delay = 0;
  // The release counts only once a command step sees it, so the latch opens here and the fire
  // after it grabs.
  command(NOTHING);
  state.input_delay = 0;
  command(FIRE);
  EXPECT_EQ(state.held_count, 1);
}

TEST_F(PlayLogicTest, GrabsTheFootRunThenThrowsItWholeWithTheThrowSound) {
  build({{}, {}, {1, 2, 2}, {}, {}, {3, 4}});
  ready_at(96);
  fire_once();
  EXPECT_EQ(state.held_colour, 2);
  EXPECT_EQ(state.held_count, 2);
  EXPECT_EQ(board->height_of(2), 1);
  EXPECT_EQ(log.throws, 0) << "grabbing is silent";
  state.figure_x = 192;  // column 5
  fire_once();
  EXPECT_EQ(log.throws, 1);
  EXPECT_EQ(state.held_count, 0);
  // Column 5 becomes 3 4 2 2: the two thrown bubbles hang below the old ones, and a run of two
  // does not burst.
  EXPECT_EQ(board->height_of(5), 4);
  EXPECT_EQ(board->cell_at(5, 3), 2);
  EXPECT_TRUE(state.running);
}

TEST_F(PlayLogicTest, AThrowThatOverflowsEndsTheGameEvenWhenItMatches) {
  struct Case {
    std::vector<int> column;
    bool lost;
  };
  // Both throws complete a run of at least three. The first makes 8 + 2 = 10 bubbles and loses
  // although four match; the second makes 7 + 2 = 9 and plays on.
  const Case cases[] = {{{2, 3, 2, 3, 2, 3, 1, 1}, true}, {{2, 3, 2, 3, 2, 3, 1}, false}};
  for (const Case& c : cases) {
    build({c.column});
    state = start_play_state(32);
    log = EventLog();
    ready_at(32);
    state.held_colour = 1;
    state.held_count = 2;
    command(FIRE);
    EXPECT_EQ(state.held_count, 0);
    EXPECT_EQ(!state.running, c.lost) << c.column.size();
    EXPECT_EQ(log.endings, c.lost ? 1 : 0);
    if (c.lost) {
      EXPECT_EQ(log.end, GameEnd::THROW_LOST);
    }
  }
}

TEST_F(PlayLogicTest, WhileTheBoardResolvesInputAndRowTimerWait) {
  throw_a_match();
  const int timer = state.row_timer;
  int unstable_ticks = 0;
  // Runs until the board has been unstable and is stable again, with 100 passes as a limit. The
  // last pass is therefore the first stable one, which the checks after the loop rely on.
  for (int i = 0; i < 100 && (unstable_ticks == 0 || !state.board_stable); ++i) {
    pass(RIGHT);
    if (!state.board_stable) {
      ++unstable_ticks;
      EXPECT_EQ(state.row_timer, timer);
      EXPECT_EQ(state.figure_x, 32) << "no step while the board resolves";
    }
  }
  EXPECT_GT(unstable_ticks, 5);
  EXPECT_EQ(log.pops, 3);
  EXPECT_EQ(log.pop_sounds, 1) << "one pop sound per tick that bursts";
  // Ten points for each of the three bubbles.
  EXPECT_EQ(state.game_score, 30);
  EXPECT_EQ(state.row_timer, timer - 1) << "the timer runs again on the first stable tick";
  EXPECT_EQ(state.figure_x, 48) << "and the figure moves again";
}

TEST_F(PlayLogicTest, TheRowPeriodShortensTwoTicksPerPopDownToFifty) {
  struct Case {
    int popped, period;
  };
  // The period is 960 - 2 * popped, never under 50: 454 pops leave 52, 455 exactly 50, and 5000
  // would be far below zero without the floor.
  const Case cases[] = {{0, 960},  {1, 958},  {100, 760}, {454, 52},
                        {455, 50}, {456, 50}, {5000, 50}};
  for (const Case& c : cases) EXPECT_EQ(row_period_after(c.popped), c.period) << c.popped;

  // Through a game: three pops, then the next row.
  throw_a_match();
  for (int i = 0; i < 100; ++i) pass();
  ASSERT_EQ(board->popped_total(), 3);
  state.row_timer = 1;
  pass();
  EXPECT_EQ(log.rows, 1);
  // 960 - 2 * 3 = 954; the timer is refilled from the new period, not from the old one.
  EXPECT_EQ(state.row_period, 954);
  EXPECT_EQ(state.row_timer, 954);
}

TEST_F(PlayLogicTest, TheTimerPushesARowWhenItRunsOut) {
  ready_at(160);
  // Two passes bring the timer to 1, and the third brings it to 0 and pushes in that same pass.
  state.row_timer = 3;
  pass();
  pass();
  EXPECT_EQ(log.rows, 0);
  EXPECT_EQ(board->height_of(1), 1);
  pass();
  EXPECT_EQ(log.rows, 1);
  EXPECT_EQ(state.row_timer, 960);
  EXPECT_EQ(board->height_of(1), 2);
}

TEST_F(PlayLogicTest, HoldingKeyZeroPushesOneRowEachPress) {
  // 200 passes are far fewer than the 960 ticks of a period, so the one row counted comes from the
  // key and not from the timer.
  for (int i = 0; i < 200; ++i) pass(NEXT_ROW);
  EXPECT_EQ(log.rows, 1);
  pass();
  pass(NEXT_ROW);
  EXPECT_EQ(log.rows, 2);
}

TEST_F(PlayLogicTest, KeyZeroDuringAResolutionPushesOnTheFirstStableTick) {
  throw_a_match();
  pass(NEXT_ROW);
  ASSERT_FALSE(state.board_stable);
  // The count is checked before each pass, so the pass that ends the loop by making the board
  // stable is also the one that must push the row.
  while (!state.board_stable) {
    EXPECT_EQ(log.rows, 0);
    pass(NEXT_ROW);
  }
  EXPECT_EQ(log.rows, 1);
}

TEST_F(PlayLogicTest, APushThatFindsAColumnOfEightEndsTheGameAtThatTick) {
  build({{1, 2, 1, 2, 1, 2, 1, 2}, {3}});
  // Places the figure under column 1, which holds a bubble, so that a command step after the lost
  // tick would grab it and be noticed.
  ready_at(64);
  state.row_timer = 1;
  pass(FIRE);
  EXPECT_FALSE(state.running);
  EXPECT_EQ(log.end, GameEnd::ROW_PUSH_LOST);
  EXPECT_EQ(state.held_count, 0) << "no command step after the tick that lost";
  const int timer = state.row_timer;
  pass(FIRE);
  EXPECT_EQ(state.row_timer, timer) << "and no tick either";
}

TEST_F(PlayLogicTest, EscEndsTheGameAtTheEndOfThePassOnlyOnce) {
  // A column of eight with the timer at 1 makes the row push lose in the same pass that holds the
  // quit key; only the first ending may be reported.
  build({{1, 2, 1, 2, 1, 2, 1, 2}, {3}});
  state.row_timer = 1;
  pass(QUIT_HELD);
  EXPECT_FALSE(state.running);
  EXPECT_EQ(log.endings, 1);
  EXPECT_EQ(log.end, GameEnd::ROW_PUSH_LOST) << "the loss came first";

  // The same full column stays, but with a fresh timer no row is due, so the quit key alone ends
  // this game.
  state = start_play_state(32);
  log = EventLog();
  pass(QUIT_HELD);
  EXPECT_FALSE(state.running);
  EXPECT_EQ(log.end, GameEnd::QUIT);
}

}  // namespace
