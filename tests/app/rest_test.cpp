// A rest between looks at the input: it ends on every wake-up, whenever it
// lands, and it rests on the window as soon as nothing but the player can
// change what is shown.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "app/base/close_request.h"
#include "app/base/platform/ending_signals.h"
#include "app/base/unique_fd.h"
#include "app/loop/platform/tick_wait.h"
#include "app/loop/rest_calls.h"
#include "app/loop/waits.h"

namespace {

// What a wake-up lost between the look and the sleep would cost in full.
constexpr int LONG_SLEEP_MS = 3000;
constexpr int SHORT_SLEEP_MS = 1;
const int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

void (*g_between_look_and_sleep)() = nullptr;
int poll_after_something_happened(pollfd* fds, unsigned long count, const timespec* timeout) {
  g_between_look_and_sleep();
  return REAL_DESCRIPTOR_POLL(fds, count, timeout);
}

struct WakeCase {
  const char* name;
  void (*happen)();
  bool asks_to_close;
};
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

// A descriptor that never becomes readable, and the game's own signal
// handlers, as the game runs with them.
class SleepOnDescriptor : public ::testing::TestWithParam<WakeCase> {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    read_end_.reset(ends[0]);
    write_end_.reset(ends[1]);
    for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i)
      sigaction(ENDING_SIGNALS[i], nullptr, &saved_[i]);
    take_over_ending_signals();
  }
  void TearDown() override {
    g_descriptor_poll = REAL_DESCRIPTOR_POLL;
    for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i)
      sigaction(ENDING_SIGNALS[i], &saved_[i], nullptr);
    clear_close_request();
  }

  UniqueFd read_end_;
  UniqueFd write_end_;
  struct sigaction saved_[std::size(ENDING_SIGNALS)] = {};
};

TEST_P(SleepOnDescriptor, EndsOnAWakeUpThatLandsBetweenTheLookAndTheSleep) {
  g_between_look_and_sleep = GetParam().happen;
  g_descriptor_poll = poll_after_something_happened;
  EXPECT_EQ(sleep_on_descriptor(read_end_.get(), wake_mark(), LONG_SLEEP_MS),
            DescriptorSleep::WOKEN);
  EXPECT_EQ(close_requested(), GetParam().asks_to_close);
  // Nothing is left behind to cut the next sleep short.
  g_descriptor_poll = REAL_DESCRIPTOR_POLL;
  EXPECT_EQ(sleep_on_descriptor(read_end_.get(), wake_mark(), SHORT_SLEEP_MS),
            DescriptorSleep::TIME_UP);
}

INSTANTIATE_TEST_SUITE_P(Wakes, SleepOnDescriptor,
                         ::testing::Values(
                             // `kill` or a logout while a paused game, name entry or the score
                             // table rests.
                             WakeCase{"SignalToEnd", [] { raise(SIGTERM); }, true},
                             // A tick, a focus change: another thread's wake-up call.
                             WakeCase{"AnotherThreadsWakeUp",
                                      [] { std::thread(wake_waiters).join(); }, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// What the stand-in calls answer, and what the rest asked of them.
struct FakeRest {
  int sound_looks = 0;  // the looks that find a sample playing
  bool joystick = false;
  int joystick_reads_unchanged = 0;  // the reads before a button goes down
  int joystick_reads = 0;
  std::vector<std::string> log;
};
FakeRest g_fake;

std::string ms_text(int ms) { return ms == WAIT_FOREVER ? "forever" : std::to_string(ms); }

bool fake_sound_playing() { return g_fake.sound_looks-- > 0; }
// The player comes back only in a rest with no time limit.
WindowRest fake_rest_on_window(std::int32_t, int max_ms) {
  g_fake.log.push_back("window " + ms_text(max_ms));
  return max_ms == WAIT_FOREVER ? WindowRest::SOMETHING_CAME : WindowRest::TIME_UP;
}
bool fake_wait_awake(std::int32_t, std::int32_t, int max_ms) {
  g_fake.log.push_back("awake " + ms_text(max_ms));
  return false;
}
JoystickFlags fake_read_joysticks() {
  if (!g_fake.joystick) return {};
  return {g_fake.joystick_reads++ > g_fake.joystick_reads_unchanged};
}

struct RestCase {
  const char* name;
  int max_ms;
  int sound_looks;
  bool joystick;
  std::vector<std::string> slices;
};
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class Rest : public ::testing::TestWithParam<RestCase> {
 protected:
  void SetUp() override {
    g_fake = FakeRest{};
    g_rest_calls = {fake_sound_playing, fake_rest_on_window, fake_wait_awake, fake_read_joysticks};
  }
  void TearDown() override { g_rest_calls = REAL_REST_CALLS; }
};

// The library's thread mixes the sound, so a rest holds it up only once no
// sample plays; while a joystick is there, it is read now and then.
TEST_P(Rest, TakesItsSlices) {
  g_fake.sound_looks = GetParam().sound_looks;
  g_fake.joystick = GetParam().joystick;
  g_fake.joystick_reads_unchanged = 2;
  sleep_until_woken(wake_mark(), GetParam().max_ms);
  EXPECT_EQ(g_fake.log, GetParam().slices);
}

INSTANTIATE_TEST_SUITE_P(
    Rests, Rest,
    ::testing::Values(
        // The timer thread is stopped after the first quarter second; a
        // key then comes, and the library's thread hands it on.
        RestCase{
            "NothingPlaying", WAIT_FOREVER, 0, false, {"window 250", "window forever", "awake 50"}},
        // Name entry after the game-over sound.
        RestCase{"ASampleEndsThenItRestsQuietly",
                 WAIT_FOREVER,
                 2,
                 false,
                 {"awake 100", "awake 100", "window 250", "window forever", "awake 50"}},
        // A note on the screen keeps its time across both kinds of slice.
        RestCase{"ANoteKeepsItsTimeAcrossTheSample",
                 1000,
                 2,
                 false,
                 {"awake 100", "awake 100", "window 250", "window 550"}},
        // A paused game: the button pressed before the third read ends it.
        RestCase{"AJoystickIsReadWhileItLasts",
                 WAIT_FOREVER,
                 0,
                 true,
                 {"window 100", "window 100", "window 50"}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
