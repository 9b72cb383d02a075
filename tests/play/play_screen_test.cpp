// The play screen's adapter to the shared tick loop: the command frozen once
// per pass from its source, the gate that holds commands back until the
// figure is ready, the frame it shows, and the keys the player's source reads.
#include <gtest/gtest.h>

#include <allegro.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "app/base/resource.h"
#include "app/input/focus_watch.h"
#include "app/input/platform/key_presses.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"
#include "board/board.h"
#include "board_setup.h"
#include "play/control_map.h"
#include "play/device_commands.h"
#include "play_passes.h"
#include "support/headless_timer.h"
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

  std::unique_ptr<Board> board =
      board_with({{1, 2}, {3}, {4, 5}, {1}, {2, 3}, {4}, {5}, {1}, {2}, {3}});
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

TEST_F(PlayScreenTest, TheCommandIsAskedOnceATickAndActedOnInThatTick) {
  // Answers fire on the third question only: another look would see none.
  class FireOnce : public CommandSource {
   public:
    PlayCommand command(const PlayState& s, const Board&) override {
      delay_when_asked.push_back(s.input_delay);
      return delay_when_asked.size() == 3 ? FIRE : NOTHING;
    }
    void taken(int parts) override { parts_taken.push_back(parts); }
    std::vector<int> delay_when_asked;
    std::vector<int> parts_taken;
  } source;
  board = board_with({{}, {}, {}, {}, {1, 2}});
  UndrawnPlayScreen once(state, *board, log, source);
  run_pass(once, 3);
  EXPECT_EQ(source.delay_when_asked, (std::vector<int>{3, 2, 1}))
      << "one question before each tick";
  EXPECT_EQ(state.held_count, 1) << "the third tick, the first ready one, used its own fire";
  const int every_tick = PART_NEXT_ROW | PART_QUIT_AND_PAUSE;
  EXPECT_EQ(source.parts_taken,
            (std::vector<int>{every_tick, every_tick, every_tick | PART_MOVES_AND_FIRE}));
  EXPECT_EQ(once.frames, 1) << "one frame for the three ticks";
  run_pass(once, 0);
  EXPECT_EQ(source.delay_when_asked.size(), 3u) << "a pass without ticks asks nothing";
  EXPECT_EQ(once.frames, 1) << "and draws nothing";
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
      {"KEY_ESC ends the game", QUIT_HELD, 0, 160, true},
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

TEST_F(PlayScreenTest, FireHeldThroughAPassOfSeveralTicksActsOnceAtItsFirstReadyTick) {
  auto column_four = board_with({{}, {}, {}, {}, {1, 2}});
  UndrawnPlayScreen play(state, *column_four, log, keys);
  keys.keys = FIRE;
  run_pass(play, 4);
  EXPECT_EQ(state.held_count, 1);
  EXPECT_EQ(state.input_delay, 2) << "the command step ran at the third tick, then one more tick";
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

// Esc during a pause: the game-over sequence starts from the back buffer, so
// the pause must hand back the game's own last frame, not the dimmed one.
TEST(PlayScreenFrame, EscapeDuringAPauseEndsTheGameOverTheUndimmedLastFrame) {
  StandInArt art;
  art.show_screen();
  auto board = board_with({{1}, {2}, {3}});
  board->set_bubble_images(&g_images[SLOT_BUBBLE_FIRST]);
  PlayState state = start_play_state(32);
  EventLog log;
  HeldKeys keys;
  // Keeps the last frame it drew, before any pause dims it.
  class FrameKeeper : public PlayScreen {
   public:
    using PlayScreen::PlayScreen;
    void draw() override {
      PlayScreen::draw();
      blit(g_back_buffer, kept.get(), 0, 0, 0, 0, g_back_buffer->w, g_back_buffer->h);
    }
    const BitmapPtr kept{create_bitmap_ex(8, g_back_buffer->w, g_back_buffer->h)};
  } game(state, *board, log, keys);
  run_pass(game, 1);
  BITMAP* last_frame = game.kept.get();
  auto same_as_last_frame = [&] {
    for (int y = 0; y < g_back_buffer->h; ++y)
      for (int x = 0; x < g_back_buffer->w; ++x)
        if (getpixel(g_back_buffer, x, y) != getpixel(last_frame, x, y)) return false;
    return true;
  };
  PlayCommand pause;
  pause.pause = true;
  keys.keys = pause;
  // The pause comes with a tick: it is taken after that tick's frame.
  run_pass(game, 1);
  ASSERT_TRUE(game.paused());
  EXPECT_FALSE(same_as_last_frame()) << "the paused picture is dimmed";
  keys.keys = QUIT_HELD;
  EXPECT_TRUE(run_pass(game, 0));
  EXPECT_FALSE(state.running);
  EXPECT_TRUE(same_as_last_frame()) << "the game over starts from the undimmed frame";
  g_ticks.store(0);
}

// While paused the logic timer counts nothing, so the loop sleeps; going on
// starts it again. Allegro's own timer thread runs here, as in the game.
TEST(PausedTimer, APausedGameStopsTheLogicTimerAndGoingOnStartsItAgain) {
  HeadlessTimer timer;
  ASSERT_TRUE(timer.installed);
  LOCK_FUNCTION(timer_tick);
  install_int_ex(timer_tick, BPS_TO_TIMER(TICKS_PER_SECOND));
  auto board = board_with({{1}});
  PlayState state = start_play_state(32);
  EventLog log;
  HeldKeys keys;
  UndrawnPlayScreen game(state, *board, log, keys);
  PlayCommand pause;
  pause.pause = true;
  keys.keys = pause;
  run_pass(game, 1);
  ASSERT_TRUE(game.paused());
  g_ticks.store(0);
  // Twelve ticks' time, and more.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(g_ticks.load(), 0) << "the timer counted while the game was paused";
  keys.keys = NOTHING;
  run_pass(game, 0);
  keys.keys = pause;
  run_pass(game, 0);
  ASSERT_FALSE(game.paused());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (g_ticks.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(g_ticks.load(), 0) << "going on starts the timer again";
  remove_int(timer_tick);
  g_ticks.store(0);
}

// The player at the machine: the control map's actions and the keys the play
// screen reads itself, each into its own field.
class DeviceCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { release_all(); }
  void TearDown() override {
    release_all();
    g_ticks.store(0);
  }
  static void release_all() { std::memset(const_cast<char*>(key), 0, KEY_MAX); }
  KeyLatch latch;
  ControlMap controls{latch};
};

TEST_F(DeviceCommandsTest, EachKeyLandsInItsField) {
  struct Case {
    int scancode;
    PlayCommand expected;
  };
  PlayCommand pause;
  pause.pause = true;
  // key[KEY_PAUSE] turns over at each press of the key: only presses count.
  const Case cases[] = {
      {KEY_LEFT, LEFT},     {KEY_RIGHT, RIGHT}, {KEY_SPACE, FIRE},    {KEY_0, NEXT_ROW},
      {KEY_ESC, QUIT_HELD}, {KEY_P, pause},     {KEY_PAUSE, NOTHING}, {KEY_UP, NOTHING},
  };
  auto board = board_with({});
  const PlayState state = start_play_state(32);
  DeviceCommands player(focus_losses(), controls);
  for (const Case& c : cases) {
    key[c.scancode] = 1;
    const PlayCommand got = player.command(state, *board);
    key[c.scancode] = 0;
    EXPECT_EQ(got.left, c.expected.left) << c.scancode;
    EXPECT_EQ(got.right, c.expected.right) << c.scancode;
    EXPECT_EQ(got.fire, c.expected.fire) << c.scancode;
    EXPECT_EQ(got.next_row, c.expected.next_row) << c.scancode;
    EXPECT_EQ(got.quit, c.expected.quit) << c.scancode;
    EXPECT_EQ(got.pause, c.expected.pause) << c.scancode;
    EXPECT_FALSE(got.fire_pressed || got.next_row_pressed || got.pause_pressed || got.focus_lost)
        << c.scancode << ": held, never pressed";
  }
}

// A whole game's passes, one tick each, read from the keyboard through a latch
// the test feeds: taps that come and go between two passes (key[] never shows
// them), keys held with the library's repeats, and presses made before the
// game. The figure stands under column 4, whose foot is a lone 2.
class TapTest : public DeviceCommandsTest {
 protected:
  using Clock = KeyLatch::Clock;
  void tap(int scancode) {
    latch.event(scancode, at);
    latch.event(scancode | RELEASE, at);
  }
  void hold(int scancode) {
    latch.event(scancode, at);
    key[scancode] = 1;
  }
  void let_go(int scancode) {
    latch.event(scancode | RELEASE, at);
    key[scancode] = 0;
  }
  // The library repeats the press of a held key, with no release between.
  void repeat(int scancode) { latch.event(scancode, at); }
  // Runs passes up to and including pass `last` (the first is pass 1).
  void passes_to(int last) {
    while (passes < last) {
      ++passes;
      run_pass(game, 1);
    }
  }
  static constexpr int RELEASE = 0x80;
  // Long ago as the fixed hold of a press goes: times play no part.
  const Clock::time_point at = Clock::now() - std::chrono::hours(1);
  std::unique_ptr<Board> board =
      board_with({{1, 2}, {3}, {4, 5}, {1}, {1, 2}, {4}, {5}, {1}, {2}, {3}});
  PlayState state = start_play_state(32);
  EventLog log;
  DeviceCommands player{focus_losses(), controls};
  UndrawnPlayScreen game{state, *board, log, player};
  int passes = 0;
};

// A fresh game reads its first command at pass 3, then every third pass while
// the figure stands still.
TEST_F(TapTest, ATapCountsAtTheNextReadHoweverLongAfterIt) {
  tap(KEY_SPACE);
  passes_to(2);
  EXPECT_EQ(state.held_count, 0) << "no read yet";
  passes_to(3);
  EXPECT_EQ(state.held_count, 1) << "grabbed at the first read";
  passes_to(30);
  EXPECT_EQ(state.held_count, 1) << "one tap, one action";
  EXPECT_EQ(log.throws, 0);
}

TEST_F(TapTest, TapsThatReadsSeeSeparatelyEachAct) {
  tap(KEY_SPACE);
  passes_to(3);
  ASSERT_EQ(state.held_count, 1);
  // Straight after the grab, before the read that would see Space up.
  tap(KEY_SPACE);
  passes_to(5);
  EXPECT_EQ(log.throws, 0);
  passes_to(6);
  EXPECT_EQ(log.throws, 1) << "thrown at the next read";
  EXPECT_EQ(state.held_count, 0);
  // Two taps between the same two reads: each is kept for a read of its own.
  tap(KEY_SPACE);
  tap(KEY_SPACE);
  passes_to(9);
  EXPECT_EQ(state.held_count, 1);
  passes_to(12);
  EXPECT_EQ(log.throws, 2);
  passes_to(40);
  EXPECT_EQ(log.throws, 2);
  EXPECT_EQ(state.held_count, 0);
}

TEST_F(TapTest, AHeldKeyActsOnceHoweverOftenTheLibraryRepeatsIt) {
  hold(KEY_SPACE);
  for (int pass = 1; pass <= 30; ++pass) {
    repeat(KEY_SPACE);
    passes_to(pass);
  }
  EXPECT_EQ(state.held_count, 1);
  EXPECT_EQ(log.throws, 0);
  // Let go and pressed again between two reads, still held at the next.
  let_go(KEY_SPACE);
  hold(KEY_SPACE);
  passes_to(33);
  EXPECT_EQ(log.throws, 1);
}

TEST_F(TapTest, ATapWalksOneStepAndAHeldKeyWalksOn) {
  struct Case {
    const char* name;
    int held_through_pass;  // 0 for a tap
    int figure_x;
  };
  // Steps start at passes 3, 18 and 33; each takes the figure 32 pixels.
  const Case cases[] = {{"a tap", 0, 128}, {"held through the third read", 33, 64}};
  for (const Case& c : cases) {
    state = start_play_state(32);
    passes = 0;
    if (c.held_through_pass == 0) {
      tap(KEY_LEFT);
    } else {
      hold(KEY_LEFT);
      passes_to(c.held_through_pass);
      let_go(KEY_LEFT);
    }
    passes_to(60);
    EXPECT_EQ(state.figure_x, c.figure_x) << c.name;
  }
}

TEST_F(TapTest, EachTapOfKeyZeroCallsOneRowAndAHeldOneCallsOne) {
  tap(KEY_0);
  passes_to(1);
  EXPECT_EQ(log.rows, 1);
  tap(KEY_0);
  passes_to(2);
  EXPECT_EQ(log.rows, 2) << "a new press although the last pass saw KEY_0 down";
  hold(KEY_0);
  passes_to(100);
  let_go(KEY_0);
  passes_to(101);
  EXPECT_EQ(log.rows, 3);
}

TEST_F(TapTest, ATapOfEscapeEndsTheGame) {
  tap(KEY_ESC);
  passes_to(1);
  EXPECT_FALSE(state.running);
  EXPECT_EQ(log.end, GameEnd::QUIT);
}

TEST_F(TapTest, PressesMadeBeforeTheGameAreNotItsOwn) {
  tap(KEY_SPACE);
  tap(KEY_LEFT);
  tap(KEY_0);
  DeviceCommands fresh(focus_losses(), controls);
  UndrawnPlayScreen later_game(state, *board, log, fresh);
  for (int i = 0; i < 20; ++i) run_pass(later_game, 1);
  EXPECT_EQ(state.held_count, 0);
  EXPECT_EQ(state.figure_x, 160);
  EXPECT_EQ(log.rows, 0);
}

TEST_F(TapTest, TapsOfEitherPauseKeyPauseAndGoOn) {
  tap(KEY_P);
  passes_to(1);
  EXPECT_TRUE(game.paused());
  tap(KEY_PAUSE);
  passes_to(2);
  EXPECT_FALSE(game.paused());
  // Two taps between the same two passes: paused at one, on again at the next.
  tap(KEY_P);
  tap(KEY_P);
  passes_to(3);
  EXPECT_TRUE(game.paused());
  passes_to(4);
  EXPECT_FALSE(game.paused());
  passes_to(30);
  EXPECT_FALSE(game.paused());
}

TEST_F(TapTest, KeysPressedDuringAPauseAreSpentOnIt) {
  tap(KEY_P);
  passes_to(1);
  tap(KEY_SPACE);
  tap(KEY_LEFT);
  tap(KEY_0);
  passes_to(5);
  tap(KEY_P);
  passes_to(40);
  EXPECT_FALSE(game.paused());
  EXPECT_EQ(state.held_count, 0);
  EXPECT_EQ(state.figure_x, 160);
  EXPECT_EQ(log.rows, 0);
}

TEST_F(TapTest, ALostFocusPausesTheGameOnce) {
  passes_to(2);
  on_focus_lost();
  passes_to(3);
  EXPECT_TRUE(game.paused());
  passes_to(10);
  on_focus_back();
  passes_to(10);
  EXPECT_TRUE(game.paused()) << "getting the focus back does not go on";
  tap(KEY_P);
  passes_to(11);
  EXPECT_FALSE(game.paused()) << "the same loss does not pause again";
  passes_to(30);
  EXPECT_FALSE(game.paused());
}

// F11 and a new window size make a window that takes the focus back: the
// game goes on, and the next loss of the player's own pauses it.
TEST_F(TapTest, TheGamesOwnWindowChangeDoesNotPauseIt) {
  passes_to(2);
  expect_focus_back();
  on_focus_lost();
  passes_to(3);
  on_focus_back();
  passes_to(5);
  EXPECT_FALSE(game.paused());
  on_focus_lost();
  passes_to(6);
  EXPECT_TRUE(game.paused());
}

TEST_F(TapTest, AFocusLostDuringTheOpeningPausesTheFirstPass) {
  const std::uint32_t at_start = focus_losses();
  on_focus_lost();
  on_focus_back();
  DeviceCommands player_away(at_start, controls);
  UndrawnPlayScreen game_away(state, *board, log, player_away);
  run_pass(game_away, 1);
  EXPECT_TRUE(game_away.paused());
}

}  // namespace
