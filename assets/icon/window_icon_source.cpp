/*
 * Turns the icon's painted pictures into a C++ source file holding two arrays for the game's
 * window. Both writers paint their pictures afresh through paint_icon and read its straight-alpha
 * RGBA bytes: one packs every window size into a run of 32-bit numbers, the other reduces a single
 * size to an XPM with a colour table. write_window_icon_source opens the file and calls them in
 * turn, after the include line that the generated definitions need for their types.
 */
#include "window_icon_source.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "icon_art.h"

namespace icon {

namespace {

// An XPM pixel of at least this opacity is drawn; the rest is left out, as
// the format has no partial cover.
constexpr int XPM_OPAQUE_FROM = 128;
// Characters an XPM colour key may use: printable, each once, no space,
// quote or backslash.
const std::string XPM_KEY_CHARS =
    ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+@$%&*=-;:>,</()[]{}!~^_|?'`";
const char* const XPM_NONE_KEY_CHAR = " ";

// unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// _NET_WM_ICON: width, height, then each pixel as 0xAARRGGBB, straight alpha.
void write_cardinals(std::FILE* out) {
  std::fprintf(out, "extern const std::uint32_t WINDOW_ICON_CARDINALS[] = {\n");
  for (int size : WINDOW_SIZES) {
    const std::vector<unsigned char> rgba = paint_icon(size).rgba_bytes();
    std::fprintf(out, "    %d, %d,", size, size);
    for (int i = 0; i < size * size; ++i) {
      const unsigned char* p = &rgba[i * 4];
      // The bytes come as R, G, B, A, so alpha moves to the top: opaque red, 255 0 0 255, becomes
      // 0xffff0000.
      const std::uint32_t argb = static_cast<std::uint32_t>(p[3]) << 24 |
                                 static_cast<std::uint32_t>(p[0]) << 16 |
                                 static_cast<std::uint32_t>(p[1]) << 8 | p[2];
      std::fprintf(out, "%s0x%08x,", i % 8 == 0 ? "\n    " : " ", argb);
    }
    std::fprintf(out, "\n");
  }
  std::fprintf(
      out,
      "};\nextern const std::size_t WINDOW_ICON_CARDINAL_COUNT = sizeof WINDOW_ICON_CARDINALS / "
      "sizeof WINDOW_ICON_CARDINALS[0];\n\n");
}

// Writes the index in base 92, lowest digit first, padded to `chars` characters: with two, 0 gives
// "..", 1 gives "#." and 92 gives ".#".
std::string xpm_key(int index, int chars) {
  std::string key;
  for (int i = 0; i < chars; ++i) {
    key += XPM_KEY_CHARS[index % XPM_KEY_CHARS.size()];
    index /= static_cast<int>(XPM_KEY_CHARS.size());
  }
  return key;
}

void write_xpm(std::FILE* out) {
  const int size = WINDOW_PICTURE_SIZE;
  const std::vector<unsigned char> rgba = paint_icon(size).rgba_bytes();
  std::map<std::uint32_t, int> colours;
  // Pixels left at -1 are the see-through ones.
  std::vector<int> pixels(size * size, -1);
  for (int i = 0; i < size * size; ++i) {
    const unsigned char* p = &rgba[i * 4];
    if (p[3] < XPM_OPAQUE_FROM) continue;
    const std::uint32_t rgb = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    // A repeated colour keeps its first index; a new one gets the map's size before insertion, so
    // indices run from 0 without gaps.
    const auto found = colours.emplace(rgb, static_cast<int>(colours.size()));
    pixels[i] = found.first->second;
  }
  // The shortest key width that fits: 92 colours need one character, 93 need two.
  int chars = 1;
  for (std::size_t keys = XPM_KEY_CHARS.size(); keys < colours.size(); keys *= XPM_KEY_CHARS.size())
    ++chars;
  // Spaces never occur in colour keys, so this cannot clash with one.
  const std::string none(chars, XPM_NONE_KEY_CHAR[0]);
  std::fprintf(out, "extern const char* const WINDOW_ICON_XPM[] = {\n");
  std::fprintf(out, "    \"%d %d %zu %d\",\n", size, size, colours.size() + 1, chars);
  std::fprintf(out, "    \"%s c None\",\n", none.c_str());
  // The map runs in order of colour, not index, which does no harm as each line carries its own
  // key.
  for (const auto& [rgb, index] : colours)
    std::fprintf(out, "    \"%s c #%06x\",\n", xpm_key(index, chars).c_str(),
                 static_cast<unsigned>(rgb));
  for (int y = 0; y < size; ++y) {
    std::string row;
    for (int x = 0; x < size; ++x) {
      const int index = pixels[y * size + x];
      row += index < 0 ? none : xpm_key(index, chars);
    }
    std::fprintf(out, "    \"%s\",\n", row.c_str());
  }
  std::fprintf(out, "};\n");
}

}  // namespace

bool write_window_icon_source(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path.c_str(), "w"));
  if (!out) return false;
  std::fprintf(out.get(),
               "// Made by make_icons from the desktop icon's art at build time.\n"
               "#include \"app/display/platform/window_icon.h\"\n\n");
  write_cardinals(out.get());
  write_xpm(out.get());
  return std::ferror(out.get()) == 0;
}

}  // namespace icon
