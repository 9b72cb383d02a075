/*
 * Checks the game-over sequence at three levels: the tick logic of GameOverState, the arithmetic
 * of the cut and the stamp, and the whole screen with its pixels read back. game_over_step()
 * advances the state by one tick through flight, cutting, falling and hold, and reports the ticks
 * on which the sheet is cut. GameOverScreen goes through the same phases under run_tick_pass(),
 * which takes its ticks from g_ticks. The last test lets play_ending() run its own loop while a
 * second thread supplies the ticks.
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/base/resource.h"
#include "app/display/screen.h"
#include "app/loop/platform/tick_wait.h"
#include "app/loop/ticks.h"
#include "app/media/images.h"
#include "play/game_over.h"
#include "play/play_game.h"
#include "play/play_screen.h"
#include "support/headless.h"
#include "support/stand_in_art.h"

namespace {

struct Trace {
  std::vector<int> phase_ticks;    // ticks spent in phases 0..3
  std::vector<int> cut_ticks;      // phase-1 ticks on which a cut came
  std::vector<int> slot_by_phase;  // the sprite slot at the end of each phase
  int total = 0;
};

Trace run_to_the_end(int flyer_width) {
  Trace t;
  t.phase_ticks.assign(4, 0);
  t.slot_by_phase.assign(4, -1);
  GameOverState s = start_game_over(flyer_width);
  // The limit of 10000 turns a sequence that does not end into a failed count instead of a hang.
  while (!s.done && t.total < 10000) {
    // Read before the step, so the tick that ends a phase is counted to the phase it began in. The
    // count also goes up before the step, which makes the cut ticks count from 1.
    const int phase = s.phase;
    ++t.phase_ticks[phase];
    if (game_over_step(s) != NO_CUT) t.cut_ticks.push_back(t.phase_ticks[PHASE_CUTTING]);
    // Overwritten on each tick, so what remains is the slot after the phase's last one.
    t.slot_by_phase[phase] = flyer_slot(s);
    ++t.total;
  }
  return t;
}

TEST(GameOverLogic, PhasesLast29Then15Then21Then121Ticks) {
  // Both widths must give 29 + 15 + 21 + 121 = 186 ticks: the sprite's width moves its starting x,
  // not the timing.
  for (int flyer_width : {24, 80}) {
    const Trace t = run_to_the_end(flyer_width);
    EXPECT_EQ(t.phase_ticks, (std::vector<int>{29, 15, 21, 121})) << flyer_width;
    EXPECT_EQ(t.total, 186);
  }
}

TEST(GameOverLogic, CutsOnTheFifthAndTenthTickOfCuttingAndChangesTheSprite) {
  const Trace t = run_to_the_end(24);
  EXPECT_EQ(t.cut_ticks, (std::vector<int>{5, 10}));
  EXPECT_EQ(t.slot_by_phase,
            (std::vector<int>{SLOT_FLYER_0, SLOT_FLYER_0 + 2, SLOT_FLYER_0 + 2, SLOT_FLYER_0 + 2}));
  GameOverState s = start_game_over(24);
  while (s.phase == PHASE_FLIGHT) game_over_step(s);
  // Four quiet steps and then a cut, twice over, land on ticks 5 and 10. Each cut adds 8 to the
  // band and moves the sprite one slot on.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(game_over_step(s), NO_CUT);
  EXPECT_EQ(flyer_slot(s), SLOT_FLYER_0);
  EXPECT_EQ(game_over_step(s), FIRST_CUT);
  EXPECT_EQ(s.band, 8.0f);
  EXPECT_EQ(flyer_slot(s), SLOT_FLYER_0 + 1);
  for (int i = 0; i < 4; ++i) game_over_step(s);
  EXPECT_EQ(game_over_step(s), SECOND_CUT);
  EXPECT_EQ(s.band, 16.0f);
  EXPECT_EQ(flyer_slot(s), SLOT_FLYER_0 + 2);
}

TEST(GameOverLogic, TheSpriteRisesDriftingRightAndStandsStillWhileCutting) {
  GameOverState s = start_game_over(24);
  EXPECT_EQ(s.x, 180.0f - 24);
  EXPECT_EQ(s.y, 400.0f);
  float last_x = s.x;
  while (s.phase == PHASE_FLIGHT) {
    game_over_step(s);
    // Greater or equal, because a tick may leave x where it was; only a move to the left fails.
    EXPECT_GE(s.x, last_x);
    last_x = s.x;
  }
  EXPECT_LT(s.y, 150.0f);
  const float x = s.x, y = s.y;
  while (s.phase == PHASE_CUTTING) game_over_step(s);
  EXPECT_EQ(s.x, x);
  EXPECT_EQ(s.y, y);
  while (s.phase == PHASE_FALLING) game_over_step(s);
  EXPECT_GT(s.slide, 400.0f);
  EXPECT_GT(s.y, y) << "the sprite falls with the sheet";
}

TEST(GameOverCut, RemovesAMiddleBandAndClosesTheHalves) {
  constexpr int H = 400;
  BitmapPtr clean = make_test_bitmap(4, H);
  // Neighbouring rows differ in colour, so a copy that is off by one row shows. Counting from 1
  // keeps clear of 0, the mask colour at 8 bits.
  for (int y = 0; y < H; ++y) hline(clean.get(), 0, y, 3, 1 + y % 250);
  BitmapPtr sheet = make_test_bitmap(4, H);
  blit(clean.get(), sheet.get(), 0, 0, 0, 0, 4, H);
  const int mask = bitmap_mask_color(sheet.get());
  for (int band : {8, 16}) {
    // The sheet still carries the cut of 8 when 16 is tried, so the second round passes only if
    // the cut is made afresh from the clean picture.
    cut_sheet(sheet.get(), clean.get(), band);
    struct Row {
      int sheet_row, clean_row;  // -1: mask colour
    };
    // The ends of each moved stretch. For band 8 the upper half moves down by 8, so sheet rows 8
    // to 191 show clean rows 0 to 183; the lower half moves up by 16, so rows 192 to 383 show 208
    // to 399. Clean rows 184 to 207 are gone.
    const Row rows[] = {{0, -1},
                        {band - 1, -1},
                        {band, 0},
                        {H / 2 - band - 1, H / 2 - 2 * band - 1},
                        {H / 2 - band, H / 2 + band},
                        {H - 2 * band - 1, H - 1},
                        {H - band, -1},
                        {H - 1, -1}};
    for (const Row& r : rows) {
      const int expected = r.clean_row < 0 ? mask : getpixel(clean.get(), 0, r.clean_row);
      EXPECT_EQ(getpixel(sheet.get(), 2, r.sheet_row), expected)
          << "band " << band << " row " << r.sheet_row;
    }
  }
}

TEST(GameOverCut, TheStampIsCentredUnderTheSpriteItsDropBelow) {
  GameOverState s = start_game_over(24);
  s.x = 100.7f;
  s.y = 120.9f;
  s.cuts = 2;
  int x = 0, y = 0;
  // The width passed in counts, not the 24 the state started with: 100 + 28 / 2 - 40 / 2 = 94,
  // with the fraction of x dropped.
  stamp_position(s, 28, 40, 20, &x, &y);
  EXPECT_EQ(x, 94);
  EXPECT_EQ(y, 210);
}

class GameOverScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key[KEY_ESC] = 0;
    // The game's last frame: a colour of its own.
    clear_to_color(g_back_buffer, LAST_FRAME);
  }
  void TearDown() override {
    key[KEY_ESC] = 0;
    g_ticks.store(0);
  }
  // Gives each pass one tick, so a test can stop between any two. The caller owns ended, which
  // lets a later call carry on from it, and the result adds up the ticks that really ran.
  static int run(GameOverScreen& screen, int ticks, bool& ended) {
    int ran = 0;
    for (int i = 0; i < ticks && !ended; ++i) {
      g_ticks.store(1);
      ran += run_tick_pass(screen, ended);
    }
    return ran;
  }
  static constexpr int LAST_FRAME = 44;
  // A member, so it is constructed before SetUp() paints the back buffer.
  StandInArt art;
};

TEST_F(GameOverScreenTest, SecondCutStampsTheSheetAndTheHoldShowsThePicture) {
  GameOverScreen sequence(g_images[SLOT_GAME_OVER_PICTURE]);
  art.show_screen();
  bool ended = false;
  // The 29 ticks of flight and 9 of cutting stop one short of the second cut, which the next
  // single tick then makes.
  run(sequence, 29 + 9, ended);
  ASSERT_EQ(sequence.state().cuts, 1);
  int sx = 0, sy = 0;
  const auto stamp_at = [&] {
    stamp_position(sequence.state(), StandInArt::FLYER_W + 4, StandInArt::STAMP_W,
                   StandInArt::STAMP_H, &sx, &sy);
  };
  stamp_at();
  EXPECT_EQ(getpixel(screen, sx + 5, sy + 5), LAST_FRAME);
  EXPECT_EQ(getpixel(screen, 5, 4), StandInArt::PICTURE) << "the first band shows the picture";
  EXPECT_EQ(getpixel(screen, 5, 8), LAST_FRAME);

  run(sequence, 1, ended);
  ASSERT_EQ(sequence.state().cuts, 2);
  stamp_at();
  EXPECT_EQ(getpixel(screen, sx + 5, sy + 5), StandInArt::STAMP);
  EXPECT_EQ(getpixel(screen, 5, 15), StandInArt::PICTURE);

  // The rest of the cutting, then the fall.
  run(sequence, 5 + 20, ended);
  EXPECT_EQ(sequence.state().phase, PHASE_FALLING);
  // Ten of the 15 cutting ticks were done, so 5 more ended that phase and 20 of the 21 falling
  // ones followed. This is the last of the fall.
  run(sequence, 1, ended);
  EXPECT_EQ(sequence.state().phase, PHASE_HOLD);
  EXPECT_EQ(getpixel(screen, 5, 200), StandInArt::PICTURE);
  EXPECT_FALSE(ended);
  // More ticks than the hold needs: run() stops at the end, so its count is the length of the
  // hold.
  EXPECT_EQ(run(sequence, 1000, ended), 121);
  EXPECT_TRUE(ended);
}

TEST_F(GameOverScreenTest, DrawsTheSpriteOfTheCutsSoFar) {
  GameOverScreen sequence(g_images[SLOT_GAME_OVER_PICTURE]);
  art.show_screen();
  bool ended = false;
  struct Stop {
    int ticks, colour;
  };
  const Stop stops[] = {{10, StandInArt::FLYER_FIRST},
                        {29 + 5, StandInArt::FLYER_FIRST + 1},
                        {29 + 10, StandInArt::FLYER_FIRST + 2}};
  int done = 0;
  for (const Stop& stop : stops) {
    // Stops are counted from the start of the sequence, so the three runs are 10, 24 and 5 ticks
    // long.
    run(sequence, stop.ticks - done, ended);
    done = stop.ticks;
    const GameOverState& s = sequence.state();
    EXPECT_EQ(getpixel(screen, static_cast<int>(s.x) + 5, static_cast<int>(s.y) + 5), stop.colour)
        << stop.ticks;
  }
}

TEST_F(GameOverScreenTest, EscEndsItAtTheEndOfThePassInAnyPhase) {
  // The first three phases end after 29, 44 and 65 ticks, so these land in flight, cutting,
  // falling and hold.
  for (int ticks_before : {0, 30, 50, 100}) {
    // The sequence copies the last frame from the back buffer, so that frame is put back before
    // each one is built.
    clear_to_color(g_back_buffer, LAST_FRAME);
    screen = nullptr;
    GameOverScreen sequence(g_images[SLOT_GAME_OVER_PICTURE]);
    art.show_screen();
    bool ended = false;
    run(sequence, ticks_before, ended);
    ASSERT_FALSE(ended);
    key[KEY_ESC] = 1;
    g_ticks.store(1);
    // Cleared beforehand, so a pixel other than 0 was drawn by the pass under test.
    clear_to_color(screen, 0);
    EXPECT_EQ(run_tick_pass(sequence, ended), 1);
    EXPECT_TRUE(ended) << ticks_before;
    EXPECT_NE(getpixel(screen, 200, 390), 0) << "the pass still draws its frame";
    key[KEY_ESC] = 0;
  }
}

// The KEY_ESC that ended a game is still held when the game ends. The ending
// waits for it to be let go, then runs the sequence whole; the key state is
// faked, and a thread plays the timer and lets the key go after a few ticks.
TEST_F(GameOverScreenTest, TheEndingRunsWholeWhenTheEscapeThatEndedTheGameIsStillHeld) {
  constexpr int HELD_TICKS = 10;
  constexpr int WHOLE_SEQUENCE_TICKS = 186;
  art.show_screen();
  key[KEY_ESC] = 1;
  std::atomic<bool> over{false};
  std::atomic<int> ticks{0};
  std::thread timer([&] {
    while (!over.load()) {
      count_tick(g_ticks);
      // fetch_add returns the count before the addition, so adding 1 makes the tenth tick the one
      // that lets the key go.
      if (ticks.fetch_add(1) + 1 == HELD_TICKS) key[KEY_ESC] = 0;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  // Returns once the ending is over. The flag must then be set before join(), or the timer's loop
  // would not end.
  play_ending(g_images[SLOT_GAME_OVER_PICTURE]);
  over.store(true);
  timer.join();
  EXPECT_EQ(getpixel(screen, 5, 200), StandInArt::PICTURE)
      << "the sequence reached its last picture";
  // At least 10 + 186 = 196 ticks; a sequence cut short by the held key would use fewer. The timer
  // may count a few more before it sees the flag, hence no exact match.
  EXPECT_GE(ticks.load(), HELD_TICKS + WHOLE_SEQUENCE_TICKS);
}

}  // namespace
