#include "icon_art.h"

#include <algorithm>
#include <cmath>

#include "gen/palette.h"

namespace icon {

namespace {

// Subsamples per pixel along each axis: enough for smooth edges at 256 px.
constexpr int SUBSAMPLES = 5;

// How much each bubble is worked out. Tiny bubbles read best as flat discs
// with a hard rim; shading and reflections only show from about 10 px across.
enum class Detail { FLAT, SHADED, FULL };

struct Bubble {
  double cx, cy, r;
  int colour;  // 0..4, the game's bubble colours in order
};

struct Palette {
  PALETTE pal;
  Palette() { gen::make_game_palette(pal); }
  Rgb entry(int i) const { return {pal[i].r / 63.0, pal[i].g / 63.0, pal[i].b / 63.0}; }
  // A ramp read smoothly: neighbouring entries are blended.
  Rgb ramp(gen::Ramp ramp, double t) const {
    const double pos = std::clamp(t, 0.0, 1.0) * (ramp.length - 1);
    const int i = std::min(static_cast<int>(pos), ramp.length - 2);
    const double f = pos - i;
    const Rgb a = entry(ramp.base + i), b = entry(ramp.base + i + 1);
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
  }
};

const Palette& palette() {
  static const Palette p;
  return p;
}

Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Rgb WHITE{1, 1, 1};

Rgb outline() { return palette().ramp(gen::NAVY, 0.0); }

// Paints a shape given by `inside` and `shade` over pixels x0..x1, y0..y1,
// averaging SUBSAMPLES^2 points per pixel for coverage and colour.
template <class Inside, class Shade>
void paint(Canvas& c, int x0, int y0, int x1, int y1, Inside inside, Shade shade) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, c.size - 1);
  y1 = std::min(y1, c.size - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      Rgb sum{0, 0, 0};
      int hits = 0;
      for (int sy = 0; sy < SUBSAMPLES; ++sy)
        for (int sx = 0; sx < SUBSAMPLES; ++sx) {
          const double px = x + (sx + 0.5) / SUBSAMPLES, py = y + (sy + 0.5) / SUBSAMPLES;
          if (!inside(px, py)) continue;
          const Rgb s = shade(px, py);
          sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b};
          ++hits;
        }
      if (hits == 0) continue;
      c.blend(x, y, {sum.r / hits, sum.g / hits, sum.b / hits},
              double(hits) / (SUBSAMPLES * SUBSAMPLES));
    }
}

// Rim width in pixels: one pixel on small bubbles, a tenth of the radius
// on big ones.
double rim_width(double r) { return std::max(1.0, r * 0.1); }

Rgb shade_bubble(const Bubble& b, Detail detail, double px, double py) {
  const double u = (px - b.cx) / b.r, v = (py - b.cy) / b.r;
  const double d = std::sqrt(u * u + v * v);
  if (d > 1.0 - rim_width(b.r) / b.r) return outline();
  const gen::Ramp ramp = gen::bubble_ramp(b.colour);
  // Light from the upper left and a little in front, as in the game's art.
  const double nz = std::sqrt(std::max(0.0, 1.0 - d * d));
  const double lit = std::max(
      0.0, (-0.5 * u - 0.6 * v + 0.62 * nz) / std::sqrt(0.5 * 0.5 + 0.6 * 0.6 + 0.62 * 0.62));
  if (detail == Detail::FLAT) return palette().ramp(ramp, lit > 0.8 ? 0.8 : 0.55);

  Rgb body = palette().ramp(ramp, 0.15 + 0.8 * lit);
  const double towards_shadow = (u + v) / (d + 1e-9) / std::sqrt(2.0);
  if (detail == Detail::FULL && d > 0.72 && d < 0.84 && towards_shadow > 0.6)
    body = mix(body, palette().ramp(ramp, 1.0), 0.6);
  // The glint: an ellipse tilted along the ball's curve, with a soft halo
  // where there is room for one.
  const double gu = u + 0.36, gv = v + 0.40;
  const double a = (gu - gv) * 0.7071 / 0.30, c = (gu + gv) * 0.7071 / 0.19;
  const double e = a * a + c * c;
  if (e < 0.45) return WHITE;
  if (detail == Detail::FULL && e < 1.0) return mix(body, WHITE, 0.6);
  return body;
}

void paint_bubble(Canvas& c, const Bubble& b, Detail detail) {
  const auto inside = [&](double px, double py) { return std::hypot(px - b.cx, py - b.cy) <= b.r; };
  const auto shade = [&](double px, double py) { return shade_bubble(b, detail, px, py); };
  paint(c, int(b.cx - b.r) - 1, int(b.cy - b.r) - 1, int(b.cx + b.r) + 1, int(b.cy + b.r) + 1,
        inside, shade);
  // A flat bubble's glint is one whole pixel, up and left of the centre.
  if (detail == Detail::FLAT) c.blend(int(b.cx - b.r * 0.45), int(b.cy - b.r * 0.45), WHITE, 1.0);
}

// The board's night-blue tile behind the bubbles, with rounded corners.
void paint_tile(Canvas& c, double margin, double corner, bool top_light) {
  const double lo = margin, hi = c.size - margin, mid = c.size / 2.0, half = (hi - lo) / 2 - corner;
  const auto dist = [&](double px, double py) {
    const double qx = std::max(std::abs(px - mid) - half, 0.0),
                 qy = std::max(std::abs(py - mid) - half, 0.0);
    return std::hypot(qx, qy) - corner;  // negative inside
  };
  const auto inside = [&](double px, double py) { return dist(px, py) <= 0; };
  const auto shade = [&](double px, double py) {
    const double depth = -dist(px, py);
    if (depth < 1.0) return outline();
    if (top_light && depth < 2.0 && py < lo + corner) return palette().ramp(gen::NAVY, 0.6);
    return palette().ramp(gen::NAVY, 0.32 - 0.22 * (py - lo) / (hi - lo));
  };
  paint(c, 0, 0, c.size - 1, c.size - 1, inside, shade);
}

// A golden arrow pointing up: the held run is about to be thrown.
void paint_arrow(Canvas& c, double cx, double tip_y, double w, double h) {
  const double stem = w * 0.18;
  const auto inside = [&](double px, double py) {
    const double dy = py - tip_y;
    if (dy < 0 || dy > h) return false;
    if (dy < h * 0.5) return std::abs(px - cx) <= dy / (h * 0.5) * (w / 2);
    return std::abs(px - cx) <= stem;
  };
  const auto shade = [&](double, double py) {
    return palette().ramp(gen::GOLD, 1.0 - 0.5 * (py - tip_y) / h);
  };
  paint(c, int(cx - w), int(tip_y) - 1, int(cx + w) + 1, int(tip_y + h) + 1, inside, shade);
}

// Columns of bubbles hanging from the top of a grid of `cols` x `rows`
// cells inside the square lo..hi; `held` is drawn at the foot of the grid.
struct Columns {
  int cols, rows;
  std::vector<std::vector<int>> columns;  // colours from the top down
  int held_column = -1;
  std::vector<int> held;  // colours, the lowest last
  bool arrow = false;
};

void paint_board(Canvas& c, const Columns& board, double lo, double hi, Detail detail) {
  const double cell = (hi - lo) / std::max(board.cols, board.rows);
  const double left = (lo + hi) / 2 - cell * board.cols / 2;
  const double r = cell / 2 - std::max(0.4, cell * 0.04);
  const auto at = [&](int col, int row, int colour) {
    paint_bubble(c, {left + cell * (col + 0.5), lo + cell * (row + 0.5), r, colour}, detail);
  };
  for (int col = 0; col < board.cols; ++col)
    for (std::size_t row = 0; row < board.columns[col].size(); ++row)
      at(col, int(row), board.columns[col][row]);
  const int first_held_row = board.rows - int(board.held.size());
  for (std::size_t i = 0; i < board.held.size(); ++i)
    at(board.held_column, first_held_row + int(i), board.held[i]);
  if (board.arrow) {
    const double cx = left + cell * (board.held_column + 0.5);
    const int gap_row = first_held_row - 1;
    paint_arrow(c, cx, lo + cell * (gap_row + 0.12), cell * 0.6, cell * 0.76);
  }
}

enum { RED, YELLOW, GREEN, BLUE, VIOLET };

}  // namespace

Canvas::Canvas(int n) : size(n), r(n * n), g(n * n), b(n * n), a(n * n) {}

void Canvas::blend(int x, int y, Rgb colour, double cover) {
  if (x < 0 || y < 0 || x >= size || y >= size) return;
  const int i = y * size + x;
  r[i] = colour.r * cover + r[i] * (1 - cover);
  g[i] = colour.g * cover + g[i] * (1 - cover);
  b[i] = colour.b * cover + b[i] * (1 - cover);
  a[i] = cover + a[i] * (1 - cover);
}

std::vector<unsigned char> Canvas::rgba_bytes() const {
  std::vector<unsigned char> out;
  out.reserve(size * size * 4);
  const auto byte = [](double v) {
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  for (int i = 0; i < size * size; ++i) {
    const double alpha = a[i];
    const double k = alpha > 0 ? 1.0 / alpha : 0.0;
    out.push_back(byte(r[i] * k));
    out.push_back(byte(g[i] * k));
    out.push_back(byte(b[i] * k));
    out.push_back(byte(alpha));
  }
  return out;
}

Canvas paint_icon(int size) {
  Canvas c(size);
  if (size <= 16) {
    // Three flat bubbles on pixel centres, no tile: anything more is mush.
    paint_bubble(c, {4.5, 5.0, 4.0, RED}, Detail::FLAT);
    paint_bubble(c, {11.5, 5.0, 4.0, YELLOW}, Detail::FLAT);
    paint_bubble(c, {8.0, 11.5, 4.0, BLUE}, Detail::FLAT);
  } else if (size <= 24) {
    // Two short columns, still without a tile.
    const double lo = 1.0, cell = (size - 2 * lo) / 2, r = cell / 2 - 0.25;
    paint_bubble(c, {lo + cell * 0.5, lo + cell * 0.5, r, RED}, Detail::FLAT);
    paint_bubble(c, {lo + cell * 1.5, lo + cell * 0.5, r, YELLOW}, Detail::FLAT);
    paint_bubble(c, {lo + cell * 0.5, lo + cell * 1.5, r, BLUE}, Detail::FLAT);
    paint_bubble(c, {lo + cell * 1.5, lo + cell * 1.5, r, GREEN}, Detail::FLAT);
  } else if (size <= 32) {
    paint_tile(c, 1.0, 5.0, false);
    const Columns board{3, 3, {{RED, RED, YELLOW}, {BLUE}, {GREEN, VIOLET}}, -1, {}};
    paint_board(c, board, 3.0, size - 3.0, Detail::SHADED);
  } else if (size <= 64) {
    // Room for a held bubble waiting under the short column.
    paint_tile(c, size / 32.0, size / 6.0, size >= 64);
    const Columns board{
        4, 4, {{RED, YELLOW}, {BLUE, BLUE, GREEN}, {VIOLET}, {GREEN, RED}}, 2, {YELLOW}};
    const double pad = size / 14.0;
    paint_board(c, board, pad, size - pad, size >= 64 ? Detail::FULL : Detail::SHADED);
  } else {
    // All five colours, and a pair of greens about to land on a green foot.
    paint_tile(c, size / 32.0, size / 6.0, true);
    const Columns board{5,
                        5,
                        {{RED, RED, YELLOW},
                         {GREEN, BLUE},
                         {VIOLET, YELLOW, BLUE, BLUE},
                         {GREEN},
                         {YELLOW, VIOLET, RED}},
                        3,
                        {GREEN, GREEN},
                        true};
    const double pad = size / 14.0;
    paint_board(c, board, pad, size - pad, Detail::FULL);
  }
  return c;
}

}  // namespace icon
