// Zeroes the unused fourth byte of every palette entry in an uncompressed
// Allegro datafile. The dat tool grabs palettes from pictures without
// setting that byte and writes whatever its memory held, so two packings of
// the same pictures would differ; the game never reads it.
//   palette_fillers <file.dat>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Allegro marks an unpacked file with these four bytes; the datafile's own mark and the object
// count follow, so the first object starts at byte 12.
constexpr char UNPACKED_MAGIC[] = "slh.";
constexpr char DATAFILE_MAGIC[] = "ALL.";
constexpr char PROPERTY[] = "prop";
constexpr char PALETTE[] = "PAL ";
constexpr std::size_t ENTRY_SIZE = 4;
constexpr std::size_t FILLER = 3;

struct Reader {
  std::vector<unsigned char>& bytes;
  std::size_t at = 0;

  bool has(std::size_t n) const { return bytes.size() - at >= n; }
  bool tag(const char* t) const {
    return has(4) && std::string(bytes.begin() + at, bytes.begin() + at + 4) == t;
  }
  // Steps past the four bytes it reads, so successive calls take successive fields; the caller
  // checks has(4) first. Bytes 00 00 04 00 give 1024.
  std::uint32_t big_endian() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | bytes[at++];
    return v;
  }
};

bool fail(const char* path, const char* why) {
  std::fprintf(stderr, "palette_fillers: %s: %s\n", path, why);
  return false;
}

// Edits the bytes in place during the walk, so a false return can leave some palettes already
// zeroed; main writes the buffer back only on true.
bool zero_fillers(const char* path, std::vector<unsigned char>& bytes) {
  Reader r{bytes};
  if (!r.tag(UNPACKED_MAGIC)) return fail(path, "not an uncompressed datafile");
  r.at += 4;
  if (!r.tag(DATAFILE_MAGIC)) return fail(path, "not an uncompressed datafile");
  r.at += 4;
  if (!r.has(4)) return fail(path, "cut short");
  for (std::uint32_t count = r.big_endian(); count > 0; --count) {
    while (r.tag(PROPERTY)) {
      r.at += 8;
      if (!r.has(4)) return fail(path, "cut short");
      const std::uint32_t size = r.big_endian();
      if (!r.has(size)) return fail(path, "cut short");
      r.at += size;
    }
    if (!r.has(12)) return fail(path, "cut short");
    const bool palette = r.tag(PALETTE);
    r.at += 4;
    const std::uint32_t size = r.big_endian();
    const std::uint32_t unpacked = r.big_endian();
    // Equal sizes mean the data is stored as it is, so the filler offsets below hold in the file
    // too.
    if (size != unpacked || !r.has(size)) return fail(path, "an object is compressed or cut short");
    // A 1024-byte palette gets zeros at 3, 7 and so on up to 1023, one for each of its 256
    // entries.
    if (palette)
      for (std::size_t i = FILLER; i < size; i += ENTRY_SIZE) bytes[r.at + i] = 0;
    r.at += size;
  }
  if (r.at != bytes.size()) return fail(path, "bytes after the last object");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: palette_fillers <file.dat>\n");
    return 2;
  }
  std::vector<unsigned char> bytes;
  {
    // The inner block closes the input before the same path is opened for writing.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return fail(argv[1], "cannot be read"), 1;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!zero_fillers(argv[1], bytes)) return 1;
  // Opening empties the file, so it waits until the whole buffer has passed.
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes, so a late write failure shows in the test below.
  out.close();
  if (!out) return fail(argv[1], "cannot be written"), 1;
  return 0;
}
