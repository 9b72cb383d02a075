#include "app/random.h"

#include <allegro.h>

#include <cstdint>
#include <cstdlib>

#include "app/sound.h"

namespace {
constexpr int PITCH_SPREAD = 100;
constexpr int PITCH_LOWEST = 950;
constexpr int VOLUME_STEPS = 5;
constexpr int VOLUME_LOWEST_TENTHS = 6;
}  // namespace

int scale_draw(int r, int n) {
  return static_cast<int>(static_cast<std::int64_t>(r) * n / RANDOM_DRAW_LIMIT);
}

int random_below(int n) { return scale_draw(std::rand() % RANDOM_DRAW_LIMIT, n); }

Jitter draw_jitter(int volume) {
  Jitter j;
  j.frequency = random_below(PITCH_SPREAD) + PITCH_LOWEST;
  j.volume = volume * (random_below(VOLUME_STEPS) + VOLUME_LOWEST_TENTHS) / 10;
  return j;
}

void play_jittered(SAMPLE* sample, int volume) {
  const Jitter j = draw_jitter(volume);
  if (sample) play_sample(sample, j.volume, CENTRE_PAN, j.frequency, 0);
}
