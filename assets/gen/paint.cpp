/*
 * Turns masks and simple lighting sums into palette indices on 8-bit bitmaps. Text becomes a mask
 * through text_line and smooth_double, then is painted flat or shaded; balls and gradients work
 * out a brightness t for each pixel instead. All shading ends in dithered, which picks the ramp
 * entry. Nothing is remembered between calls, so later paint simply covers earlier paint.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

#include "glyphs.h"

namespace gen {

BITMAP* new_picture(int w, int h, int colour) {
  BITMAP* b = create_bitmap_ex(8, w, h);
  clear_to_color(b, colour);
  return b;
}

double dither_threshold(int x, int y) {
  static const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The half step keeps thresholds between 1/32 and 31/32, so a fraction of exactly 0 never rounds
  // up.
  return (BAYER[y & 3][x & 3] + 0.5) / 16.0;
}

namespace {

// Ramp entry for t, dithered so that gradients have no visible bands.
int dithered(Ramp ramp, double t, int x, int y) {
  // With t = 0.5 on 16 entries, pos is 7.5: eight of every sixteen pixels take entry 8 and the
  // rest entry 7, which averages out right.
  const double pos = std::clamp(t, 0.0, 1.0) * (ramp.length - 1);
  const int low = static_cast<int>(pos);
  const int step = (pos - low) > dither_threshold(x, y) ? 1 : 0;
  return ramp.base + std::min(low + step, ramp.length - 1);
}

}  // namespace

void paint_mask(BITMAP* bmp, const Mask& m, int x, int y, int colour) {
  for (int j = 0; j < m.h; ++j)
    for (int i = 0; i < m.w; ++i)
      if (m.at(i, j)) putpixel(bmp, x + i, y + j, colour);
}

void paint_mask_shaded(BITMAP* bmp, const Mask& m, int x, int y, Ramp ramp, double t_top,
                       double t_bottom) {
  for (int j = 0; j < m.h; ++j) {
    // A mask of one row takes t_top, which avoids dividing zero by zero.
    const double t = t_top + (t_bottom - t_top) * (m.h > 1 ? double(j) / (m.h - 1) : 0.0);
    for (int i = 0; i < m.w; ++i)
      if (m.at(i, j)) putpixel(bmp, x + i, y + j, dithered(ramp, t, x + i, y + j));
  }
}

void vertical_gradient(BITMAP* bmp, int x0, int y0, int x1, int y1, Ramp ramp, double t_top,
                       double t_bottom) {
  for (int y = y0; y <= y1; ++y) {
    const double t = t_top + (t_bottom - t_top) * (y1 > y0 ? double(y - y0) / (y1 - y0) : 0.0);
    for (int x = x0; x <= x1; ++x) putpixel(bmp, x, y, dithered(ramp, t, x, y));
  }
}

void shaded_ball(BITMAP* bmp, double cx, double cy, double r, Ramp ramp, bool glint,
                 int glint_colour) {
  shaded_ellipse(bmp, cx, cy, r, r, ramp, glint, glint_colour);
}

void shaded_ellipse(BITMAP* bmp, double cx, double cy, double rx, double ry, Ramp ramp, bool glint,
                    int glint_colour) {
  // Its length is about 0.997, so diffuse peaks near 1 and t near 0.9.
  const double lx = -0.45, ly = -0.55, lz = 0.70;  // towards the light, normalised enough
  for (int y = static_cast<int>(cy - ry - 1); y <= cy + ry + 1; ++y) {
    for (int x = static_cast<int>(cx - rx - 1); x <= cx + rx + 1; ++x) {
      // Measures from the pixel's middle in units of the radii, which must therefore be above
      // zero.
      const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      const double d2 = nx * nx + ny * ny;
      if (d2 > 1.0) continue;
      const double nz = std::sqrt(1.0 - d2);
      const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
      // Light bounced back from below keeps the dark side from going flat.
      const double bounce = 0.18 * std::max(0.0, ny) * (1.0 - nz);
      double t = 0.12 + 0.78 * diffuse + bounce;
      // Starts at about 0.91 of the radius, the outer 1.4 pixels of a ball of radius 15.
      if (d2 > 0.82) t *= 0.8;  // darker rim gives the edge a line
      int colour = dithered(ramp, t, x, y);
      if (glint) {
        const double gx = nx + 0.38, gy = ny + 0.42;
        if (gx * gx * 1.4 + gy * gy < 0.035) colour = glint_colour;
      }
      putpixel(bmp, x, y, colour);
    }
  }
}

void outline_shapes(BITMAP* bmp, int colour) {
  // Neighbours are read from an untouched copy; otherwise fresh outline pixels would count as
  // shape and the line would spread right and down.
  BITMAP* src = create_bitmap_ex(8, bmp->w, bmp->h);
  blit(bmp, src, 0, 0, 0, 0, bmp->w, bmp->h);
  for (int y = 0; y < bmp->h; ++y)
    for (int x = 0; x < bmp->w; ++x) {
      if (getpixel(src, x, y) != MASK_COLOUR) continue;
      for (int d = 0; d < 4; ++d) {
        const int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
        // Allegro's getpixel gives -1 outside the bitmap, which would pass for paint and draw a
        // line along the picture's edge.
        if (nx >= 0 && ny >= 0 && nx < bmp->w && ny < bmp->h &&
            getpixel(src, nx, ny) != MASK_COLOUR) {
          putpixel(bmp, x, y, colour);
          break;
        }
      }
    }
  destroy_bitmap(src);
}

// Counts the letters alone, without outline or shadow.
int headline_width(const char* text, int doublings) { return text_line(text).w << doublings; }

void headline(BITMAP* bmp, const char* text, int cx, int y, const Lettering& s) {
  Mask m = text_line(text);
  for (int i = 0; i < s.doublings; ++i) m = smooth_double(m);
  const Mask rim = grow(m, s.outline_width);
  const int x = cx - m.w / 2;
  const int ow = s.outline_width;
  // Shadow, rim and fill must be painted in this order, each covering part of the one before.
  if (s.shadow_offset > 0)
    paint_mask(bmp, rim, x - ow + s.shadow_offset, y - ow + s.shadow_offset, s.shadow);
  paint_mask(bmp, rim, x - ow, y - ow, s.outline);
  // The fill ramp spans the cap height only, so descenders do not stretch it.
  Mask caps = m;
  const int cap_h = GLYPH_CAP_ROWS << s.doublings;
  // Stretches the end value past t_bottom for the rows below the caps. For 36 rows, 28 of them
  // caps, 1.0 to 0.45 becomes 1.0 to about 0.29, and row 27 still gets 0.45.
  paint_mask_shaded(bmp, caps, x, y, s.fill, s.t_top,
                    s.t_top + (s.t_bottom - s.t_top) * double(m.h - 1) / (cap_h - 1));
}

int small_text_width(const char* text) { return smooth_double(text_line(text)).w; }

void small_text(BITMAP* bmp, const char* text, int x, int y, int colour) {
  paint_mask(bmp, smooth_double(text_line(text)), x, y, colour);
}

}  // namespace gen
