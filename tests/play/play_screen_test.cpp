// The play screen's adapter to the shared tick loop: the command frozen once
// per pass from its source, the gate that holds commands back until the
// figure is ready, the frame it shows, and the keys the player's source reads.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstring>
#include <string>

#include "app/images.h"
#include "app/palette_indices.h"
#include "board/board.h"
#include "board_setup.h"
#include "play/control_map.h"
#include "play_passes.h"
#include "support/stand_in_art.h"

namespace {

class PlayScreenTest : public ::testing::Test {
 protected:
  void TearDown() override { g_ticks.store(0); }
  // One pass of the real adapter with `ticks` pending; the frames only count.
  bool pass(const PlayCommand& c, int ticks = 1) {
    keys.keys = c;
    UndrawnPlayScreen screen(state, *board, log, keys);
    return run_pass(screen, ticks);
  }

  std::unique_ptr<Board> board = board_with({{1, 2}, {3}, {4, 5}, {1}, {2, 3}, {4}, {5}, {1}, {2}, {3}});
  PlayState state = start_play_state(32);
  EventLog log;
  HeldKeys keys;
};

TEST_F(PlayScreenTest, AFreshGameTakesItsFirstCommandOnItsThirdTick) {
  EXPECT_EQ(state.figure_x, 160);
  EXPECT_EQ(column_under(state.figure_x), 4);
  EXPECT_EQ(state.held_count, 0);
  EXPECT_EQ(state.row_timer, 960);
  pass(RIGHT);
  pass(RIGHT);
  EXPECT_EQ(state.figure_x, 160);
  pass(RIGHT);
  EXPECT_EQ(state.figure_x, 176);
}

// Each case sets the figure up, then runs one pass of one tick with RIGHT
// held: the command step after that tick moves the figure only if it is
// ready by then.
TEST_F(PlayScreenTest, CommandsWaitUntilTheFigureIsReady) {
  struct Case {
    const char* name;
    int step_dir, step_cooldown, input_delay;
    bool resolving;
    int figure_x_after;
  };
  const Case cases[] = {
      {"ready once the tick has run", 0, 0, 1, false, 48},
      {"input delay left after the tick", 0, 0, 2, false, 32},
      {"the last tick of rest", 0, 1, 0, false, 48},
      {"rest left after the tick", 0, 2, 0, false, 32},
      {"a half-step still pending", +1, 3, 0, false, 32},
      {"the board resolving a match", 0, 0, 0, true, 32},
  };
  for (const Case& c : cases) {
    board = board_with({{1, 2, 2}, {3}});
    state = start_play_state(32);
    state.figure_x = 32;
    UndrawnPlayScreen gated(state, *board, log, keys);
    if (c.resolving) {
      // A held 2 thrown under column 0 completes 2 2 2.
      state.held_colour = 2;
      state.held_count = 1;
      play_command(state, *board, FIRE, log);
    }
    state.step_dir = c.step_dir;
    state.step_cooldown = c.step_cooldown;
    state.input_delay = c.input_delay;
    keys.keys = RIGHT;
    run_pass(gated, 1);
    EXPECT_EQ(state.figure_x, c.figure_x_after) << c.name;
    if (c.resolving) {
      EXPECT_FALSE(state.board_stable);
    }
  }
}

TEST_F(PlayScreenTest, TheCommandIsAskedOnceAPassBeforeItsTicks) {
  // Answers fire on the first question only: a second look would see none.
  class FireOnce : public CommandSource {
   public:
    PlayCommand command(const PlayState& s, const Board&) override {
      delay_when_asked.push_back(s.input_delay);
      return delay_when_asked.size() == 1 ? FIRE : NOTHING;
    }
    std::vector<int> delay_when_asked;
  } source;
  board = board_with({{}, {}, {}, {}, {1, 2}});
  UndrawnPlayScreen once(state, *board, log, source);
  run_pass(once, 3);
  EXPECT_EQ(source.delay_when_asked, std::vector<int>{3}) << "one question, before the three ticks";
  EXPECT_EQ(state.held_count, 1) << "the command step of that pass used the frozen fire";
  EXPECT_EQ(once.frames, 1) << "one frame for the three ticks";
  run_pass(once, 0);
  EXPECT_EQ(source.delay_when_asked.size(), 2u) << "a pass without ticks still asks";
  EXPECT_EQ(once.frames, 1) << "but draws nothing";
}

TEST_F(PlayScreenTest, EachKeyOfTheFrozenCommandDoesItsOwnJob) {
  struct Case {
    const char* name;
    PlayCommand keys;
    int rows, figure_x;
    bool ended;
  };
  const Case cases[] = {
      {"nothing", NOTHING, 0, 160, false},
      {"KEY_0 calls the next row", NEXT_ROW, 1, 160, false},
      {"KEY_ESC ends the game", QUIT, 0, 160, true},
      {"left steps left", LEFT, 0, 144, false},
      {"right steps right", RIGHT, 0, 176, false},
  };
  for (const Case& c : cases) {
    state = start_play_state(32);
    state.input_delay = 1;
    log = EventLog();
    UndrawnPlayScreen fresh(state, *board, log, keys);
    keys.keys = c.keys;
    EXPECT_EQ(run_pass(fresh, 1), c.ended) << c.name;
    EXPECT_EQ(log.rows, c.rows) << c.name;
    EXPECT_EQ(state.figure_x, c.figure_x) << c.name;
    EXPECT_EQ(log.endings, c.ended ? 1 : 0) << c.name;
  }
}

TEST_F(PlayScreenTest, FireInAPassOfSeveralTicksActsOnceAfterThem) {
  auto column_four = board_with({{}, {}, {}, {}, {1, 2}});
  UndrawnPlayScreen play(state, *column_four, log, keys);
  keys.keys = FIRE;
  run_pass(play, 4);
  EXPECT_EQ(state.held_count, 1);
  EXPECT_EQ(state.input_delay, 3) << "the command step ran after the four ticks";
  run_pass(play, 4);
  EXPECT_EQ(state.held_count, 1) << "fire held across passes is one press";
  EXPECT_EQ(log.throws, 0);
}

TEST(PlayScreenFrame, APassWithTicksShowsTheFrameOnTheScreen) {
  StandInArt art;
  art.show_screen();
  auto board = board_with({{1}});
  board->set_bubble_images(&g_images[SLOT_BUBBLE_FIRST]);
  PlayState state = start_play_state(32);
  EventLog log;
  HeldKeys keys;
  PlayScreen screen_adapter(state, *board, log, keys);
  run_pass(screen_adapter, 0);
  EXPECT_EQ(getpixel(screen, 200, 200), StandInArt::SCREEN_START) << "no tick, no frame";
  run_pass(screen_adapter, 1);
  g_ticks.store(0);
  EXPECT_EQ(getpixel(screen, 170, 300), StandInArt::FIGURE_STANDING);
  EXPECT_EQ(getpixel(screen, 55, 7), bubble_colour(1));
  EXPECT_EQ(getpixel(g_back_buffer, 170, 300), StandInArt::FIGURE_STANDING);
}

// The player at the machine: the control map's actions and the two keys the
// play screen reads itself, each into its own field.
class DeviceCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { release_all(); }
  void TearDown() override { release_all(); }
  static void release_all() { std::memset(const_cast<char*>(key), 0, KEY_MAX); }
};

TEST_F(DeviceCommandsTest, EachKeyLandsInItsField) {
  struct Case {
    int scancode;
    PlayCommand expected;
  };
  const Case cases[] = {
      {KEY_LEFT, LEFT}, {KEY_RIGHT, RIGHT}, {KEY_SPACE, FIRE}, {KEY_0, NEXT_ROW}, {KEY_ESC, QUIT}, {KEY_UP, NOTHING},
  };
  auto board = board_with({});
  const PlayState state = start_play_state(32);
  DeviceCommands player;
  for (const Case& c : cases) {
    key[c.scancode] = 1;
    const PlayCommand got = player.command(state, *board);
    key[c.scancode] = 0;
    EXPECT_EQ(got.left, c.expected.left) << c.scancode;
    EXPECT_EQ(got.right, c.expected.right) << c.scancode;
    EXPECT_EQ(got.fire, c.expected.fire) << c.scancode;
    EXPECT_EQ(got.next_row, c.expected.next_row) << c.scancode;
    EXPECT_EQ(got.quit, c.expected.quit) << c.scancode;
  }
}

}  // namespace
