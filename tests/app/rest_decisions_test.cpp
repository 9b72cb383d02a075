// What a rest decides, seen through the calls it makes of X and of the
// library's threads: whether it sleeps on the X connection, when it stops
// the timer thread, that it stays awake while a sample plays; and that a key
// wait never sleeps through a key that came after its look.
#include <allegro.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/base/unique_fd.h"
#include "app/input/global_keys.h"
#include "app/input/platform/key_presses.h"
#include "app/loop/main_thread_ticks.h"
#include "app/loop/platform/tick_wait.h"
#include "app/loop/platform/window_rest_calls.h"
#include "app/loop/rest_calls.h"
#include "app/loop/ticks.h"
#include "app/loop/waits.h"
#include "support/headless_timer.h"

namespace {

std::string ms_text(int ms) { return ms == WAIT_FOREVER ? "forever" : std::to_string(ms); }

// ---- the rest's decisions ---------------------------------------------------

constexpr int CONNECTION = 41;

// What the stand-in X and threads answer, and what the rest asked of them.
struct FakeWorld {
  bool window = true;
  int sound_looks = 0;  // the looks that find a sample playing
  int queued = 0;
  bool woken_before_the_lock = false;
  bool timer_running = true;
  bool timer_counting = false;
  // The clock a tick loop counts by; each sleep lasts all its time.
  std::int64_t now_ns = 0;
  std::vector<std::string> log;
};
FakeWorld g_world;

bool fake_sound_playing() { return g_world.sound_looks-- > 0; }
void sleep_for(int max_ms) {
  if (max_ms != WAIT_FOREVER) g_world.now_ns += max_ms * std::int64_t{1'000'000};
}
bool fake_wait_awake(std::int32_t, std::int32_t mark, int max_ms) {
  g_world.log.push_back("awake " + ms_text(max_ms));
  sleep_for(max_ms);
  return wake_mark() != mark;
}
JoystickFlags no_joysticks() { return {}; }

bool fake_window_open() { return g_world.window; }
// A wake-up after the caller's mark and before the lock: a tick, a key.
void fake_lock() {
  g_world.log.push_back("lock");
  if (g_world.woken_before_the_lock) wake_waiters();
}
void fake_unlock() { g_world.log.push_back("unlock"); }
int fake_events_queued() { return g_world.queued; }
void fake_read_events() { g_world.log.push_back("read events"); }
int fake_connection() { return CONNECTION; }
// The player comes back only in a sleep with no time limit.
DescriptorSleep fake_sleep(int fd, std::int32_t, int max_ms) {
  g_world.log.push_back("sleep " + ms_text(max_ms) + (fd == CONNECTION ? "" : " elsewhere"));
  sleep_for(max_ms);
  return max_ms == WAIT_FOREVER ? DescriptorSleep::READY : DescriptorSleep::TIME_UP;
}
bool fake_timer_running() { return g_world.timer_running; }
bool fake_timer_counting() { return g_world.timer_counting; }
void fake_stop_timer_thread() {
  g_world.log.push_back("stop timer thread");
  g_world.timer_running = false;
}
void fake_start_timer_thread() {
  g_world.log.push_back("start timer thread");
  g_world.timer_running = true;
}

const WindowRestCalls FAKE_WINDOW_REST_CALLS = {fake_window_open,
                                                fake_lock,
                                                fake_unlock,
                                                fake_events_queued,
                                                fake_read_events,
                                                fake_connection,
                                                fake_sleep,
                                                fake_timer_running,
                                                fake_timer_counting,
                                                fake_stop_timer_thread,
                                                fake_start_timer_thread};

struct DecisionCase {
  const char* name;
  void (*set_up)(FakeWorld& world);
  int max_ms;
  std::vector<std::string> calls;
};
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

// The stand-ins in place for as long as it lives.
template <typename Case>
class InTheFakeWorld : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    g_world = FakeWorld{};
    // The rest on the window is the real one, over the stand-ins.
    g_rest_calls = {fake_sound_playing, REAL_REST_CALLS.rest_on_window_events, fake_wait_awake,
                    no_joysticks};
    g_window_rest_calls = FAKE_WINDOW_REST_CALLS;
  }
  void TearDown() override {
    g_rest_calls = REAL_REST_CALLS;
    g_window_rest_calls = REAL_WINDOW_REST_CALLS;
  }
};

class RestDecision : public InTheFakeWorld<DecisionCase> {};

TEST_P(RestDecision, AsksOnlyWhatItMust) {
  GetParam().set_up(g_world);
  sleep_until_woken(wake_mark(), GetParam().max_ms);
  EXPECT_EQ(g_world.log, GetParam().calls);
}

// What follows the timer thread's stop: the rest on the connection until the
// player comes back, whose event the library's thread hands on, and the
// thread started again as the rest ends.
const std::vector<std::string> QUIET_REST = {"lock", "sleep forever", "unlock", "awake 50",
                                             "start timer thread"};

std::vector<std::string> then(std::vector<std::string> first,
                              const std::vector<std::string>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

INSTANTIATE_TEST_SUITE_P(
    Decisions, RestDecision,
    ::testing::Values(
        // Whether to rest on the X connection: only with a window, nothing
        // read off it yet and no wake-up since the mark, holding the lock.
        // Without one the rest stays awake and keeps the timer thread.
        DecisionCase{"OnTheConnectionUnderTheLock", [](FakeWorld&) {}, WAIT_FOREVER,
                     then({"lock", "sleep 250", "unlock", "stop timer thread"}, QUIET_REST)},
        DecisionCase{"NoWindowNoRestOnIt",
                     [](FakeWorld& w) { w.window = false; },
                     600,
                     {"awake 250", "awake 250", "awake 100"}},
        DecisionCase{"EventsReadAlreadyAreNotSleptOn",
                     [](FakeWorld& w) { w.queued = 1; },
                     WAIT_FOREVER,
                     {"lock", "unlock", "awake 50"}},
        DecisionCase{"AWakeUpSinceTheMarkIsNotSleptThrough",
                     [](FakeWorld& w) { w.woken_before_the_lock = true; },
                     WAIT_FOREVER,
                     {"lock", "unlock", "awake 250"}},
        // Whether to stop the timer thread: once a quarter second has been
        // rested on the window, and only while it has nothing to count.
        DecisionCase{"AShortRestKeepsTheTimerThread",
                     [](FakeWorld&) {},
                     200,
                     {"lock", "sleep 200", "unlock"}},
        DecisionCase{
            "ATimerToCountKeepsItsThread",
            [](FakeWorld& w) { w.timer_counting = true; },
            WAIT_FOREVER,
            {"lock", "sleep 250", "unlock", "lock", "sleep forever", "unlock", "awake 50"}},
        DecisionCase{
            "NoTimerNoThreadToStop",
            [](FakeWorld& w) { w.timer_running = false; },
            WAIT_FOREVER,
            {"lock", "sleep 250", "unlock", "lock", "sleep forever", "unlock", "awake 50"}},
        // Whether to stay awake: while a sample plays the library's thread
        // mixes it, so neither is it held on the lock nor is the timer thread
        // stopped, however long the sample; the quiet rest starts after it.
        DecisionCase{"AwakeWhileASamplePlays", [](FakeWorld& w) { w.sound_looks = 3; },
                     WAIT_FOREVER,
                     then({"awake 100", "awake 100", "awake 100", "lock", "sleep 250", "unlock",
                           "stop timer thread"},
                          QUIET_REST)}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- a tick loop's pacing --------------------------------------------------

std::int64_t world_now() { return g_world.now_ns; }

struct PacingCase {
  const char* name;
  void (*set_up)(FakeWorld& world);
  void (*script)(MainThreadTicks& pacing);
  std::vector<std::string> calls;
  int ticks;  // counted into g_ticks by the end
};
void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }

class Pacing : public InTheFakeWorld<PacingCase> {};

TEST_P(Pacing, AsksOnlyWhatItMust) {
  const PacingCase& c = this->GetParam();
  g_ticks.store(0);
  c.set_up(g_world);
  {
    MainThreadTicks pacing(world_now);
    c.script(pacing);
  }
  EXPECT_EQ(g_world.log, c.calls);
  EXPECT_EQ(g_ticks.load(), c.ticks);
  g_ticks.store(0);
}

// A pass of the loop: its look, then its sleep.
void pass(MainThreadTicks& pacing) {
  pacing.look();
  pacing.sleep_until_next_tick(wake_mark());
}

// A sleep on the connection till the next tick, in the hold of the loop.
const std::vector<std::string> TICK_ON_THE_CONNECTION = {"lock", "sleep 17", "unlock"};

INSTANTIATE_TEST_SUITE_P(
    Loops, Pacing,
    ::testing::Values(
        // The timer thread is stopped for the whole loop; the window is held
        // from the first sleep to the end, its events read by the loop.
        PacingCase{"HoldsTheWindowAndCountsItsOwnTicks", [](FakeWorld&) {},
                   [](MainThreadTicks& p) {
                     pass(p);
                     pass(p);
                     p.look();
                   },
                   then(then({"stop timer thread", "lock"}, TICK_ON_THE_CONNECTION),
                        then(then({"read events"}, TICK_ON_THE_CONNECTION),
                             {"read events", "unlock", "start timer thread"})),
                   2},
        // The library's thread mixes the sound: while a sample plays it is
        // let run, and the loop sleeps awake till the tick.
        PacingCase{"ASampleLetsTheWindowGo", [](FakeWorld& w) { w.sound_looks = 1; },
                   [](MainThreadTicks& p) {
                     pass(p);
                     pass(p);
                     g_world.sound_looks = 1;
                     pass(p);
                   },
                   then(then({"stop timer thread", "awake 17", "lock"}, TICK_ON_THE_CONNECTION),
                        {"read events", "unlock", "awake 16", "start timer thread"}),
                   2},
        // A still screen's rest holds the window itself; the ticks that
        // would have come meanwhile never do.
        PacingCase{"AStillScreensRestLetsGoAndTheTicksStartAfresh", [](FakeWorld&) {},
                   [](MainThreadTicks& p) {
                     pass(p);
                     p.rest(wake_mark(), 200);
                     pass(p);
                     p.look();
                   },
                   then(then({"stop timer thread", "lock"}, TICK_ON_THE_CONNECTION),
                        then({"unlock", "lock", "sleep 200", "unlock", "lock"},
                             then(TICK_ON_THE_CONNECTION,
                                  {"read events", "unlock", "start timer thread"}))),
                   1},
        // A new display mode meets the library's event thread: a key of
        // every screen waiting lets the window go, and only then.
        PacingCase{"AKeyOfEveryScreenIsAppliedWithTheWindowLetGo", [](FakeWorld&) {},
                   [](MainThreadTicks& p) {
                     pass(p);
                     p.handle_global_keys();
                     queue_global_key(GlobalKey::FULL_SCREEN);
                     p.handle_global_keys();
                     pass(p);
                   },
                   then(then({"stop timer thread", "lock"}, TICK_ON_THE_CONNECTION),
                        then({"unlock", "lock"},
                             then(TICK_ON_THE_CONNECTION, {"unlock", "start timer thread"}))),
                   1},
        // Where the library's timer is not running someone else counts.
        PacingCase{"WithoutTheLibrarysTimerItOnlyWaits",
                   [](FakeWorld& w) { w.timer_running = false; },
                   [](MainThreadTicks& p) {
                     g_world.now_ns += 1'000'000'000;
                     p.look();
                     const std::int32_t mark = wake_mark();
                     wake_waiters();
                     p.sleep_until_next_tick(mark);
                   },
                   {},
                   0}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- a key between the look and the sleep ----------------------------------

constexpr int THE_KEY = KEY_ENTER << 8 | '\r';

// The library's key buffer, as the hooks show it: the key comes during the
// first look, once that look has found nothing, as the window thread puts
// it in the buffer and wakes the sleepers.
struct KeyFeed {
  int looks = 0;
  bool key_waiting = false;
  int rests = 0;
  bool slept_through = false;
};
KeyFeed g_feed;

int look_then_the_key_comes() {
  if (g_feed.looks++ == 0) {
    g_feed.key_waiting = true;
    wake_waiters();
    return 0;
  }
  return g_feed.key_waiting ? 1 : 0;
}
int read_the_key() {
  const bool waiting = g_feed.key_waiting;
  g_feed.key_waiting = false;
  return waiting ? THE_KEY : 0;
}

// A sleep on the connection is what the key would be lost in; the player's
// next key ends it, so the wait returns either way.
int poll_that_notes_a_sleep(pollfd* fds, unsigned long count, const timespec* timeout) {
  g_feed.slept_through = true;
  wake_waiters();
  return REAL_DESCRIPTOR_POLL(fds, count, timeout);
}

struct KeyWaitCase {
  const char* name;
  int (*wait)();  // the key it read, or 0
  bool reads_the_key;
};
void PrintTo(const KeyWaitCase& c, std::ostream* os) { *os << c.name; }

bool no_sound() { return false; }
int g_silent_connection = -1;

// A window that never sends anything, and the library's timer thread, as in
// the game: without it a key wait never sleeps at all.
class KeyBetweenLookAndSleep : public ::testing::TestWithParam<KeyWaitCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(timer_.installed);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    silent_.reset(ends[0]);
    writer_.reset(ends[1]);
    g_silent_connection = silent_.get();
    g_feed = KeyFeed{};
    install_keyboard_hooks(look_then_the_key_comes, read_the_key);
    g_rest_calls = REAL_REST_CALLS;
    g_rest_calls.sound_playing = no_sound;
    g_rest_calls.read_joysticks = no_joysticks;
    g_window_rest_calls = REAL_WINDOW_REST_CALLS;
    g_window_rest_calls.window_open = [] { return true; };
    g_window_rest_calls.lock_display = [] { ++g_feed.rests; };
    g_window_rest_calls.unlock_display = [] {};
    g_window_rest_calls.events_queued = [] { return 0; };
    g_window_rest_calls.connection = [] { return g_silent_connection; };
    g_descriptor_poll = poll_that_notes_a_sleep;
  }
  void TearDown() override {
    g_descriptor_poll = REAL_DESCRIPTOR_POLL;
    g_window_rest_calls = REAL_WINDOW_REST_CALLS;
    g_rest_calls = REAL_REST_CALLS;
    install_keyboard_hooks(nullptr, nullptr);
    // The rest starts the logic timer again as it ends.
    remove_int(timer_tick);
    g_ticks.store(0);
  }

 private:
  HeadlessTimer timer_;
  UniqueFd silent_;
  // Held open, so that the silent end never reads as closed.
  UniqueFd writer_;
};

TEST_P(KeyBetweenLookAndSleep, IsNotSleptThrough) {
  const int got = GetParam().wait();
  EXPECT_GE(g_feed.rests, 1) << "the wait never came to rest";
  EXPECT_FALSE(g_feed.slept_through) << "the wait slept after the key had come";
  EXPECT_GE(g_feed.looks, 2) << "the wait returned without looking again";
  EXPECT_EQ(got, GetParam().reads_the_key ? THE_KEY : 0);
}

INSTANTIATE_TEST_SUITE_P(KeyWaits, KeyBetweenLookAndSleep,
                         ::testing::Values(KeyWaitCase{"WaitForKeypress",
                                                       [] {
                                                         wait_for_keypress();
                                                         return 0;
                                                       },
                                                       false},
                                           KeyWaitCase{"WaitAndReadKey", wait_and_read_key, true},
                                           KeyWaitCase{"WaitForKeyOrPad",
                                                       [] {
                                                         const KeyLatch latch;
                                                         PressReader pads(latch);
                                                         return wait_for_key_or_pad(pads).key_value;
                                                       },
                                                       true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
