// Random draws. The rules draw from a generator of their own, seeded per game,
// so that a seed and the commands of each tick replay a game exactly; the
// screen shake and the sounds' jitter draw from another, which nothing a
// replay depends on ever touches.
#pragma once

#include <cstdint>

constexpr int RANDOM_DRAW_LIMIT = 32768;

// floor(r * n / 32768) for a draw r in 0..32767: the pure half of a draw below n.
int scale_draw(int r, int n);

// A small generator of our own (PCG32), so that a seed gives the same numbers
// on every machine and with every C library.
class RandomSource {
 public:
  explicit RandomSource(std::uint32_t seed = 1) { reseed(seed); }
  void reseed(std::uint32_t seed);
  // 15 bits: 0..32767.
  int draw();
  // Uniform in 0..n-1 for n >= 1, from one draw.
  int below(int n) { return scale_draw(draw(), n); }

 private:
  std::uint64_t state_ = 0;
};

// The generator of the effects: the board's shake and the sounds' jitter.
// Seeded with the time at start-up.
extern RandomSource g_effects_random;
// Uniform in 0..n-1 from the effects' generator.
int random_below(int n);

// A seed for a new game, from the time.
std::uint32_t fresh_game_seed();
