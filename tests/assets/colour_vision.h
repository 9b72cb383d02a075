// How far apart colours look, to normal eyes and to eyes with one of the
// three dichromacies: the simulation of Machado, Oliveira and Fernandes
// (2009, severity 1) on linear RGB, distances in CIELAB (D65) by CIEDE2000.
#pragma once

#include <array>
#include <vector>

namespace colour {

struct Lab {
  double L, a, b;
};

enum Vision { NORMAL, PROTANOPIA, DEUTERANOPIA, TRITANOPIA, VISION_COUNT };
const char* vision_name(Vision v);

// An 8-bit sRGB colour as the given eyes see it.
using Srgb = std::array<int, 3>;
Lab seen_as(const Srgb& c, Vision v);

double ciede2000(const Lab& x, const Lab& y);
double chroma(const Lab& c);

// The figures of a set of colours: for each vision the closest pair and its
// distance, and the smallest lightness step between any two.
struct Pair {
  double distance;
  int first, second;
};
struct SetFigures {
  std::array<Pair, VISION_COUNT> closest;
  double smallest_lightness_step;
};
SetFigures measure(const std::vector<Srgb>& colours);

}  // namespace colour
