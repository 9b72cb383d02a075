/*
 * Scales a rand() draw down to a range.
 */
#include "app/random.h"

#include <cstdint>
#include <cstdlib>

int scale_draw(int r, int n) {
  // Widened before multiplying, against overflow: 32767 * 6 / 32768 gives 5.
  return static_cast<int>(static_cast<std::int64_t>(r) * n / RANDOM_DRAW_LIMIT);
}

int random_below(int n) { return scale_draw(std::rand() % RANDOM_DRAW_LIMIT, n); }
