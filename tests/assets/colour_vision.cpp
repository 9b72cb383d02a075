/*
 * Turns 8-bit colours into lightness and two colour axes as a given kind of vision sees them, and
 * finds how close the nearest two of a set come. Each colour is made linear, passed through that
 * vision's matrix, and only then converted to the Lab axes on which the distance is taken. The
 * work per pair is repeated for each vision, while the lightness step is taken for normal vision
 * alone. Nothing is kept between calls.
 */
#include "colour_vision.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace colour {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Indexed by Vision, in the same order as the names in vision_name. Each row sums to 1 within
// rounding, so greys stay grey. The matrices apply to linear values, not to the 8-bit ones.
constexpr Matrix SIMULATION[VISION_COUNT] = {
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {{{0.152286, 1.052583, -0.204868},
      {0.114503, 0.786281, 0.099216},
      {-0.003882, -0.048116, 1.051998}}},
    {{{0.367322, 0.860646, -0.227968},
      {0.280085, 0.672501, 0.047413},
      {-0.011820, 0.042940, 0.968881}}},
    {{{1.255528, -0.076749, -0.178779},
      {-0.078411, 0.930809, 0.147602},
      {0.004733, 0.691367, 0.303900}}},
};

double linear(int c8) {
  const double c = c8 / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The two branches meet at EPSILON, where both give 6/29. The straight one keeps black finite and
// gives it a lightness of 0.
double lab_f(double t) {
  constexpr double EPSILON = 216.0 / 24389.0, KAPPA = 24389.0 / 27.0;
  return t > EPSILON ? std::cbrt(t) : (KAPPA * t + 16) / 116;
}

double radians(double degrees) { return degrees * M_PI / 180; }
double degrees(double radians) { return radians * 180 / M_PI; }
// In degrees from 0 up to 360; a colour without chroma gets 0, which ciede2000 relies on when it
// adds two hues.
double hue(double b, double a) {
  if (a == 0 && b == 0) return 0;
  const double h = degrees(std::atan2(b, a));
  return h < 0 ? h + 360 : h;
}

}  // namespace

const char* vision_name(Vision v) {
  static const char* const NAMES[VISION_COUNT] = {"normal vision", "protanopia", "deuteranopia",
                                                  "tritanopia"};
  return NAMES[v];
}

Lab seen_as(const Srgb& c, Vision v) {
  const double in[3] = {linear(c[0]), linear(c[1]), linear(c[2])};
  double rgb[3];
  for (int i = 0; i < 3; ++i) {
    const auto& row = SIMULATION[v][i];
    // A simulated colour can leave the displayable range: pure red under the last matrix gives
    // 1.26 and -0.08, held to 1 and 0.
    rgb[i] = std::clamp(row[0] * in[0] + row[1] * in[1] + row[2] * in[2], 0.0, 1.0);
  }
  const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
  const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
  const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
  const double fx = lab_f(x / 0.95047), fy = lab_f(y / 1.0), fz = lab_f(z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double chroma(const Lab& c) { return std::hypot(c.a, c.b); }

// Sharma, Wu and Dalal's statement of the formula, step by step.
double ciede2000(const Lab& x, const Lab& y) {
  const double c_mean = (chroma(x) + chroma(y)) / 2;
  const double c7 = std::pow(c_mean, 7);
  const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
  const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
  const double c1 = std::hypot(a1, x.b), c2 = std::hypot(a2, y.b);
  const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);

  const double dl = y.L - x.L, dc = c2 - c1;
  double dh = 0;
  // Hues wrap round: from 350 to 10 the raw difference is -340, which becomes 20.
  if (c1 * c2 != 0) {
    dh = h2 - h1;
    if (dh > 180)
      dh -= 360;
    else if (dh < -180)
      dh += 360;
  }
  const double dh_big = 2 * std::sqrt(c1 * c2) * std::sin(radians(dh / 2));

  const double l_mean = (x.L + y.L) / 2, cp_mean = (c1 + c2) / 2;
  // If either colour is grey its hue is 0, so the plain sum is the other's hue. Otherwise the mean
  // lies on the shorter arc: 350 and 10 give 0, not 180.
  double h_mean = h1 + h2;
  if (c1 * c2 != 0) {
    if (std::fabs(h1 - h2) <= 180)
      h_mean = (h1 + h2) / 2;
    else if (h1 + h2 < 360)
      h_mean = (h1 + h2 + 360) / 2;
    else
      h_mean = (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(radians(h_mean - 30)) +
                   0.24 * std::cos(radians(2 * h_mean)) + 0.32 * std::cos(radians(3 * h_mean + 6)) -
                   0.20 * std::cos(radians(4 * h_mean - 63));
  const double d_theta = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
  const double cp7 = std::pow(cp_mean, 7);
  const double r_c = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
  const double s_l =
      1 + 0.015 * std::pow(l_mean - 50, 2) / std::sqrt(20 + std::pow(l_mean - 50, 2));
  const double s_c = 1 + 0.045 * cp_mean;
  const double s_h = 1 + 0.015 * cp_mean * t;
  const double r_t = -std::sin(radians(2 * d_theta)) * r_c;
  const double lt = dl / s_l, ct = dc / s_c, ht = dh_big / s_h;
  return std::sqrt(lt * lt + ct * ct + ht * ht + r_t * ct * ht);
}

SetFigures measure(const std::vector<Srgb>& colours) {
  SetFigures f{};
  const int n = static_cast<int>(colours.size());
  for (int v = 0; v < VISION_COUNT; ++v) {
    // With fewer than two colours the distance stays infinite and the indices -1. Indices count
    // from 0, and on a tie the first pair found stays.
    Pair closest{std::numeric_limits<double>::infinity(), -1, -1};
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        const double d = ciede2000(seen_as(colours[i], Vision(v)), seen_as(colours[j], Vision(v)));
        if (d < closest.distance) closest = {d, i, j};
      }
    f.closest[v] = closest;
  }
  f.smallest_lightness_step = std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      f.smallest_lightness_step =
          std::min(f.smallest_lightness_step,
                   std::fabs(seen_as(colours[i], NORMAL).L - seen_as(colours[j], NORMAL).L));
  return f;
}

}  // namespace colour
