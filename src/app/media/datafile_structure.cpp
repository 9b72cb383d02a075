/*
 * Walks the unpacked bytes of a datafile and checks that its counts, sizes and object contents
 * agree before the library loads them. Control goes from the object list to each object, its
 * properties and its body; a nested datafile leads back to the object list one level deeper.
 * Reading goes through a bounded cursor, and each object's body gets a cursor of its own, so a
 * damaged size cannot lead into a neighbour. The first problem travels back up as a message, and
 * an empty string means none was found.
 */
#include "app/media/datafile_structure.h"

#include <cstdint>
#include <cstdio>

namespace {

// Datafile numbers are big-endian; type and property ids are four letters.
constexpr std::uint32_t four_letters(char a, char b, char c, char d) {
  // Each char goes through uint8_t first, so that a negative one cannot spread its sign over the
  // other bytes; 'A', 'L', 'L', '.' gives 0x414C4C2E.
  return std::uint32_t(std::uint8_t(a)) << 24 | std::uint32_t(std::uint8_t(b)) << 16 |
         std::uint32_t(std::uint8_t(c)) << 8 | std::uint32_t(std::uint8_t(d));
}

constexpr std::uint32_t DATAFILE_MAGIC = four_letters('A', 'L', 'L', '.');
constexpr std::uint32_t PROPERTY_ID = four_letters('p', 'r', 'o', 'p');
constexpr std::uint32_t NESTED_FILE_ID = four_letters('F', 'I', 'L', 'E');
constexpr std::uint32_t BITMAP_ID = four_letters('B', 'M', 'P', ' ');
constexpr std::uint32_t FONT_ID = four_letters('F', 'O', 'N', 'T');
constexpr std::uint32_t PALETTE_ID = four_letters('P', 'A', 'L', ' ');
// Blocks the library keeps as plain bytes.
constexpr std::uint32_t RAW_DATA_ID = four_letters('D', 'A', 'T', 'A');
constexpr std::uint32_t GRABBER_INFO_ID = four_letters('i', 'n', 'f', 'o');

// Bounds the recursion of check_nested: with the file itself at depth 0, eight levels may lie
// inside it and a ninth is refused.
constexpr int MAX_NESTING = 8;

constexpr int PICTURE_DEPTH = 8;
constexpr std::size_t BITMAP_HEADER_BYTES = 6;

constexpr int PALETTE_ENTRIES = 256;
constexpr std::size_t PALETTE_ENTRY_BYTES = 4;
constexpr int MAX_COLOUR_COMPONENT = 63;

// Fonts: only the layout of today's library (a leading 0, then ranges of
// glyphs, each range 1-bit or 8-bit).
constexpr int FONT_CURRENT_LAYOUT = 0;
constexpr int MONO_GLYPHS = 1;
constexpr int COLOUR_GLYPHS = 8;
constexpr std::uint32_t LAST_CHARACTER = 0x10FFFF;

// A cursor over a byte range that never reads past its end.
class ByteReader {
 public:
  // Borrows the bytes without copying them, so they must outlive the reader.
  ByteReader(const unsigned char* begin, std::size_t size) : at_(begin), left_(size) {}

  std::size_t remaining() const { return left_; }

  bool u8(std::uint32_t& out) { return number(1, out); }
  bool u16(std::uint32_t& out) { return number(2, out); }
  bool u32(std::uint32_t& out) { return number(4, out); }

  bool peek_u32(std::uint32_t& out) const {
    ByteReader copy = *this;
    return copy.u32(out);
  }

  // A reader over the next `n` bytes, which this one then steps over.
  bool take(std::size_t n, ByteReader& part) {
    // Compared before anything moves: a refused take leaves the position as it was, and messages
    // can still quote remaining().
    if (n > left_) return false;
    part = ByteReader(at_, n);
    at_ += n;
    left_ -= n;
    return true;
  }

  bool skip(std::size_t n) {
    ByteReader ignored(nullptr, 0);
    return take(n, ignored);
  }

  const unsigned char* data() const { return at_; }

 private:
  // Takes all the bytes or none. The first byte weighs most: 0x01 0x02 read as two bytes gives
  // 258.
  bool number(int bytes, std::uint32_t& out) {
    if (left_ < std::size_t(bytes)) return false;
    out = 0;
    for (int i = 0; i < bytes; ++i) out = out << 8 | at_[i];
    at_ += bytes;
    left_ -= bytes;
    return true;
  }

  const unsigned char* at_;
  std::size_t left_;
};

std::string number(std::uint64_t n) { return std::to_string(n); }

// "BMP " as it reads, or its code when it is not printable.
std::string id_text(std::uint32_t id) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned char c = (id >> shift) & 0xFF;
    if (c < 0x20 || c > 0x7E) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08X", unsigned(id));
      return code;
    }
    text += char(c);
  }
  return "\"" + text + "\"";
}

std::string kind_of(std::uint32_t type) {
  switch (type) {
    case BITMAP_ID: return "a bitmap";
    case FONT_ID: return "a font";
    case PALETTE_ID: return "a palette";
    case NESTED_FILE_ID: return "a nested datafile";
    default: return "of type " + id_text(type);
  }
}

// Property texts are UTF-8; the library converts them on loading and walks
// past a cut-off sequence.
bool is_utf8_text(const unsigned char* s, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    const unsigned char lead = s[i];
    std::size_t follow = 0;
    if (lead == 0) return false;
    // The lead byte tells how many bytes follow: none for 0x41, one for 0xC3, two for 0xE2, three
    // for 0xF0. Leads left out, such as 0x80 or 0xFF, cannot begin a character.
    if (lead < 0x80)
      follow = 0;
    else if (lead >= 0xC2 && lead <= 0xDF)
      follow = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
      follow = 2;
    else if (lead >= 0xF0 && lead <= 0xF4)
      follow = 3;
    else
      return false;
    // Since i < n, the subtraction cannot wrap. With n = 3 and i = 1, a lead that wants two more
    // bytes finds one and is refused before s[3] is read.
    if (follow > n - i - 1) return false;
    for (std::size_t k = 1; k <= follow; ++k)
      if ((s[i + k] & 0xC0) != 0x80) return false;
    i += follow + 1;
  }
  return true;
}

std::string check_bitmap(ByteReader body, const std::string& name) {
  std::uint32_t depth = 0, w = 0, h = 0;
  if (!body.u16(depth) || !body.u16(w) || !body.u16(h))
    return name + " holds " + number(body.remaining()) + " bytes, too few for a bitmap's " +
           number(BITMAP_HEADER_BYTES) + "-byte header: the file is damaged";
  // The depth field is read as signed, and the message gives its size without the sign: 0xFFE0 is
  // -32 and is reported as 32.
  const int signed_depth = std::int16_t(depth);
  if (signed_depth != PICTURE_DEPTH)
    return name + " is a " + std::to_string(signed_depth < 0 ? -signed_depth : signed_depth) +
           "-bit picture, but the game draws in 8-bit colour and needs 8-bit pictures";
  // Zero sides need a test of their own: 0 x 5 without pixel bytes would satisfy the size
  // comparison below.
  if (w == 0 || h == 0)
    return name + " is " + number(w) + " x " + number(h) + " pixels: the file is damaged";
  // One byte per pixel: 320 x 200 needs exactly 64000 bytes after the header, and the message
  // quotes 64006 with it.
  const std::uint64_t pixels = std::uint64_t(w) * h;
  if (body.remaining() != pixels)
    return name + " is " + number(w) + " x " + number(h) + " and needs " +
           number(BITMAP_HEADER_BYTES + pixels) + " bytes, but holds " +
           number(BITMAP_HEADER_BYTES + body.remaining()) + ": the file is damaged";
  return std::string();
}

std::string check_palette(ByteReader body, const std::string& name) {
  const std::size_t expected = PALETTE_ENTRIES * PALETTE_ENTRY_BYTES;
  if (body.remaining() != expected)
    return name + " holds " + number(body.remaining()) + " bytes instead of " + number(expected) +
           ": the file is damaged";
  // Drivers scale components through 64-entry tables.
  const unsigned char* p = body.data();
  // Only the first three bytes of an entry are tested; entry 2 has them at 8 to 10, and byte 11
  // may hold anything.
  for (int i = 0; i < PALETTE_ENTRIES; ++i)
    for (int c = 0; c < 3; ++c)
      if (p[i * PALETTE_ENTRY_BYTES + c] > MAX_COLOUR_COMPONENT)
        return name + " gives colour " + std::to_string(i) + " a component of " +
               std::to_string(p[i * PALETTE_ENTRY_BYTES + c]) + ", above the maximum " +
               std::to_string(MAX_COLOUR_COMPONENT) + ": the file is damaged";
  return std::string();
}

std::string check_font(ByteReader body, const std::string& name) {
  const std::string damaged = ": the file is damaged";
  std::uint32_t layout = 0, ranges = 0;
  if (!body.u16(layout) || !body.u16(ranges)) return name + " ends inside its header" + damaged;
  if (layout != FONT_CURRENT_LAYOUT)
    return name + " has layout " + number(layout) + " where " +
           std::to_string(FONT_CURRENT_LAYOUT) + " is expected" + damaged;
  // A font without ranges would otherwise pass, as the loop would not run and no bytes need
  // remain.
  if (ranges == 0) return name + " holds no characters" + damaged;
  std::uint32_t font_bits = 0;
  for (std::uint32_t r = 0; r < ranges; ++r) {
    const std::string range = name + ", character range " + number(r);
    std::uint32_t bits = 0, first = 0, last = 0;
    if (!body.u8(bits) || !body.u32(first) || !body.u32(last))
      return range + ": the font ends inside the range's header" + damaged;
    if (bits != MONO_GLYPHS && bits != COLOUR_GLYPHS)
      return range + " has glyphs of " + number(bits) + " bits, neither 1 nor 8" + damaged;
    // The library picks a font's drawing and freeing code from its first
    // range and uses it on all of them.
    if (r == 0) font_bits = bits;
    if (bits != font_bits)
      return range + " has glyphs of " + number(bits) + " bits where range 0 has " +
             number(font_bits) + damaged;
    if (first > last || last > LAST_CHARACTER)
      return range + " runs from character " + number(first) + " to " + number(last) + damaged;
    // Every glyph takes at least its 4-byte size, so a range longer than the
    // font runs out of bytes long before it runs out of characters.
    for (std::uint64_t c = first; c <= last; ++c) {
      std::uint32_t w = 0, h = 0;
      if (!body.u16(w) || !body.u16(h))
        return range + ": the font ends before character " + number(c) + damaged;
      if (w == 0 || h == 0)
        return range + ": character " + number(c) + " is " + number(w) + " x " + number(h) +
               " pixels" + damaged;
      // Rows of 1-bit glyphs are padded to whole bytes: a glyph 9 wide and 16 high takes 2 * 16 =
      // 32 bytes, against 9 * 16 = 144 in 8 bits.
      const std::uint64_t row = bits == MONO_GLYPHS ? (w + 7) / 8 : w;
      if (!body.skip(row * h))
        return range + ": character " + number(c) + " needs " + number(row * h) +
               " bytes but only " + number(body.remaining()) + " remain" + damaged;
    }
  }
  if (body.remaining() != 0)
    return name + " has " + number(body.remaining()) + " bytes after its last character" + damaged;
  return std::string();
}

// Declared ahead because the checks call each other in a circle: check_nested needs it, and it
// reaches check_nested through check_object and check_body.
std::string check_objects(ByteReader& in, std::uint32_t count, const std::string& prefix,
                          int depth);

std::string check_nested(ByteReader body, const std::string& path, const std::string& name,
                         int depth) {
  if (depth >= MAX_NESTING)
    return name + " nests datafiles more than " + std::to_string(MAX_NESTING) + " deep";
  // A nested datafile starts directly with its count, without the "ALL." of the outer file. Its
  // objects get the parent's path in front: inside object 31 the first is 31/0.
  std::uint32_t count = 0;
  if (!body.u32(count)) return name + " ends before its object count: the file is damaged";
  return check_objects(body, count, path + "/", depth + 1);
}

std::string check_body(std::uint32_t type, ByteReader body, const std::string& path,
                       const std::string& name, int depth) {
  switch (type) {
    case BITMAP_ID: return check_bitmap(body, name);
    case PALETTE_ID: return check_palette(body, name);
    case FONT_ID: return check_font(body, name);
    case NESTED_FILE_ID: return check_nested(body, path, name, depth);
    // Their contents are not looked into; the caller has already made sure that the declared bytes
    // are there.
    case RAW_DATA_ID:
    case GRABBER_INFO_ID: return std::string();
    default:
      // Samples, sprites, music and the like have loaders of their own that
      // the game never needs; refusing them keeps those loaders out of reach.
      return "object " + path + " has type " + id_text(type) + ", which the game never reads";
  }
}

// The properties in front of an object: "prop", their id, size and text.
std::string check_properties(ByteReader& in, const std::string& name) {
  std::uint32_t magic = 0;
  // Peeking leaves the id in place when it is no property, since it is then the object's type,
  // which check_object reads next. With fewer than four bytes left the loop ends too, and the
  // header read there reports the truncation.
  while (in.peek_u32(magic) && magic == PROPERTY_ID) {
    std::uint32_t id = 0, size = 0;
    in.u32(magic);
    if (!in.u32(id) || !in.u32(size))
      return name + ": the file ends inside a property header: it is truncated";
    ByteReader text(nullptr, 0);
    if (!in.take(size, text))
      return name + ": its " + id_text(id) + " property declares " + number(size) +
             " bytes but only " + number(in.remaining()) +
             " remain: the file is truncated or the size is damaged";
    if (!is_utf8_text(text.data(), size))
      return name + ": its " + id_text(id) + " property is not UTF-8 text: the file is damaged";
  }
  return std::string();
}

// `path` is the object's index, behind its parents' when nested: "31/2".
std::string check_object(ByteReader& in, const std::string& path, int depth) {
  const std::string name = "object " + path;
  std::string problem = check_properties(in, name);
  if (!problem.empty()) return problem;
  std::uint32_t type = 0, packed = 0, unpacked = 0;
  if (!in.u32(type) || !in.u32(packed) || !in.u32(unpacked))
    return name + ": the file ends inside its header: it is truncated";
  const std::string named = name + " (" + kind_of(type) + ")";
  // The top bit of the unpacked size marks an object packed on its own, so 0xFFFFFF00, -256 when
  // signed, stops here with its own message rather than as two different sizes.
  if (std::int32_t(unpacked) < 0)
    return named +
           " is compressed on its own, which the game's datafile never is: "
           "the file is damaged";
  if (packed != unpacked)
    return named + " gives two different sizes, " + number(packed) + " and " + number(unpacked) +
           ": the file is damaged";
  // The body is cut out of the input before its type is looked at, so the next object starts right
  // after it whatever the body's check has read.
  ByteReader body(nullptr, 0);
  if (!in.take(packed, body))
    return named + " declares " + number(packed) + " bytes but only " + number(in.remaining()) +
           " remain: the file is truncated or the size is damaged";
  return check_body(type, body, path, named, depth);
}

std::string check_objects(ByteReader& in, std::uint32_t count, const std::string& prefix,
                          int depth) {
  // The prefix ends in a slash, which is cut off for messages: "31/" gives "object 31".
  const std::string owner =
      prefix.empty() ? "the file" : "object " + prefix.substr(0, prefix.size() - 1);
  // Each object takes at least a 12-byte header, so this loop ends as soon as
  // the bytes do, whatever the count says.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (in.remaining() == 0)
      return owner + " announces " + number(count) + " objects but ends after " + number(i) +
             ": it is truncated or the object count is damaged";
    std::string problem = check_object(in, prefix + number(i), depth);
    if (!problem.empty()) return problem;
  }
  // Catches a count that is too low, which the loop cannot see. Zero objects with zero bytes pass.
  if (in.remaining() != 0)
    return owner + " announces " + number(count) + " objects but " + number(in.remaining()) +
           " bytes follow the last of them: the object count is damaged";
  return std::string();
}

}  // namespace

std::string check_datafile_structure(const unsigned char* bytes, std::size_t size) {
  if (size > DATAFILE_MAX_BYTES)
    return "it unpacks to more than " + number(DATAFILE_MAX_BYTES) + " bytes";
  ByteReader in(bytes, size);
  std::uint32_t magic = 0, count = 0;
  // The packfile layer has already dropped its own four letters, so the bytes start with the
  // datafile's.
  if (!in.u32(magic) || magic != DATAFILE_MAGIC)
    return "its contents do not begin with \"ALL.\": it is damaged or not an Allegro datafile";
  if (!in.u32(count)) return "the file ends before its object count: it is truncated";
  return check_objects(in, count, "", 0);
}
