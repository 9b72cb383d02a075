// Paints the desktop icon at every size the icon theme asks for. Each size
// has its own layout: a small icon gets fewer, pixel-aligned bubbles with a
// hard rim, a big one a tile, a column of bubbles and soft shading. Nothing
// here scales one picture to another size.
//
// Usage: make_icons OUT_DIR  ->  OUT_DIR/<N>x<N>/apps/zirkulon.png, the
// icon theme's own layout.
//        make_icons --window-icon OUT.cpp  ->  the window's own icon, the
// same pictures as source for the game (window_icon_source.h).
#include <png.h>

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "icon_art.h"
#include "window_icon_source.h"

namespace {

bool write_png(const std::string& path, const icon::Canvas& canvas) {
  std::vector<unsigned char> bytes = canvas.rgba_bytes();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = canvas.size;
  image.height = canvas.size;
  image.format = PNG_FORMAT_RGBA;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
  if (!ok) std::fprintf(stderr, "make_icons: %s: %s\n", path.c_str(), image.message);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--window-icon") {
    if (icon::write_window_icon_source(argv[2])) return 0;
    std::fprintf(stderr, "make_icons: cannot write %s\n", argv[2]);
    return 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons OUT_DIR | make_icons --window-icon OUT.cpp\n");
    return 2;
  }
  const std::string out = argv[1];
  for (int size : icon::SIZES) {
    const std::string dir = out + "/" + std::to_string(size) + "x" + std::to_string(size);
    mkdir(dir.c_str(), 0755);
    const std::string apps = dir + "/apps";
    mkdir(apps.c_str(), 0755);
    if (!write_png(apps + "/zirkulon.png", icon::paint_icon(size))) return 1;
  }
  return 0;
}
