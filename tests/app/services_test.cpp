#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/base/close_request.h"
#include "app/base/fatal_error.h"
#include "app/base/random.h"
#include "app/loop/platform/tick_wait.h"
#include "app/loop/platform/timer_slack.h"
#include "app/loop/platform/timer_thread.h"
#include "app/loop/tick_loop.h"
#include "app/loop/ticks.h"
#include "app/loop/waits.h"
#include "app/media/sound.h"
#include "support/headless_timer.h"

namespace {

// A fatal message goes to stderr alone, with status 1: stdout stays empty
// even though the library's message box, with no desktop to show it on, falls
// back to printing there.
TEST(FatalError, SaysItOnStderrAloneAndEndsWithOne) {
  const std::string out =
      (std::filesystem::temp_directory_path() / ("zirk-fatal-" + std::to_string(getpid())))
          .string();
  EXPECT_EXIT(
      {
        if (!std::freopen(out.c_str(), "w", stdout)) std::_Exit(3);
        fatal_error("Unable to set a graphics mode");
      },
      ::testing::ExitedWithCode(1), "zirkulon: Unable to set a graphics mode\n");
  std::ifstream written(out);
  ASSERT_TRUE(written.good()) << "the child never opened " << out;
  const std::string printed((std::istreambuf_iterator<char>(written)), {});
  std::remove(out.c_str());
  EXPECT_EQ(printed, "");
}

TEST(RandomBelow, ScalesAFifteenBitDrawIntoRange) {
  struct Case {
    int r, n, expected;
  };
  const Case cases[] = {{0, 5, 0},
                        {32767, 5, 4},
                        {32767, 100, 99},
                        {32767, 1, 0},
                        {16384, 2, 1},
                        {16383, 2, 0},
                        {6553, 5, 0},
                        {6554, 5, 1},
                        {32767, 32768, 32767},
                        {32767, 1 << 30, (1 << 30) - (1 << 15)}};
  for (const Case& c : cases) EXPECT_EQ(scale_draw(c.r, c.n), c.expected) << c.r << " " << c.n;
}

TEST(RandomBelow, StaysInRangeAndReachesBothEnds) {
  g_effects_random.reseed(7);
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    const int v = random_below(6);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(PlayJittered, VolumeTakesOneOfFiveStepsAndPitchStaysInItsBand) {
  struct Case {
    int volume;
    std::set<int> allowed;
  };
  const Case cases[] = {{200, {120, 140, 160, 180, 200}}, {220, {132, 154, 176, 198, 220}}};
  for (const Case& c : cases) {
    g_effects_random.reseed(11);
    std::set<int> volumes;
    int lowest = 100000, highest = 0;
    for (int i = 0; i < 5000; ++i) {
      const Jitter j = draw_jitter(c.volume);
      volumes.insert(j.volume);
      lowest = std::min(lowest, j.frequency);
      highest = std::max(highest, j.frequency);
    }
    EXPECT_EQ(volumes, c.allowed) << c.volume;
    EXPECT_EQ(lowest, 950);
    EXPECT_EQ(highest, 1049);
  }
}

// Seeded with 3 the effects' generator draws 23294, then 21980: the first
// sets the pitch (950 + 71), the second the volume (step 3 of 0-4).
TEST(PlayJittered, DrawsThePitchBeforeTheVolume) {
  g_effects_random.reseed(3);
  ASSERT_EQ(g_effects_random.draw(), 23294);
  ASSERT_EQ(g_effects_random.draw(), 21980);
  g_effects_random.reseed(3);
  const Jitter j = draw_jitter(100);
  EXPECT_EQ(j.frequency, 1021);
  EXPECT_EQ(j.volume, 90);
}

TEST(PlayJittered, MissingSampleStillTakesItsDrawsAndPlaysNothing) {
  g_effects_random.reseed(5);
  play_jittered(nullptr, 200);
  const int after_sound = g_effects_random.draw();
  g_effects_random.reseed(5);
  g_effects_random.draw();
  g_effects_random.draw();
  EXPECT_EQ(g_effects_random.draw(), after_sound);
}

// The generator is ours, so a seed gives these draws on every machine and
// with every C library.
TEST(RandomSource, ASeedGivesTheSameDrawsEverywhere) {
  RandomSource a(1);
  std::vector<int> first;
  for (int i = 0; i < 4; ++i) first.push_back(a.draw());
  EXPECT_EQ(first, (std::vector<int>{10778, 13665, 948, 15019}));
  a.reseed(1);
  EXPECT_EQ(a.draw(), 10778);
  RandomSource b(2);
  EXPECT_NE(b.draw(), 10778);
}

// Records what the loop asks of it; `feed` stands in for the timer.
class ScriptedScreen : public TickScreen {
 public:
  int steps = 0, draws = 0, after_draws = 0;
  int stop_after_steps = 1000;
  bool end_on_ticks = false;
  int feed = 0;
  void step() override { ++steps; }
  bool ended_by_ticks() const override { return end_on_ticks; }
  void draw() override { ++draws; }
  void after_draw() override {
    ++after_draws;
    g_ticks.fetch_add(feed);
  }
  bool finished() const override { return steps >= stop_after_steps; }
  bool paused() const override { return pause; }
  bool pause = false;
};

TEST(TickLoop, APausedPassReadsItsInputAloneAndDropsEveryTickItSaw) {
  ScriptedScreen s;
  s.pause = true;
  s.feed = 3;  // ticks counted while the pass reads its input
  bool ended = false;
  g_ticks.store(4);
  EXPECT_EQ(run_tick_pass(s, ended), 0);
  EXPECT_EQ(s.steps, 0);
  EXPECT_EQ(s.draws, 0);
  EXPECT_EQ(s.after_draws, 1);
  EXPECT_EQ(g_ticks.load(), 0) << "never caught up";
  s.pause = false;
  s.feed = 0;
  g_ticks.store(2);
  EXPECT_EQ(run_tick_pass(s, ended), 2);
  EXPECT_EQ(s.draws, 1);
}

TEST(TickLoop, PendingTicksRunBackToBackUnderOneFrame) {
  ScriptedScreen s;
  bool ended = false;
  g_ticks.store(3);
  EXPECT_EQ(run_tick_pass(s, ended), 3);
  EXPECT_EQ(s.steps, 3);
  EXPECT_EQ(s.draws, 1);
  EXPECT_EQ(g_ticks.load(), 0);

  EXPECT_EQ(run_tick_pass(s, ended), 0);
  EXPECT_EQ(s.draws, 1) << "no tick, no frame";
  EXPECT_EQ(s.after_draws, 2) << "the pass still runs its input stage";
}

TEST(TickLoop, EndingOnTicksSkipsTheFrame) {
  ScriptedScreen s;
  s.end_on_ticks = true;
  bool ended = false;
  g_ticks.store(2);
  run_tick_pass(s, ended);
  EXPECT_TRUE(ended);
  EXPECT_EQ(s.steps, 2);
  EXPECT_EQ(s.draws, 0);
}

TEST(TickLoop, RunsUntilTheScreenIsFinished) {
  ScriptedScreen s;
  s.feed = 2;
  s.stop_after_steps = 10;
  run_tick_loop(s, false);
  EXPECT_EQ(s.steps, 10);
  EXPECT_EQ(s.draws, 5);
}

// Counts what the loop does while a thread plays the timer.
class PacedScreen : public TickScreen {
 public:
  explicit PacedScreen(int total) : total_(total) {}
  std::atomic<int> steps{0}, draws{0}, passes{0};
  std::atomic<bool> give_up{false};
  std::vector<int> steps_at_draw;
  void step() override { ++steps; }
  void draw() override {
    steps_at_draw.push_back(steps.load());
    ++draws;
  }
  void after_draw() override { ++passes; }
  bool finished() const override { return steps.load() >= total_ || give_up.load(); }

 private:
  int total_;
};

// Each tick comes from the real timer callback, sent only once the loop has
// drawn the one before and gone to sleep: every tick must wake the loop, run
// exactly one step and draw exactly one frame.
TEST(TickLoop, SleepsBetweenTicksWithoutSkippingOrDoublingOne) {
  constexpr int TICKS = 12;
  PacedScreen s(TICKS);
  std::thread timer([&s] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto loop_reached = [&](std::atomic<int>& counter, int value) {
      while (counter.load() < value) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
      }
      return true;
    };
    // The loop clears g_ticks on entry; its first pass shows it has.
    bool on_time = loop_reached(s.passes, 1);
    for (int i = 1; i <= TICKS && on_time; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      timer_tick();
      on_time = loop_reached(s.draws, i);
    }
    if (!on_time) s.give_up.store(true);
  });
  run_tick_loop(s, false);
  timer.join();
  EXPECT_FALSE(s.give_up.load()) << "a tick was never stepped";
  EXPECT_EQ(s.steps.load(), TICKS);
  EXPECT_EQ(s.steps_at_draw, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(g_ticks.load(), 0);
  // A spinning loop makes thousands of empty passes in the 3 ms between ticks.
  EXPECT_LT(s.passes.load() - s.draws.load(), 40 * TICKS) << "spun instead of sleeping";
}

// Where the library's timer runs, as in the game, a tick loop counts its own
// ticks on the main thread and stops the library's timer thread for as
// long as it runs; both come back as it ends.
class LoopOnItsOwnClock : public TickScreen {
 public:
  int steps = 0;
  bool timer_thread_ran = false;
  void step() override {
    ++steps;
    if (timer_driver) timer_thread_ran = true;
  }
  void draw() override {}
  bool finished() const override { return steps >= 6; }
};

TEST(TickLoop, CountsItsOwnTicksWithTheLibrarysTimerThreadStopped) {
  HeadlessTimer timer;
  ASSERT_TRUE(timer.installed);
  LOCK_FUNCTION(timer_tick);
  install_int_ex(timer_tick, BPS_TO_TIMER(TICKS_PER_SECOND));
  LoopOnItsOwnClock s;
  run_tick_loop(s, true);
  EXPECT_EQ(s.steps, 6);
  EXPECT_FALSE(s.timer_thread_ran);
  ASSERT_NE(timer_driver, nullptr) << "the timer thread was not started again";
  g_ticks.store(0);
  wait_for_tick(g_ticks);
  EXPECT_GT(g_ticks.load(), 0) << "the library's tick was not installed again";
  remove_int(timer_tick);
  g_ticks.store(0);
}

TEST(TickWait, ReturnsOnceTheCounterMoves) {
  std::atomic<std::int32_t> counter{5};
  EXPECT_TRUE(wait_while_counter_is(counter, 4, 60000)) << "already moved: no wait";
  EXPECT_FALSE(wait_while_counter_is(counter, 5, 1)) << "nothing counted within the time";

  const auto start = std::chrono::steady_clock::now();
  std::thread timer([&counter] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    count_tick(counter);
  });
  EXPECT_TRUE(wait_while_counter_is(counter, 5, 60000));
  timer.join();
  EXPECT_EQ(counter.load(), 6);
  // Woken by the count, not by the minute running out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// Wake-up calls that count nothing end a wait at once: the close button's
// among them, so a sleeping loop sees the request without waiting for a tick.
TEST(TickWait, AWakeUpCallOrACloseRequestEndsTheWaitWithoutACount) {
  struct Case {
    const char* what;
    void (*wake)();
  };
  const Case cases[] = {{"wake_waiters", wake_waiters}, {"close button", on_close_button}};
  for (const Case& c : cases) {
    std::atomic<std::int32_t> counter{5};
    std::atomic<bool> returned{false};
    const auto start = std::chrono::steady_clock::now();
    // A call made before the wait begins is not the wait's to see: call
    // again until it has returned.
    std::thread waker([&c, &returned] {
      while (!returned.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        c.wake();
      }
    });
    EXPECT_FALSE(wait_while_counter_is(counter, 5, 60000)) << c.what;
    returned.store(true);
    waker.join();
    clear_close_request();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << c.what;
  }
}

// A wake-up call made after the mark and before the wait (a key while the
// pass read its input) ends the wait at once, even one with no time limit.
TEST(TickWait, AWakeUpSinceTheMarkIsNeverSleptThrough) {
  std::atomic<std::int32_t> counter{0};
  const std::int32_t mark = wake_mark();
  wake_waiters();
  EXPECT_FALSE(wait_while_counter_is(counter, 0, WAIT_FOREVER, mark));
}

// A still screen asks for a wait with no time limit, unless a note must go
// in time; a moving one keeps its slice.
TEST(TickLoop, OnlyAStillScreenWithoutANoteSleepsWithNoTimeLimit) {
  class Screen : public TickScreen {
   public:
    explicit Screen(bool still) : still_(still) {}
    void step() override {}
    void draw() override {}
    bool finished() const override { return true; }
    bool still() const override { return still_; }

   private:
    bool still_;
  };
  EXPECT_EQ(loop_wait_ms(Screen(true)), WAIT_FOREVER);
  EXPECT_EQ(loop_wait_ms(Screen(false)), TICK_WAIT_SLICE_MS);
}

// A key wait shows nothing new, so it rests with the logic timer stopped
// until something wakes it. Allegro's own timer thread runs here, as in the
// game, and would wake a wait that only slept until the next tick.
class KeyWaitRest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(timer_.installed);
    g_ticks.store(0);
    LOCK_FUNCTION(timer_tick);
    install_int_ex(timer_tick, BPS_TO_TIMER(TICKS_PER_SECOND));
    looks_.store(0);
    ticks_at_looks_.store(0);
    key_ready_.store(false);
  }
  void TearDown() override {
    install_keyboard_hooks(nullptr, nullptr);
    remove_int(timer_tick);
    g_ticks.store(0);
  }
  static std::atomic<int> looks_;
  static std::atomic<int> ticks_at_looks_;
  static std::atomic<bool> key_ready_;
  static int look_for_key() {
    ++looks_;
    ticks_at_looks_ += g_ticks.load();
    return key_ready_.load();
  }

 private:
  HeadlessTimer timer_;
};
std::atomic<int> KeyWaitRest::looks_{0};
std::atomic<int> KeyWaitRest::ticks_at_looks_{0};
std::atomic<bool> KeyWaitRest::key_ready_{false};

// Fifteen ticks' time pass before the key: a wait woken by the timer would
// look a dozen times or more.
TEST_F(KeyWaitRest, LooksAgainOnlyWhenWokenAndTheTimerCountsNothingMeanwhile) {
  install_keyboard_hooks(look_for_key, nullptr);
  std::thread player([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    key_ready_.store(true);
    wake_waiters();
  });
  wait_for_keypress();
  player.join();
  EXPECT_TRUE(key_ready_.load());
  EXPECT_LE(looks_.load(), 3) << "woken while nothing happened";
  EXPECT_EQ(ticks_at_looks_.load(), 0) << "the timer counted while the wait rested";
}

#ifdef __linux__
// The process's threads other than the caller, each with its blocked signals.
std::vector<unsigned long long> other_threads_blocked_signals() {
  std::vector<unsigned long long> masks;
  const std::string self = std::to_string(gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("SigBlk:", 0) == 0) masks.push_back(std::stoull(line.substr(7), nullptr, 16));
  }
  return masks;
}

unsigned long long signal_bit(int signal) { return 1ULL << (signal - 1); }

// The library's timer thread goes for a sleep while it counts nothing, and
// comes back as deaf to the ending signals as the one the game started with;
// with a timer to count it stays.
TEST(IdleTimerThreadStop, StopsAnIdleTimerAndStartsItAgainDeafToTheEndingSignals) {
  HeadlessTimer timer;
  ASSERT_TRUE(timer.installed);
  const std::size_t threads = other_threads_blocked_signals().size();
  ASSERT_GE(threads, 1u);
  {
    const IdleTimerThreadStop quiet;
    EXPECT_EQ(timer_driver, nullptr);
    EXPECT_EQ(other_threads_blocked_signals().size(), threads - 1);
  }
  ASSERT_NE(timer_driver, nullptr);
  const std::vector<unsigned long long> masks = other_threads_blocked_signals();
  EXPECT_EQ(masks.size(), threads);
  const unsigned long long ending = signal_bit(SIGTERM) | signal_bit(SIGINT) | signal_bit(SIGHUP);
  for (unsigned long long mask : masks) EXPECT_EQ(mask & ending, ending) << std::hex << mask;

  LOCK_FUNCTION(timer_tick);
  install_int_ex(timer_tick, BPS_TO_TIMER(TICKS_PER_SECOND));
  {
    const IdleTimerThreadStop quiet;
    EXPECT_NE(timer_driver, nullptr) << "stopped with a timer to count";
  }
  remove_int(timer_tick);
  g_ticks.store(0);
}
#endif

#ifdef __linux__
// Threads started while the slack is lent keep it; the lender gets its own
// back.
TEST(LentTimerSlack, ThreadsStartedMeanwhileKeepItAndTheLenderGetsItsOwnBack) {
  const long own = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  ASSERT_NE(own, 7000000) << "pick another value to lend";
  long started_meanwhile = 0;
  long lender_meanwhile = 0;
  {
    const LentTimerSlack lent(7000000);
    lender_meanwhile = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    std::thread([&] { started_meanwhile = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0); }).join();
  }
  long started_after = 0;
  std::thread([&] { started_after = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0); }).join();
  EXPECT_EQ(lender_meanwhile, 7000000);
  EXPECT_EQ(started_meanwhile, 7000000);
  EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), own);
  EXPECT_EQ(started_after, own);
}
#endif

// The window closes in the test; the next test starts with it open again.
class ClosedWindow : public ::testing::Test {
 protected:
  void SetUp() override { on_close_button(); }
  void TearDown() override {
    clear_close_request();
    key[KEY_ESC] = 0;
  }
};

TEST_F(ClosedWindow, UnwindsTheTickLoopAndTheKeyWaits) {
  ScriptedScreen s;
  s.feed = 1;
  EXPECT_THROW(run_tick_loop(s, false), CloseRequested);
  key[KEY_ESC] = 1;
  EXPECT_THROW(wait_while_key_down(KEY_ESC), CloseRequested) << "key waits end too";
}

}  // namespace
