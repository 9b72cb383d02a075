/*
 * Decides from the raw bytes whether a TGA or WAV file may go on to the library. Each checker
 * returns the first problem it meets as text, or an empty string, and keeps no state between
 * calls. The order of the tests matters: a length is compared with the bytes left before anything
 * behind it is read, and limits are applied before sizes are multiplied.
 */
#include "app/media/media_check.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t TGA_HEADER_BYTES = 18;
constexpr int COLOUR_MAP_NONE = 0;
constexpr int COLOUR_MAP_PRESENT = 1;
// Added to a base type for its packed form: 2 is plain true colour, 10 the same in RLE packets.
constexpr int TGA_RLE_BIT = 8;
constexpr int TGA_COLOUR_MAPPED = 1;
constexpr int TGA_TRUE_COLOUR = 2;
constexpr int TGA_GREY = 3;
constexpr int TGA_MAX_COLOURS = 256;
// Top bit of a packet header: set for one stored pixel repeated, clear for that many separate
// pixels. The low seven bits hold the count less one, so 0x83 is a run of 4.
constexpr int RLE_RUN_BIT = 0x80;
constexpr int RLE_COUNT_MASK = 0x7f;

constexpr std::size_t RIFF_HEADER_BYTES = 12;
constexpr std::size_t CHUNK_HEADER_BYTES = 8;
constexpr std::size_t CHUNK_NAME_BYTES = 4;
// Enough to reach the sample-size field, the last one read, at offsets 14 and 15.
constexpr std::uint32_t FMT_MIN_BYTES = 16;
constexpr int PCM_FORMAT = 1;

// Little-endian, low byte first: 0x34 0x12 gives 0x1234. Neither reader knows where the data ends,
// so the caller must have made sure that the two or four bytes exist.
int le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
// The parameter is unsigned, so a negative value would print as a huge number.
std::string num(std::uint64_t n) { return std::to_string(n); }

// A chunk's four bytes as they may be shown: anything but printable ASCII
// from a damaged file becomes '?', so no byte of it reaches a terminal.
std::string chunk_name(const unsigned char* id) {
  std::string name;
  for (int i = 0; i < 4; ++i) name += (id[i] >= ' ' && id[i] < 0x7f) ? char(id[i]) : '?';
  return name;
}

// What one stored colour-map entry takes, in bytes; 0 for a size the
// library's loader does not read (it would leave the entry unset).
int colour_map_entry_bytes(int bits) {
  switch (bits) {
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
  }
}

// Bytes per pixel of the types the loader takes, and their depths; 0 when the
// loader refuses that pairing (after having read its colour map).
int tga_pixel_bytes(int type, int colour_map, int depth) {
  // Expects the type with its RLE bit already removed.
  switch (type) {
    case TGA_COLOUR_MAPPED: return colour_map == COLOUR_MAP_PRESENT && depth == 8 ? 1 : 0;
    case TGA_GREY: return colour_map == COLOUR_MAP_NONE && depth == 8 ? 1 : 0;
    case TGA_TRUE_COLOUR:
      if (colour_map != COLOUR_MAP_NONE) return 0;
      // Both depths are stored in two bytes.
      if (depth == 15 || depth == 16) return 2;
      if (depth == 24) return 3;
      if (depth == 32) return 4;
      return 0;
    default: return 0;
  }
}

// The loader reads each row on its own: a packet that crosses the end of a
// row is written past it, beyond the bitmap on the last row.
std::string check_rle_rows(const unsigned char* bytes, std::size_t size, std::size_t at, int width,
                           int height, int pixel_bytes) {
  // Needs `at` no larger than `size` on entry, and each step keeps it so; the subtraction below
  // would wrap otherwise. Each row must come out at exactly `width`: with 8 of 10 pixels filled, a
  // packet of 2 ends the row and a packet of 4 is refused.
  for (int row = 0; row < height; ++row) {
    int filled = 0;
    while (filled < width) {
      if (at >= size) return "the pixel data stops in row " + num(row);
      const int header = bytes[at++];
      const int count = (header & RLE_COUNT_MASK) + 1;
      if (filled + count > width)
        return "an RLE packet in row " + num(row) + " runs past the end of the row";
      // A run stores one pixel whatever its count. With 3-byte pixels, header 0x83 is followed by
      // 3 bytes and header 0x03 by 12.
      const std::size_t stored =
          std::size_t(pixel_bytes) * ((header & RLE_RUN_BIT) ? 1 : std::size_t(count));
      if (size - at < stored) return "the pixel data stops in row " + num(row);
      at += stored;
      filled += count;
    }
  }
  // Bytes left over after the last row are accepted, which leaves room for a footer.
  return std::string();
}

}  // namespace

std::string check_tga(const unsigned char* bytes, std::size_t size) {
  if (size < TGA_HEADER_BYTES)
    return "it is " + num(size) + " bytes long, shorter than a TGA header";
  const int id_length = bytes[0];
  const int colour_map = bytes[1];
  const int image_type = bytes[2];
  const int map_first = le16(bytes + 3);
  const int map_length = le16(bytes + 5);
  const int map_entry_bits = bytes[7];
  const int width = le16(bytes + 12);
  const int height = le16(bytes + 14);
  const int depth = bytes[16];

  if (colour_map != COLOUR_MAP_NONE && colour_map != COLOUR_MAP_PRESENT)
    return "its colour-map type is " + num(colour_map) + ", not 0 or 1";
  // Type 10 becomes 2 and type 9 becomes 1, so packed and plain pictures share the tests below.
  const int kind = image_type & ~TGA_RLE_BIT;
  if (kind != TGA_COLOUR_MAPPED && kind != TGA_TRUE_COLOUR && kind != TGA_GREY)
    return "its image type " + num(image_type) + " is not one the game reads";
  std::size_t map_bytes = 0;
  if (colour_map == COLOUR_MAP_PRESENT) {
    if (map_length == 0) return "its colour map is empty";
    // The end of the range counts, not just its length: 10 entries from 246 just fit, 10 from 250
    // would reach 260.
    if (map_first + map_length > TGA_MAX_COLOURS)
      return "its colour map has " + num(map_length) + " entries from " + num(map_first) +
             ", more than " + num(TGA_MAX_COLOURS);
    const int entry_bytes = colour_map_entry_bytes(map_entry_bits);
    if (entry_bytes == 0)
      return "its colour-map entries are " + num(map_entry_bits) + " bits, not 16, 24 or 32";
    map_bytes = std::size_t(map_length) * std::size_t(entry_bytes);
  } else if (map_length != 0) {
    return "it describes a colour map of " + num(map_length) + " entries but has none";
  }
  const int pixel_bytes = tga_pixel_bytes(kind, colour_map, depth);
  if (pixel_bytes == 0)
    return "its image type " + num(image_type) + " does not go with a depth of " + num(depth) +
           " bits" + (colour_map == COLOUR_MAP_PRESENT ? " and a colour map" : "");
  // Has to come before the pixel-data product below, which it keeps small.
  if (width < 1 || height < 1 || width > TGA_MAX_WIDTH || height > TGA_MAX_HEIGHT)
    return "it is " + num(width) + " x " + num(height) + " pixels, not within 1 x 1 and " +
           num(TGA_MAX_WIDTH) + " x " + num(TGA_MAX_HEIGHT);

  // At most 18 + 255 + 256 * 4 = 1297, so the sum cannot overflow.
  const std::size_t pixels_at = TGA_HEADER_BYTES + std::size_t(id_length) + map_bytes;
  // Also guards the subtraction from `size` further down and the starting offset handed to
  // check_rle_rows.
  if (pixels_at > size) return "it ends inside its colour map";
  if (image_type & TGA_RLE_BIT)
    return check_rle_rows(bytes, size, pixels_at, width, height, pixel_bytes);
  const std::size_t pixel_data =
      std::size_t(width) * std::size_t(height) * std::size_t(pixel_bytes);
  if (size - pixels_at < pixel_data)
    return "it holds " + num(size - pixels_at) + " of its " + num(pixel_data) +
           " bytes of pixel data";
  return std::string();
}

std::string check_wav(const unsigned char* bytes, std::size_t size) {
  // The length test stands first so that memcmp never reads past a short file.
  if (size < RIFF_HEADER_BYTES || std::memcmp(bytes, "RIFF", 4) != 0 ||
      std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return "it is not a RIFF WAVE file";
  // The RIFF length leaves out its own 8-byte header: a length of 1036 needs 1044 bytes. The sum
  // is made in 64 bits because a length near the 32-bit limit would wrap to a small one.
  if (std::uint64_t(le32(bytes + 4)) + CHUNK_HEADER_BYTES > size)
    return "its RIFF length " + num(le32(bytes + 4)) + " runs past the end of the file";

  bool have_format = false;
  bool have_data = false;
  int block_bytes = 0;
  // Walked as the library's loader walks it: chunk after chunk to the end of
  // the file, without padding, every chunk read as it comes.
  std::size_t at = RIFF_HEADER_BYTES;
  // `at` never passes `size`, so the difference cannot wrap. Each turn moves at least the 8 header
  // bytes, so even empty chunks bring the walk to an end.
  while (size - at >= CHUNK_HEADER_BYTES) {
    const unsigned char* id = bytes + at;
    const std::uint32_t length = le32(bytes + at + 4);
    at += CHUNK_HEADER_BYTES;
    const std::string name = chunk_name(id);
    // Must precede any look at the contents; the format fields below rely on it together with the
    // minimum length.
    if (length > size - at)
      return "its chunk \"" + name + "\" of " + num(length) +
             " bytes runs past the end of the file";
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (have_format) return "it has a second format chunk";
      if (have_data) return "its format chunk comes after the sound data";
      if (length < FMT_MIN_BYTES) return "its format chunk is only " + num(length) + " bytes";
      const unsigned char* f = bytes + at;
      const int format = le16(f);
      const int channels = le16(f + 2);
      const std::uint32_t rate = le32(f + 4);
      const int bits = le16(f + 14);
      if (format != PCM_FORMAT) return "its sound is not PCM (format " + num(format) + ")";
      if (channels != 1 && channels != 2)
        return "it has " + num(channels) + " channels, not 1 or 2";
      if (bits != 8 && bits != 16) return "its samples are " + num(bits) + " bits, not 8 or 16";
      if (rate < std::uint32_t(WAV_MIN_RATE) || rate > std::uint32_t(WAV_MAX_RATE))
        return "its rate of " + num(rate) + " samples a second is not within " + num(WAV_MIN_RATE) +
               " and " + num(WAV_MAX_RATE);
      // Bytes per frame over all channels: 16-bit stereo gives 2 * 16 / 8 = 4, 8-bit mono 1. After
      // the tests above it is never 0, which the modulo on the data length needs.
      block_bytes = channels * bits / 8;
      have_format = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      // Guarantees that block_bytes is set by the time it is used as a divisor.
      if (!have_format) return "its sound data comes before any format chunk";
      if (have_data) return "it has a second data chunk";
      if (length == 0) return "it holds no sound";
      if (length > WAV_MAX_DATA_BYTES)
        return "its sound data of " + num(length) + " bytes is more than " +
               num(WAV_MAX_DATA_BYTES);
      // With 4-byte frames, 1000 bytes pass and 1002 are refused.
      if (length % std::uint32_t(block_bytes) != 0)
        return "its sound data of " + num(length) + " bytes is not a whole number of frames";
      have_data = true;
    }
    // Chunks with other names are stepped over once their length is known to fit.
    at += length;
  }
  // Four bytes more are read as a chunk's name, and its length as -1.
  if (size - at >= CHUNK_NAME_BYTES) return "it ends in a cut chunk header";
  // One to three stray bytes at the end have been let through by this point.
  if (!have_format) return "it has no format chunk";
  if (!have_data) return "it has no sound data";
  return std::string();
}
