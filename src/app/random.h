// The game's one source of randomness: a 15-bit draw from rand(), seeded with
// the time at start-up (or by a test or tool that wants a replayable game).
#pragma once

constexpr int RANDOM_DRAW_LIMIT = 32768;

// floor(r * n / 32768) for a draw r in 0..32767: the pure half of random_below.
int scale_draw(int r, int n);
// Uniform in 0..n-1 for n >= 1.
int random_below(int n);
