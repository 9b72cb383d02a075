// A one-bit picture, the shape stage of everything we paint.
#pragma once

#include <cstddef>
#include <vector>

namespace gen {

struct Mask {
  int w = 0;
  int h = 0;
  std::vector<unsigned char> bits;

  Mask() = default;
  Mask(int width, int height) : w(width), h(height), bits(static_cast<size_t>(width * height), 0) {}
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && bits[y * w + x]; }
  void set(int x, int y, bool on = true) {
    if (x >= 0 && y >= 0 && x < w && y < h) bits[y * w + x] = on;
  }
};

// Doubles the size and rounds off the diagonals (the EPX rule), so a small
// design grid comes out smooth rather than blocky.
Mask smooth_double(const Mask& m);
// Plain pixel repetition.
Mask scale(const Mask& m, int factor);
// Grows the shape by `r` pixels in every direction (round brush).
Mask grow(const Mask& m, int r);

}  // namespace gen
