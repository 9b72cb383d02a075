// The desktop icon: true-colour pictures painted in the game palette's
// colours, one layout per size.
#pragma once

#include <vector>

namespace icon {

// The sizes the icon theme gets, in pixels.
constexpr int SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The sizes the game's window carries itself, for taskbars and switchers:
// the theme's, short of the largest, which no window list shows.
constexpr int WINDOW_SIZES[] = {16, 22, 24, 32, 48, 64, 128};
// The one size of the older window managers' icon picture.
constexpr int WINDOW_PICTURE_SIZE = 48;

struct Rgb {
  double r, g, b;  // 0..1
};

// A square RGBA picture, premultiplied alpha while painting.
struct Canvas {
  explicit Canvas(int size);
  int size;
  std::vector<double> r, g, b, a;
  // Lays `colour` over pixel (x, y) with opacity `cover` (0..1).
  void blend(int x, int y, Rgb colour, double cover);
  // Straight-alpha RGBA, 8 bits per channel, row by row.
  std::vector<unsigned char> rgba_bytes() const;
};

Canvas paint_icon(int size);

}  // namespace icon
