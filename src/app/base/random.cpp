/*
 * Each draw steps a 64-bit state by a multiply and an add, and scrambles the state from before the
 * step down to 15 bits.
 */
#include "app/base/random.h"

#include <chrono>
#include <cstdint>

namespace {
constexpr std::uint64_t PCG_MULTIPLIER = 6364136223846793005ULL;
constexpr std::uint64_t PCG_INCREMENT = 1442695040888963407ULL;
constexpr int DRAW_SHIFT = 17;  // 32 - 15 bits
}  // namespace

RandomSource g_effects_random;

int scale_draw(int r, int n) {
  // The product is taken in 64 bits, where no two ints overflow it: r 16384 and n 6 give 98304 /
  // 32768 = 3.
  return static_cast<int>(static_cast<std::int64_t>(r) * n / RANDOM_DRAW_LIMIT);
}

void RandomSource::reseed(std::uint32_t seed) {
  state_ = 0;
  draw();
  state_ += seed;
  draw();
}

int RandomSource::draw() {
  const std::uint64_t old = state_;
  state_ = old * PCG_MULTIPLIER + PCG_INCREMENT;
  const auto shuffled = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
  const auto turn = static_cast<unsigned>(old >> 59U);
  // The mask matters when turn is 0: a shift by the full 32 bits would be undefined.
  const std::uint32_t out = (shuffled >> turn) | (shuffled << ((32U - turn) & 31U));
  return static_cast<int>(out >> DRAW_SHIFT);
}

int random_below(int n) { return g_effects_random.below(n); }

std::uint32_t fresh_game_seed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  const auto mixed = static_cast<std::uint64_t>(now) * PCG_MULTIPLIER;
  return static_cast<std::uint32_t>(mixed >> 32U);
}
