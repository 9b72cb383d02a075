// The main thread's tick clock over a clock the test steps.
#include "app/loop/tick_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::int64_t g_now = 0;
std::int64_t fake_now() { return g_now; }

constexpr std::int64_t START = 5'000'000'123;
constexpr std::int64_t MS = 1'000'000;
constexpr std::int64_t SECOND = 1'000'000'000;

// After `at_ns` from the start: the ticks counted then, and the wait to the
// next one.
struct Look {
  std::int64_t at_ns;
  int counted;
  int ms_to_next;
};

struct ClockCase {
  const char* name;
  std::vector<Look> looks;
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class TickClockLooks : public ::testing::TestWithParam<ClockCase> {};

TEST_P(TickClockLooks, CountEachTickOnceWhenItsWholeTimeIsPast) {
  g_now = START;
  TickClock clock(fake_now);
  for (const Look& look : GetParam().looks) {
    g_now = START + look.at_ns;
    EXPECT_EQ(clock.count_due(), look.counted) << "at " << look.at_ns << " ns";
    EXPECT_EQ(clock.ms_until_next(), look.ms_to_next) << "at " << look.at_ns << " ns";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, TickClockLooks,
    ::testing::Values(
        // A sixtieth is 16 666 666.67 ns: the first tick falls due only once
        // all of it is past, and the wait to it is rounded up.
        ClockCase{"TheFirstTickAtASixtieth",
                  {{0, 0, 17}, {16'666'666, 0, 1}, {16'666'667, 1, 17}, {16'666'668, 0, 17}}},
        // Ticks counted one by one, each as it falls due, land on whole
        // seconds: no remainder is lost along the way.
        ClockCase{"NoDriftOverAMinute",
                  {{SECOND - 1, 59, 1}, {SECOND, 1, 17}, {60 * SECOND, 3540, 17}}},
        // Looked at late, the loop is handed every tick that fell due, once.
        ClockCase{"AStallCountsEveryTickItMissedOnce",
                  {{250 * MS, 15, 17}, {250 * MS, 0, 17}, {2 * SECOND, 105, 17}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TickClock, ARestartForgetsWhatPassedAndWaitsAWholeTick) {
  g_now = START;
  TickClock clock(fake_now);
  g_now = START + 10 * SECOND;
  EXPECT_EQ(clock.ms_until_next(), 0) << "ticks fell due meanwhile";
  clock.restart();
  EXPECT_EQ(clock.count_due(), 0);
  EXPECT_EQ(clock.ms_until_next(), 17);
  g_now += 16'666'667;
  EXPECT_EQ(clock.count_due(), 1);
}

}  // namespace
