// The pause, driven through the play screen's own passes: what a paused pass
// does and does not do, the keys that pause and go on, and a game paused and
// resumed that plays on exactly as the same game unpaused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/loop/platform/tick_wait.h"
#include "board/board.h"
#include "board_setup.h"
#include "play_passes.h"
#include "sim/bot_player.h"

namespace {

PlayCommand with_pause(PlayCommand c) {
  c.pause = true;
  return c;
}
const PlayCommand PAUSE = with_pause(NOTHING);
PlayCommand focus_lost() {
  PlayCommand c;
  c.focus_lost = true;
  return c;
}
// Every key a paused game must not act on, held at once.
const PlayCommand BUSY_HANDS = keys_held(true, false, true, true);

class PauseTest : public ::testing::Test {
 protected:
  void TearDown() override { g_ticks.store(0); }
  bool pass(const PlayCommand& c, int ticks = 1) {
    keys.keys = c;
    return run_pass(game, ticks);
  }
  // The first passes of a fresh game, then a throw under column 4 that
  // completes 2 2 2 and sets the board resolving.
  void start_a_resolution() {
    for (int i = 0; i < 3; ++i) pass(NOTHING);
    state.held_colour = 2;
    state.held_count = 1;
    pass(NOTHING);
    pass(NOTHING);
    pass(FIRE);
    ASSERT_EQ(log.throws, 1);
    pass(NOTHING);
    ASSERT_FALSE(state.board_stable);
  }

  std::unique_ptr<Board> board =
      board_with({{1}, {3}, {4, 5}, {1}, {1, 2, 2}, {4}, {5}, {1}, {2}, {3}});
  PlayState state = start_play_state(32);
  EventLog log;
  HeldKeys keys;
  UndrawnPlayScreen game{state, *board, log, keys};
};

TEST_F(PauseTest, APausedPassRunsNoStepDrawsNothingAndDropsItsTicks) {
  start_a_resolution();
  pass(PAUSE);
  ASSERT_TRUE(game.paused());
  EXPECT_EQ(game.pauses_shown, 1);
  const std::string position = game_position(state, *board);
  const int frames = game.frames;
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(pass(BUSY_HANDS, 7), false);
    EXPECT_EQ(g_ticks.load(), 0) << "ticks of a pause are never caught up";
  }
  EXPECT_EQ(game_position(state, *board), position) << "no tick, no command step, no resolution";
  EXPECT_EQ(game.frames, frames);
  EXPECT_EQ(log.rows + log.pops, 0);
  EXPECT_EQ(keys.asked, 7 + 1 + 50) << "a paused pass still reads its command";
}

// Paused, the game's loop sleeps until something happens, with no timeout
// of its own; going on, it keeps its slice again.
TEST_F(PauseTest, APausedGamesLoopWaitsWithNoTimeLimit) {
  pass(NOTHING);
  EXPECT_EQ(loop_wait_ms(game), TICK_WAIT_SLICE_MS);
  pass(PAUSE);
  ASSERT_TRUE(game.paused());
  EXPECT_EQ(loop_wait_ms(game), WAIT_FOREVER);
  pass(NOTHING);
  pass(PAUSE);
  EXPECT_FALSE(game.paused());
  EXPECT_EQ(loop_wait_ms(game), TICK_WAIT_SLICE_MS);
}

TEST_F(PauseTest, ThePauseKeyPausesAtTheEndOfItsPassAndGoesOnWhenPressedAgain) {
  pass(NOTHING);
  pass(NOTHING);
  const int timer = state.row_timer;
  pass(with_pause(RIGHT));
  EXPECT_EQ(state.figure_x, 176) << "the pass that pauses runs its tick and its command step";
  EXPECT_EQ(state.row_timer, timer - 1);
  EXPECT_TRUE(game.paused());
  for (int i = 0; i < 20; ++i) pass(PAUSE);
  EXPECT_TRUE(game.paused()) << "a held pause key pauses once";
  pass(NOTHING);
  pass(PAUSE, 3);
  EXPECT_FALSE(game.paused());
  EXPECT_EQ(game.pauses_ended, 1);
  EXPECT_EQ(state.row_timer, timer - 1) << "the pass that goes on runs no tick";
  pass(NOTHING);
  EXPECT_EQ(state.row_timer, timer - 2);
  // Let go, then pressed again: a second pause.
  pass(NOTHING);
  pass(PAUSE);
  EXPECT_TRUE(game.paused());
  EXPECT_EQ(game.pauses_shown, 2);
}

TEST_F(PauseTest, ANewPressPausesAndGoesOnEvenWhileTheKeyLooksHeld) {
  PlayCommand again = PAUSE;
  again.pause_pressed = true;
  pass(PAUSE);
  ASSERT_TRUE(game.paused());
  pass(again);
  EXPECT_FALSE(game.paused()) << "let go and pressed between two passes";
  pass(again);
  EXPECT_TRUE(game.paused());
}

TEST_F(PauseTest, EscapeDuringAPauseEndsTheGameWithItsFrameBack) {
  pass(PAUSE);
  pass(NOTHING);
  EXPECT_TRUE(pass(QUIT_HELD));
  EXPECT_FALSE(state.running);
  EXPECT_EQ(log.end, GameEnd::QUIT);
  EXPECT_FALSE(game.paused());
  EXPECT_EQ(game.pauses_ended, 1);
}

// A pad's back button gives a game up only in a pause: brushed in play it
// does nothing.
TEST_F(PauseTest, ThePadsBackButtonGivesUpInAPauseAndNowhereElse) {
  PlayCommand back = NOTHING;
  back.back = true;
  for (int i = 0; i < 5; ++i) pass(back);
  EXPECT_TRUE(state.running) << "in play";
  EXPECT_FALSE(game.paused());
  pass(PAUSE);
  ASSERT_TRUE(game.paused());
  pass(NOTHING);
  EXPECT_TRUE(state.running);
  EXPECT_TRUE(pass(back));
  EXPECT_FALSE(state.running);
  EXPECT_EQ(log.end, GameEnd::QUIT);
}

TEST_F(PauseTest, ALostFocusPausesButItsReturnNeverGoesOn) {
  pass(NOTHING);
  pass(focus_lost());
  EXPECT_TRUE(game.paused());
  for (int i = 0; i < 10; ++i) pass(i % 2 ? focus_lost() : NOTHING);
  EXPECT_TRUE(game.paused()) << "only the pause key goes on";
  pass(PAUSE);
  EXPECT_FALSE(game.paused());
}

TEST_F(PauseTest, NothingPausesAGameThatHasEnded) {
  PlayCommand quit_and_pause = with_pause(QUIT_HELD);
  quit_and_pause.focus_lost = true;
  EXPECT_TRUE(pass(quit_and_pause));
  EXPECT_FALSE(game.paused());
  EXPECT_EQ(game.pauses_shown, 0);
}

// A bot's game, paused at chosen passes: while the game is paused it holds
// every key a paused game must ignore, and the bot is asked again only once it
// goes on.
class PausingBot : public CommandSource {
 public:
  struct Pause {
    int at_pass;      // the pass that presses the pause key
    int passes_held;  // paused passes before the one that goes on
  };
  explicit PausingBot(std::vector<Pause> plan) : pauses(std::move(plan)) {}
  PlayCommand command(const PlayState& state, const Board& board) override {
    ++pass;
    if (paused_passes_left > 0) {
      --paused_passes_left;
      return BUSY_HANDS;
    }
    if (paused_passes_left == 0) {
      paused_passes_left = -1;
      return PAUSE;
    }
    PlayCommand c = bot.command(bot_pass++, state, board);
    for (const Pause& p : pauses)
      if (p.at_pass == pass) {
        c.pause = true;
        paused_passes_left = p.passes_held;
      }
    return c;
  }
  int bot_pass = 0;

 private:
  BotPlayer bot;
  std::vector<Pause> pauses;
  int pass = 0;
  int paused_passes_left = -1;
};

// Positions after each logic tick of a game of `ticks` logic ticks, one tick a
// pass; the passes of a pause add none.
std::vector<std::string> positions_of(unsigned seed, CommandSource& source, int ticks) {
  Board board(10, seed);
  board.fill_opening();
  PlayState state = start_play_state(32);
  EventLog log;
  UndrawnPlayScreen game(state, board, log, source);
  std::vector<std::string> positions;
  // A pause that never ends must not hang the test.
  for (int passes = 0;
       static_cast<int>(positions.size()) < ticks && state.running && passes < 2 * ticks;
       ++passes) {
    const bool paused_at_start = game.paused();
    run_pass(game, 1);
    if (!paused_at_start) positions.push_back(game_position(state, board));
  }
  g_ticks.store(0);
  return positions;
}

TEST(PausedGame, PlaysOnAsTheSameGameUnpausedTickForTick) {
  constexpr unsigned SEED = 5;
  constexpr int TICKS = 3000;
  PausingBot unpaused({});
  const std::vector<std::string> expected = positions_of(SEED, unpaused, TICKS);
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(TICKS))
      << "the bot's game must last the whole run";
  // A long pause, one of a single pass, and a short one.
  PausingBot paused({{400, 90}, {1234, 1}, {2000, 5}});
  const std::vector<std::string> got = positions_of(SEED, paused, TICKS);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t tick = 0; tick < got.size(); ++tick)
    ASSERT_EQ(got[tick], expected[tick]) << "logic tick " << tick + 1;
  EXPECT_EQ(paused.bot_pass, TICKS);
}

}  // namespace
