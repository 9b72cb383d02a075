/*
 * Enlarges and thickens one-bit shapes, returning a new mask each time and leaving the source
 * alone. Reads beyond the edge count as blank, so border pixels need no special case.
 */
#include "mask.h"

namespace gen {

Mask smooth_double(const Mask& m) {
  Mask out(m.w * 2, m.h * 2);
  for (int y = 0; y < m.h; ++y) {
    for (int x = 0; x < m.w; ++x) {
      const bool p = m.at(x, y), a = m.at(x, y - 1), b = m.at(x + 1, y), c = m.at(x - 1, y),
                 d = m.at(x, y + 1);
      // A corner copies its two adjacent neighbours when they agree and each differs from the one
      // opposite. A blank pixel with ink only above and to the left gets an inked top left
      // quarter.
      out.set(2 * x, 2 * y, (c == a && c != d && a != b) ? a : p);
      out.set(2 * x + 1, 2 * y, (a == b && a != c && b != d) ? b : p);
      out.set(2 * x, 2 * y + 1, (d == c && d != b && c != a) ? c : p);
      out.set(2 * x + 1, 2 * y + 1, (b == d && b != a && d != c) ? d : p);
    }
  }
  return out;
}

Mask scale(const Mask& m, int factor) {
  Mask out(m.w * factor, m.h * factor);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.set(x, y, m.at(x / factor, y / factor));
  return out;
}

Mask grow(const Mask& m, int r) {
  Mask out(m.w + 2 * r, m.h + 2 * r);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      if (!m.at(x, y)) continue;
      // With r = 2 the limit is 6, so offset (2, 1) is inside at 5 and (2, 2) is outside at 8.
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if (dx * dx + dy * dy <= r * r + r) out.set(x + r + dx, y + r + dy);
    }
  return out;
}

}  // namespace gen
