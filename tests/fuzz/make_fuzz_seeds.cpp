// Writes the fuzzer's seed inputs: the real "gfx.dat" packed and unpacked, a
// few of its objects, a small datafile with one of every kind of object the
// check reads, and damaged copies.
//   make_fuzz_seeds <gfx.dat> <seed folder>
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/media/datafile_load.h"
#include "app/media/datafile_structure.h"

namespace {

using Bytes = std::vector<unsigned char>;

void be(Bytes& b, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.push_back((v >> (8 * i)) & 0xFF);
}
void text(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

void object(Bytes& file, const char* type, const Bytes& body, const std::string& name = "") {
  if (!name.empty()) {
    text(file, "prop");
    text(file, "NAME");
    be(file, std::uint32_t(name.size()), 4);
    text(file, name);
  }
  text(file, type);
  be(file, std::uint32_t(body.size()), 4);
  be(file, std::uint32_t(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
}

// One object of every kind the check reads: a bitmap, a 1-bit font of two
// ranges, an 8-bit font, a palette and a nested datafile holding a block.
Bytes small_datafile() {
  Bytes bitmap;
  be(bitmap, 8, 2), be(bitmap, 3, 2), be(bitmap, 2, 2);
  for (int i = 0; i < 6; ++i) bitmap.push_back(i);

  Bytes font;
  be(font, 0, 2), be(font, 2, 2);
  for (int range = 0; range < 2; ++range) {
    font.push_back(1), be(font, 'A' + 2 * range, 4), be(font, 'B' + 2 * range, 4);
    for (int c = 0; c < 2; ++c) {
      be(font, 3, 2), be(font, 4, 2);
      for (int row = 0; row < 4; ++row) font.push_back(0xA0);
    }
  }
  Bytes colour_font;
  be(colour_font, 0, 2), be(colour_font, 1, 2);
  colour_font.push_back(8), be(colour_font, 'a', 4), be(colour_font, 'a', 4);
  be(colour_font, 2, 2), be(colour_font, 2, 2);
  for (int i = 0; i < 4; ++i) colour_font.push_back(i);

  Bytes palette;
  for (int i = 0; i < 256; ++i)
    palette.push_back(i / 4), palette.push_back(63 - i / 4), palette.push_back(i % 64),
        palette.push_back(0);

  Bytes nested;
  be(nested, 1, 4);
  object(nested, "DATA", Bytes{1, 2, 3}, "BLOCK");

  Bytes file;
  text(file, "ALL.");
  be(file, 5, 4);
  object(file, "BMP ", bitmap, "PICTURE");
  object(file, "FONT", font);
  object(file, "FONT", colour_font);
  object(file, "PAL ", palette, "COLOURS");
  object(file, "FILE", nested);
  return file;
}

std::uint32_t get_be32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
         std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The bytes of object `index` of a whole datafile, its properties included.
Bytes object_bytes(const Bytes& file, int index) {
  std::size_t at = 8;
  for (int i = 0;; ++i) {
    const std::size_t start = at;
    while (get_be32(file, at) == get_be32(Bytes{'p', 'r', 'o', 'p'}, 0))
      at += 12 + get_be32(file, at + 8);
    at += 12 + get_be32(file, at + 4);
    if (i == index) return Bytes(file.begin() + start, file.begin() + at);
  }
}

// The real file's kinds of object in a few kilobytes, small enough for the
// fuzzer to mutate quickly: the bubble strip, the font and both palettes.
Bytes real_sampler(const Bytes& real) {
  Bytes file;
  text(file, "ALL.");
  be(file, 4, 4);
  for (int index : {0, 2, 20, 21}) {
    const Bytes one = object_bytes(real, index);
    file.insert(file.end(), one.begin(), one.end());
  }
  return file;
}

bool write(const std::string& path, const Bytes& b) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), out) == b.size();
  return std::fclose(out) == 0 && ok;
}

Bytes read(const std::string& path) {
  Bytes b;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return b;
  int c;
  while ((c = std::fgetc(in)) != EOF) b.push_back(c);
  std::fclose(in);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <gfx.dat> <seed folder>\n", argv[0]);
    return 2;
  }
  if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) return 1;
  const std::string out = argv[2];

  Bytes real;
  const std::string problem = read_datafile_bytes(argv[1], real);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  const Bytes small = small_datafile();
  if (!check_datafile_structure(small.data(), small.size()).empty()) {
    std::fprintf(stderr, "the small seed is not whole: %s\n",
                 check_datafile_structure(small.data(), small.size()).c_str());
    return 1;
  }
  Bytes small_cut(small.begin(), small.begin() + small.size() / 2);
  Bytes small_recounted = small;
  small_recounted[7] = 6;
  const Bytes sampler = real_sampler(real);
  if (!check_datafile_structure(sampler.data(), sampler.size()).empty()) {
    std::fprintf(stderr, "the sampler seed is not whole\n");
    return 1;
  }

  bool ok = write(out + "/real_packed", read(argv[1])) && write(out + "/real_unpacked", real) &&
            write(out + "/small", small) && write(out + "/small_cut", small_cut) &&
            write(out + "/small_recounted", small_recounted) &&
            write(out + "/real_sampler", sampler);
  if (!ok) {
    std::fprintf(stderr, "cannot write the seeds into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
END_OF_MAIN()
