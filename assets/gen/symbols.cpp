#include "symbols.h"

#include <cmath>

#include "mask.h"
#include "palette.h"

namespace gen {

namespace {

// The shape's half width against the ball's radius: big enough to read on
// the smallest ball, clear of the rim on the largest.
constexpr double SYMBOL_SCALE = 0.42;
// Below the ball's middle, away from the glint at its upper left.
constexpr double DROP = 0.06;
constexpr int RIM = 1;

enum Shape { DOT, RING, CROSS, BAR, TRIANGLE, SHAPE_COUNT };
static_assert(SHAPE_COUNT == BUBBLE_COLOURS, "one shape per bubble colour");

// Whether (u, v), in the shape's own square of -1 to 1, is inside it.
bool inside(int shape, double u, double v) {
  const double d = std::hypot(u, v);
  switch (shape) {
    case DOT: return d <= 0.55;
    case RING: return d <= 1.0 && d >= 0.55;
    case CROSS:
      return std::fabs(u) <= 0.95 && std::fabs(v) <= 0.95 &&
             (std::fabs(u - v) <= 0.42 || std::fabs(u + v) <= 0.42);
    case BAR: return std::fabs(u) <= 1.0 && std::fabs(v) <= 0.3;
    case TRIANGLE: return v <= 0.75 && std::fabs(u) <= (v + 1.0) / 1.75;
    default: return false;
  }
}

}  // namespace

void paint_symbol(BITMAP* b, double cx, double cy, double r, int colour_index) {
  const double half = r * SYMBOL_SCALE;
  const double my = cy + r * DROP;
  const int x0 = static_cast<int>(std::floor(cx - half)) - 1;
  const int y0 = static_cast<int>(std::floor(my - half)) - 1;
  const int size = static_cast<int>(std::ceil(2 * half)) + 3;
  Mask shape(size, size);
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      const double u = (x0 + i + 0.5 - cx) / half, v = (y0 + j + 0.5 - my) / half;
      shape.set(i, j, inside(colour_index, u, v));
    }
  const Mask rimmed = grow(shape, RIM);
  for (int j = 0; j < rimmed.h; ++j)
    for (int i = 0; i < rimmed.w; ++i) {
      if (!rimmed.at(i, j)) continue;
      const bool core = shape.at(i - RIM, j - RIM);
      putpixel(b, x0 - RIM + i, y0 - RIM + j, core ? HANDOVER_COLOUR : OUTLINE_COLOUR);
    }
}

}  // namespace gen
