// "gfx.dat" on its way in: damaged copies of the real file, made by hand from
// its bytes, and paths that are anything but a readable datafile.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/base/unique_fd.h"
#include "app/media/datafile_load.h"
#include "app/media/datafile_structure.h"
#include "app/media/images.h"
#include "app/media/platform/open_file.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The two text checks these tests need, with gmock's kind of message.
::testing::AssertionResult starts_with(const std::string& text, const std::string& start) {
  // compare() looks at no more than start.size() characters, so a text shorter than the start
  // compares unequal and fails instead of being read past its end.
  if (text.compare(0, start.size(), start) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << '"' << text << "\" does not start with \"" << start << '"';
}
::testing::AssertionResult contains(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << '"' << text << "\" does not contain \"" << part << '"';
}

// Must be an absolute path: the on-disk tests use it after changing the working folder, both to
// read the file and as the target of a link.
const std::string REAL_DATAFILE = std::string(ZIRK_RUN_DIR) + "/gfx.dat";

// Each byte is widened to 32 bits before its shift, because an unsigned char alone becomes an int,
// and 0x80 or more shifted by 24 would reach the sign bit. Nothing is checked here: the caller
// must know that at + 3 is inside b.
std::uint32_t get_be32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
         std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void put_be32(Bytes& b, std::size_t at, std::uint32_t v) {
  // The top byte goes first: i = 0 shifts by 24 and i = 3 by 0, so 160006 (0x00027106) is stored
  // as 00 02 71 06. It overwrites four bytes that must exist already and adds none.
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (24 - 8 * i)) & 0xFF;
}
// Keeps the low 16 bits of v, so a negative field is passed in its two's complement form: 0xFFE0
// writes -32.
void put_be16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = (v >> 8) & 0xFF;
  b[at + 1] = v & 0xFF;
}

// Where object `index` of the unpacked file starts: its first property, its
// type, its data.
struct ObjectPlace {
  // The first three are offsets from the start of the file. start equals header for an object
  // without properties, and data is 12 bytes past header, after the type and two sizes. size is
  // the first of those two.
  std::size_t start, header, data, size;
};
// Walks the objects from the front, skipping each by its own lengths. Object 0 of the real file
// shows the sums: it starts at 8, its property takes 12 + 15 bytes, so the header is at 35 and the
// data at 47; with 8198 bytes of data, object 1 starts at 8245.
ObjectPlace place_of(const Bytes& b, int index) {
  std::size_t at = 8;
  // The loop ends by reaching index; neither the count nor the end of b is looked at. So index
  // must be an object that exists, and the lengths of the objects before it must be undamaged.
  for (int i = 0;; ++i) {
    const std::size_t start = at;
    while (get_be32(b, at) == 0x70726F70 /* "prop" */) at += 12 + get_be32(b, at + 8);
    const std::size_t size = get_be32(b, at + 4);
    // The index is compared before size is used to step on, so an object whose own sizes have been
    // overwritten is still found. Damages that write both sizes with two calls rely on this.
    if (i == index) return {start, at, at + 12, size};
    at += 12 + size;
  }
}

// The real file, unpacked once for every test.
const Bytes& real_bytes() {
  // Filled on the first call and then shared by the tests, hence const: a test that damages the
  // bytes has to take its own copy. A failed read is reported in whichever test asks first.
  static const Bytes bytes = [] {
    Bytes b;
    const std::string problem = read_datafile_bytes(REAL_DATAFILE.c_str(), b);
    EXPECT_EQ(problem, "");
    return b;
  }();
  return bytes;
}

std::string check(const Bytes& b) { return check_datafile_structure(b.data(), b.size()); }

// Builds small datafiles object by object, big-endian as the format wants.
class DatafileBuilder {
 public:
  // The count is written as given and is not compared with the objects added later. Some tests
  // pass 0 and cut off the 8-byte head to get bare object bytes.
  explicit DatafileBuilder(std::uint32_t count) { word("ALL.").be32(count); }
  DatafileBuilder& object(const char* type, const Bytes& body) {
    // Both sizes are the same, which marks an object as not compressed on its own. No properties
    // are written, so the type directly follows whatever came before.
    word(type).be32(std::uint32_t(body.size())).be32(std::uint32_t(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return *this;
  }
  DatafileBuilder& word(const char* four) {
    bytes.insert(bytes.end(), four, four + 4);
    return *this;
  }
  DatafileBuilder& be32(std::uint32_t v) {
    bytes.resize(bytes.size() + 4);
    put_be32(bytes, bytes.size() - 4, v);
    return *this;
  }
  Bytes bytes;
};

// 256 colours of four bytes, all at 63, the highest component the check accepts; a test raises one
// byte to 64 to break it.
Bytes palette_body() { return Bytes(1024, 63); }

// The body of a "FILE" object is a count followed by the objects, with no "ALL." in front. The
// count is the caller's word, so a test can make it disagree with the objects.
Bytes nested_body(std::uint32_t count, const Bytes& objects) {
  Bytes body(4);
  put_be32(body, 0, count);
  body.insert(body.end(), objects.begin(), objects.end());
  return body;
}

// ---------------------------------------------------------------------------
// The structure check over the unpacked bytes.

TEST(DatafileStructure, TheRealFileIsWhole) {
  // Rules out an empty or barely started read before the verdict counts for anything; as an
  // assertion, it stops the test there.
  ASSERT_GT(real_bytes().size(), 1000000u);
  EXPECT_EQ(check(real_bytes()), "");
}

// A whole datafile of exactly `size` bytes: one raw object filling it.
Bytes datafile_of_size(std::size_t size) {
  // 20 bytes go to the framing: 4 for "ALL.", 4 for the count, 4 for the type and 8 for the two
  // sizes. size must be at least that, as the unsigned subtraction would wrap around.
  Bytes body(size - 20, 0x5A);
  return DatafileBuilder(1).object("DATA", body).bytes;
}

TEST(DatafileStructure, TheSizeCapIsSixtyFourMebibytesExactly) {
  // 64 << 20 is 67108864, the number in the message. The cap itself is allowed, so the limit is
  // tried from both sides with files that differ by one byte.
  constexpr std::size_t CAP = std::size_t(64) << 20;
  EXPECT_EQ(check(datafile_of_size(CAP)), "");
  EXPECT_EQ(check(datafile_of_size(CAP + 1)), "it unpacks to more than 67108864 bytes");
}

// One row of the table: change edits a private copy of the real bytes, and what names the test.
// expected is matched against the beginning of the message, so a row can stop before a number that
// depends on the file's contents.
struct Damage {
  const char* what;
  std::function<void(Bytes&)> change;
  std::string expected;  // the whole message, or the part that does not depend on the art
};

// How many objects the real file holds, as its messages write it.
const std::string OBJECTS = std::to_string(DATA_OBJECT_COUNT);

// OBJECTS has to stay above this table, since the globals of one source file are initialised in
// order and rows build their text from it. Turning "prop" into "proq" makes the property read as
// an object header, so the words after it are taken for two sizes that differ. Width 401 needs 401
// x 400 + 6 = 160406 bytes. Font data holds the layout at 0, the range count at 2, the glyph bits
// at 4, the first and last character at 5 and 9, and the first glyph's width at 13.
const Damage DAMAGES[] = {
    {"magic", [](Bytes& b) { b[0] = 'B'; },
     "its contents do not begin with \"ALL.\": it is damaged or not an Allegro datafile"},
    {"object count one short", [](Bytes& b) { put_be32(b, 4, DATA_OBJECT_COUNT - 1); },
     "the file announces " + std::to_string(DATA_OBJECT_COUNT - 1) + " objects but "},
    {"object count one over", [](Bytes& b) { put_be32(b, 4, DATA_OBJECT_COUNT + 1); },
     "the file announces " + std::to_string(DATA_OBJECT_COUNT + 1) + " objects but ends after " +
         OBJECTS + ": it is truncated or the object count is damaged"},
    {"object count's top byte", [](Bytes& b) { b[4] = 0x80; },
     "the file announces " + std::to_string(0x80000000u + DATA_OBJECT_COUNT) +
         " objects but ends after " + OBJECTS + ": it is truncated or the object count is damaged"},
    {"property magic", [](Bytes& b) { b[place_of(b, 1).start + 3] = 'q'; },
     "object 1 (of type \"proq\") gives two different sizes"},
    {"property size", [](Bytes& b) { put_be32(b, place_of(b, 0).start + 8, 0x7FFFFFFF); },
     "object 0: its \"NAME\" property declares 2147483647 bytes but only "},
    {"property text", [](Bytes& b) { b[place_of(b, 0).start + 12] = 0xFF; },
     "object 0: its \"NAME\" property is not UTF-8 text: the file is damaged"},
    {"type of a picture", [](Bytes& b) { std::copy_n("SAMP", 4, &b[place_of(b, 3).header]); },
     "object 3 has type \"SAMP\", which the game never reads"},
    {"one of the two sizes", [](Bytes& b) { put_be32(b, place_of(b, 3).header + 4, 160007); },
     "object 3 (a bitmap) gives two different sizes, 160007 and 160006: the file is damaged"},
    {"both sizes, larger",
     [](Bytes& b) {
       // Both sizes change together so that they still agree and the check gets as far as the
       // picture: 400 x 400 + 6 = 160006 bytes, 100 fewer than declared.
       put_be32(b, place_of(b, 3).header + 4, 160106);
       put_be32(b, place_of(b, 3).header + 8, 160106);
     },
     "object 3 (a bitmap) is 400 x 400 and needs 160006 bytes, but holds 160106: the file is "
     "damaged"},
    {"both sizes, beyond the end",
     [](Bytes& b) {
       // 0x10000000 is the 268435456 of the message. The second place_of() still finds the header,
       // since the walk stops at object 22 before using its size.
       put_be32(b, place_of(b, 22).header + 4, 0x10000000);
       put_be32(b, place_of(b, 22).header + 8, 0x10000000);
     },
     "object 22 (a bitmap) declares 268435456 bytes but only "},
    {"unpacked size negative", [](Bytes& b) { b[place_of(b, 3).header + 8] = 0xFF; },
     "object 3 (a bitmap) is compressed on its own, which the game's datafile never is: the "
     "file is damaged"},
    {"bitmap depth", [](Bytes& b) { put_be16(b, place_of(b, 8).data, 32); },
     "object 8 (a bitmap) is a 32-bit picture, but the game draws in 8-bit colour and needs "
     "8-bit pictures"},
    {"bitmap width", [](Bytes& b) { put_be16(b, place_of(b, 26).data + 2, 401); },
     "object 26 (a bitmap) is 401 x 400 and needs 160406 bytes, but holds 160006: the file is "
     "damaged"},
    {"bitmap height zero", [](Bytes& b) { put_be16(b, place_of(b, 26).data + 4, 0); },
     "object 26 (a bitmap) is 400 x 0 pixels: the file is damaged"},
    {"palette colour", [](Bytes& b) { b[place_of(b, 21).data + 5 * 4 + 1] = 200; },
     "object 21 (a palette) gives colour 5 a component of 200, above the maximum 63: the file "
     "is damaged"},
    // Blue, the last of the three, with red and green in range.
    {"palette blue alone", [](Bytes& b) { b[place_of(b, 21).data + 7 * 4 + 2] = 64; },
     "object 21 (a palette) gives colour 7 a component of 64, above the maximum 63: the file is "
     "damaged"},
    {"palette size",
     [](Bytes& b) {
       // 1020 is 255 x 4, one whole colour short, so the size is refused although it divides
       // evenly into colours.
       put_be32(b, place_of(b, 20).header + 4, 1020);
       put_be32(b, place_of(b, 20).header + 8, 1020);
     },
     "object 20 (a palette) holds 1020 bytes instead of 1024: the file is damaged"},
    {"font layout", [](Bytes& b) { put_be16(b, place_of(b, 2).data, 8); },
     "object 2 (a font) has layout 8 where 0 is expected: the file is damaged"},
    {"font range count", [](Bytes& b) { put_be16(b, place_of(b, 2).data + 2, 0); },
     "object 2 (a font) holds no characters: the file is damaged"},
    {"font glyph bits", [](Bytes& b) { b[place_of(b, 2).data + 4] = 2; },
     "object 2 (a font), character range 0 has glyphs of 2 bits, neither 1 nor 8: the file is "
     "damaged"},
    {"font range backwards", [](Bytes& b) { put_be32(b, place_of(b, 2).data + 5, 127); },
     "object 2 (a font), character range 0 runs from character 127 to 126: the file is damaged"},
    {"font range one longer", [](Bytes& b) { put_be32(b, place_of(b, 2).data + 9, 127); },
     "object 2 (a font), character range 0: the font ends before character 127: the file is "
     "damaged"},
    {"font first glyph's width", [](Bytes& b) { put_be16(b, place_of(b, 2).data + 13, 0); },
     "object 2 (a font), character range 0: character 32 is 0 x "},
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of Damage;
// without it a failure would print the struct as raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class DamagedCopy : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedCopy, IsRefusedNamingWhatIsWrong) {
  // A copy, since the bytes from real_bytes() are shared with the other tests.
  Bytes b = real_bytes();
  GetParam().change(b);
  EXPECT_TRUE(starts_with(check(b), GetParam().expected));
}

// GoogleTest wants names of letters, digits and underscores, no two alike in the suite. So "font
// range one longer" becomes font_range_one_longer, and two rows must differ in more than their
// punctuation.
INSTANTIATE_TEST_SUITE_P(Flips, DamagedCopy, ::testing::ValuesIn(DAMAGES),
                         [](const ::testing::TestParamInfo<Damage>& test) {
                           std::string name = test.param.what;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(DatafileStructure, PixelsAndPropertyTextMayHoldAnything) {
  Bytes b = real_bytes();
  // The 6 skipped bytes are the depth, width and height, where a change would count as damage; the
  // 160000 after them are the pixels of a 400 x 400 picture. The mask is not zero, so each byte it
  // touches does change.
  for (std::size_t i = 0; i < 160000; i += 7) b[place_of(b, 3).data + 6 + i] ^= 0xA5;
  // The text begins after the property's 12-byte header. 'z' keeps it valid UTF-8, where the 0xFF
  // of the damage table does not.
  b[place_of(b, 0).start + 12] = 'z';
  EXPECT_EQ(check(b), "");
}

TEST(DatafileStructure, EveryTruncationIsRefusedAsSuch) {
  struct Cut {
    std::size_t keep;
    std::string expected;
  };
  // The lengths follow object 0 through the file: "ALL." is at 0, the count at 4, the property
  // header at 8, its 15 bytes of text at 20, the object header at 35 and the data at 47. Keeping
  // 24 bytes thus leaves 24 - 20 = 4 of the text, and 41 stops 6 bytes into the object header.
  const Cut cuts[] = {
      {0, "its contents do not begin with \"ALL.\""},
      {3, "its contents do not begin with \"ALL.\""},
      {6, "the file ends before its object count: it is truncated"},
      {8, "the file announces " + OBJECTS + " objects but ends after 0: it is truncated"},
      {14, "object 0: the file ends inside a property header: it is truncated"},
      {24,
       "object 0: its \"NAME\" property declares 15 bytes but only 4 remain: the file is "
       "truncated"},
      {41, "object 0: the file ends inside its header: it is truncated"},
      {47 + 3000,
       "object 0 (a bitmap) declares 8198 bytes but only 3000 remain: the file is "
       "truncated"},
  };
  for (const Cut& cut : cuts) {
    const Bytes b(real_bytes().begin(), real_bytes().begin() + cut.keep);
    EXPECT_TRUE(starts_with(check(b), cut.expected)) << "cut after " << cut.keep << " bytes";
  }
  // This cut falls exactly between two objects, so no object is broken and what gives it away is
  // the count: objects 0 to 21 are whole, which makes 22.
  const std::size_t after_palettes = place_of(real_bytes(), 22).start;
  const Bytes b(real_bytes().begin(), real_bytes().begin() + after_palettes);
  EXPECT_EQ(check(b),
            "the file announces " + OBJECTS +
                " objects but ends after 22: it is truncated or the object count is damaged");

  // And a cut anywhere at all: a prime step lands in every kind of field.
  const Bytes& whole = real_bytes();
  // keep stays below the full size, so no pass holds the whole file. The first pass keeps nothing,
  // and is the one that needs the second accepted message.
  for (std::size_t keep = 0; keep < whole.size(); keep += 4099) {
    const std::string problem = check(Bytes(whole.begin(), whole.begin() + keep));
    EXPECT_TRUE(problem.find("truncated") != std::string::npos ||
                problem.find("do not begin with") != std::string::npos)
        << "cut after " << keep << " bytes: " << problem;
  }
}

TEST(DatafileStructure, ThirtyTwoBitPicturesAreRefused) {
  // The template strip as a true-colour picture of 96 x 32: 4 bytes a pixel.
  Bytes picture(6 + 96 * 32 * 4, 0x40);
  // A bitmap's data opens with three 16-bit words: depth, width and height. The size, 6 + 96 x 32
  // x 4 = 12294, fits a 32-bit picture exactly, so the depth is what gets it refused.
  put_be16(picture, 0, 32);
  put_be16(picture, 2, 96);
  put_be16(picture, 4, 32);
  const Bytes file =
      DatafileBuilder(2).object("BMP ", picture).object("PAL ", palette_body()).bytes;
  EXPECT_EQ(check(file),
            "object 0 (a bitmap) is a 32-bit picture, but the game draws in 8-bit "
            "colour and needs 8-bit pictures");
  // Read as a signed word this is negative, yet the message has to be the same as for 32, without
  // the sign.
  put_be16(picture, 0, 0xFFE0);  // -32: with alpha
  EXPECT_EQ(check(DatafileBuilder(1).object("BMP ", picture).bytes),
            "object 0 (a bitmap) is a 32-bit picture, but the game draws in 8-bit colour and "
            "needs 8-bit pictures");
}

// A font of one glyph per range: 1-bit glyphs of 3 x 4, 8-bit ones of 2 x 2.
Bytes font_body(std::initializer_list<int> range_bits) {
  // The first word stays 0, the layout the check expects; the second is the number of ranges.
  Bytes font(4);
  put_be16(font, 2, std::uint32_t(range_bits.size()));
  int character = 'A';
  for (int bits : range_bits) {
    // The 13 bytes are 1 for the bits, 4 each for the first and last character, and 2 each for the
    // glyph's width and height.
    Bytes range(13);
    range[0] = std::uint8_t(bits);
    put_be32(range, 1, character);
    // The increment comes after the value is taken, so first and last are the same character and
    // the next range gets the next one: 'A', then 'B', then 'C'.
    put_be32(range, 5, character++);
    put_be16(range, 9, bits == 1 ? 3 : 2);
    put_be16(range, 11, bits == 1 ? 4 : 2);
    // A 1-bit row of 3 pixels is padded to a whole byte, times 4 rows; an 8-bit glyph is 2 x 2
    // bytes.
    range.resize(range.size() + 4, 0x55);  // both glyphs take four bytes
    font.insert(font.end(), range.begin(), range.end());
  }
  return font;
}

TEST(DatafileStructure, AFontKeepsOneKindOfGlyphInAllItsRanges) {
  // The library frees every range the way it reads the first: a font that
  // mixes the two crashed the fuzzer.
  EXPECT_EQ(check(DatafileBuilder(1).object("FONT", font_body({1, 1})).bytes), "");
  EXPECT_EQ(check(DatafileBuilder(1).object("FONT", font_body({8, 8, 8})).bytes), "");
  EXPECT_EQ(check(DatafileBuilder(1).object("FONT", font_body({1, 8})).bytes),
            "object 0 (a font), character range 1 has glyphs of 8 bits where range 0 has 1: the "
            "file is damaged");
  // Range 1 agrees with range 0 here, so the check has to go on past the second range to find the
  // odd one.
  EXPECT_EQ(check(DatafileBuilder(1).object("FONT", font_body({8, 8, 1})).bytes),
            "object 0 (a font), character range 2 has glyphs of 1 bits where range 0 has 8: the "
            "file is damaged");
}

TEST(DatafileStructure, NestedDatafilesAreWalkedToo) {
  // The count does not matter, as the 8-byte head is cut off on the next line to leave the bare
  // "PAL " object.
  const Bytes inner = DatafileBuilder(0).object("PAL ", palette_body()).bytes;
  const Bytes inner_objects(inner.begin() + 8, inner.end());

  // The "DATA" object after the nested file shows that the walk picks up again at the right place
  // in the outer one.
  EXPECT_EQ(check(DatafileBuilder(2)
                      .object("FILE", nested_body(1, inner_objects))
                      .object("DATA", Bytes(5, 1))
                      .bytes),
            "");
  EXPECT_EQ(check(DatafileBuilder(1).object("FILE", nested_body(2, inner_objects)).bytes),
            "object 0 announces 2 objects but ends after 1: it is truncated or the object count "
            "is damaged");
  Bytes bad_palette = palette_body();
  // Byte 1 is the green of colour 0, now one above the maximum. In the message 0/0 is a path:
  // object 0 of the datafile in object 0.
  bad_palette[1] = 64;
  const Bytes bad_inner = DatafileBuilder(0).object("PAL ", bad_palette).bytes;
  EXPECT_EQ(check(DatafileBuilder(1)
                      .object("FILE", nested_body(1, Bytes(bad_inner.begin() + 8, bad_inner.end())))
                      .bytes),
            "object 0/0 (a palette) gives colour 0 a component of 64, above the maximum 63: the "
            "file is damaged");

  // Nine datafiles, each the only object of the one around it.
  Bytes deepest = nested_body(0, {});
  // Each turn wraps the body in one more "FILE" object: 8 turns, and the last wrapping below makes
  // 9, the nine zeros of the path. The innermost one is empty, so its depth is what is wrong with
  // it.
  for (int level = 0; level < 8; ++level) {
    const Bytes wrapped = DatafileBuilder(0).object("FILE", deepest).bytes;
    deepest = nested_body(1, Bytes(wrapped.begin() + 8, wrapped.end()));
  }
  EXPECT_EQ(check(DatafileBuilder(1).object("FILE", deepest).bytes),
            "object 0/0/0/0/0/0/0/0/0 (a nested datafile) nests datafiles more than 8 deep");
}

TEST(DatafileStructure, EveryBitFlipInObjectZerosFramingIsRefused) {
  // Each single-bit flip in the file header, object 0's property framing,
  // its object header and its bitmap header; then a few pixels, which may
  // hold anything.
  const Bytes& whole = real_bytes();
  const ObjectPlace first = place_of(whole, 0);
  struct Field {
    std::size_t from, to;
    bool refused;
  };
  // Ranges are half open: from is included, to is not. The four bytes after "prop" and the
  // property's text are in no range, so nothing is claimed about them.
  const Field fields[] = {
      {0, 8, true},                               // "ALL.", count
      {first.start, first.start + 4, true},       // "prop"
      {first.start + 8, first.start + 12, true},  // the property's size
      {first.header, first.data + 6, true},       // type, sizes, depth, width, height
      {first.data + 6, first.data + 600, false},  // pixels
  };
  for (const Field& field : fields) {
    for (std::size_t at = field.from; at < field.to; ++at) {
      for (int bit = 0; bit < 8; ++bit) {
        // A fresh copy for each flip, so that flips do not add up. That makes 628 bytes x 8 = 5024
        // copies and checks of the file, so a wider pixel range costs time.
        Bytes b = whole;
        b[at] ^= 1u << bit;
        EXPECT_EQ(check(b).empty(), !field.refused) << "bit " << bit << " of byte " << at;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Start-up's path: what is at "gfx.dat", read through the packfile layer.

class DatafileOnDisk : public ::testing::Test {
 protected:
  // Each test in a scratch folder of its own, as the game's working folder.
  void SetUp() override {
    // mkdtemp() replaces the six X's in the string itself, so they have to end it and the string
    // has to be writable. Afterwards pattern holds the folder's real name.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zirk-datafile-XXXXXX").string();
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = pattern;
    // Remembered before the move, since TearDown() returns there. The working folder belongs to
    // the whole process, so a thread using relative paths would be moved along with the test.
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Leaves the folder first, so that it is not the working folder when it is deleted.
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }

  static void write_file(const char* name, const Bytes& b) {
    // Opening for writing follows links, so a test that has made "gfx.dat" a link must unlink it
    // before calling this.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  static Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Unpacked bytes stored as the packfile layer's plain form.
  static void write_plain_datafile(const Bytes& b) {
    // The tag "slh." stands for contents stored unpacked, so a byte changed at some offset of b
    // lies on disk at that offset plus 4.
    Bytes file = {'s', 'l', 'h', '.'};
    file.insert(file.end(), b.begin(), b.end());
    write_file("gfx.dat", file);
  }

  // The message start-up would show, or "" when the file loaded.
  static std::string start_up_message() {
    std::string problem;
    // Two outcomes are allowed: data with no message, or a message with no data. The datafile is
    // released here, so the caller gets the text alone.
    DATAFILE* data = load_checked_datafile("gfx.dat", problem);
    if (data) {
      EXPECT_EQ(problem, "");
      unload_datafile(data);
    } else {
      EXPECT_NE(problem, "");
    }
    return problem;
  }

  std::filesystem::path dir_;
  std::filesystem::path home_;
};

TEST_F(DatafileOnDisk, TheRealFileLoadsPackedPlainOrThroughALink) {
  write_file("gfx.dat", read_file(REAL_DATAFILE));
  EXPECT_EQ(start_up_message(), "");

  write_plain_datafile(real_bytes());
  EXPECT_EQ(start_up_message(), "");

  // symlink() does not replace a file that exists, so the name has to be freed first.
  ASSERT_EQ(unlink("gfx.dat"), 0);
  ASSERT_EQ(symlink(REAL_DATAFILE.c_str(), "gfx.dat"), 0);
  std::string problem;
  DATAFILE* data = load_checked_datafile("gfx.dat", problem);
  ASSERT_NE(data, nullptr) << problem;
  // The array carries no length; an extra entry of type DAT_END closes it and is not counted.
  int objects = 0;
  while (data[objects].type != DAT_END) ++objects;
  EXPECT_EQ(objects, DATA_OBJECT_COUNT);
  unload_datafile(data);
}

TEST_F(DatafileOnDisk, WhatIsNotARegularReadableFileIsNamed) {
  // Nothing has been put at the name yet. The cases after this one share the name, and mkdir(),
  // mkfifo() and symlink() fail when it is taken, so each of theirs is removed again.
  EXPECT_EQ(start_up_message(), "Datafile gfx.dat not found.");

  ASSERT_EQ(mkdir("gfx.dat", 0755), 0);
  EXPECT_EQ(start_up_message(), "Datafile gfx.dat is a folder, not a file.");
  ASSERT_EQ(rmdir("gfx.dat"), 0);

  // Opening a pipe for reading would wait for a writer that never comes.
  ASSERT_EQ(mkfifo("gfx.dat", 0644), 0);
  EXPECT_EQ(start_up_message(), "Datafile gfx.dat is a named pipe, not a file.");
  ASSERT_EQ(unlink("gfx.dat"), 0);

  ASSERT_EQ(symlink("gone.dat", "gfx.dat"), 0);
  EXPECT_EQ(start_up_message(), "Datafile gfx.dat is a link to a file that does not exist.");
  ASSERT_EQ(unlink("gfx.dat"), 0);

  ASSERT_EQ(symlink("/dev/null", "gfx.dat"), 0);
  EXPECT_EQ(start_up_message(), "Datafile gfx.dat is a device, not a file.");
  ASSERT_EQ(unlink("gfx.dat"), 0);

  // A link to itself: following it ends in an error from the system, whose wording is left out of
  // the comparison.
  ASSERT_EQ(symlink("gfx.dat", "gfx.dat"), 0);
  EXPECT_TRUE(
      starts_with(start_up_message(), "Datafile gfx.dat is a link that cannot be followed: "));
  ASSERT_EQ(unlink("gfx.dat"), 0);

  write_file("gfx.dat", {});
  EXPECT_EQ(start_up_message(), "Datafile gfx.dat is empty.");

  // Shorter than the four-byte tag, so the file is called truncated, not foreign.
  write_file("gfx.dat", {'s', 'l'});
  EXPECT_EQ(start_up_message(),
            "Datafile gfx.dat cannot be used: it is only 2 bytes long: it is truncated.");

  // Eight bytes are enough for a tag, so here it is the tag that is refused, not the length.
  write_file("gfx.dat", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  EXPECT_EQ(start_up_message(),
            "Datafile gfx.dat cannot be used: it is not an Allegro datafile (it does not begin "
            "with \"slh!\" or \"slh.\").");
}

// Root reads every file, so the load runs in a child that first gives root up.
TEST_F(DatafileOnDisk, AFileThatCannotBeReadIsNamed) {
  constexpr uid_t NOBODY = 65534;
  // The child reports through its exit code, because a GoogleTest failure recorded in a forked
  // process stays in that process's memory, where the parent does not see it.
  enum { CHILD_SAW_IT = 0, CHILD_SAW_OTHER = 1, CHILD_CANNOT_DROP_ROOT = 2 };
  write_file("gfx.dat", read_file(REAL_DATAFILE));
  ASSERT_EQ(chmod("gfx.dat", 0), 0);
  // mkdtemp() makes the folder for its owner alone. Once the child has another user id it could
  // not even look into it, and the refusal would come from the folder, not from the file's mode.
  ASSERT_EQ(chmod(".", 0755), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: after setuid() the process has no right left to change it. A run that
    // is not root has nothing to give up and skips both calls.
    if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
      _exit(CHILD_CANNOT_DROP_ROOT);
    std::string problem;
    DATAFILE* data = load_checked_datafile("gfx.dat", problem);
    // _exit() ends the child at once, without the exit handlers it inherited from the test program
    // and without going on to the remaining tests.
    _exit(!data && problem == "Datafile gfx.dat cannot be opened: Permission denied."
              ? CHILD_SAW_IT
              : CHILD_SAW_OTHER);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the load crashed";
  // Must come before the last check: this code says that the case could not be set up, which is a
  // skip and not a failure.
  if (WEXITSTATUS(status) == CHILD_CANNOT_DROP_ROOT) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(WEXITSTATUS(status), CHILD_SAW_IT);
}

TEST_F(DatafileOnDisk, TruncatedPackedCopiesAreRefusedAsTruncated) {
  const Bytes packed = read_file(REAL_DATAFILE);
  // The shortest cut keeps 12 bytes, so the four-byte tag is whole in each case and it is the
  // packed contents that end early. The longest lacks a single byte.
  for (std::size_t keep : {std::size_t(12), std::size_t(1000), std::size_t(100000),
                           packed.size() / 2, packed.size() - 1}) {
    write_file("gfx.dat", Bytes(packed.begin(), packed.begin() + keep));
    const std::string problem = start_up_message();
    EXPECT_TRUE(starts_with(problem, "Datafile gfx.dat cannot be used: ")) << keep;
    EXPECT_TRUE(contains(problem, "truncated")) << keep;
  }
}

TEST_F(DatafileOnDisk, DamageIsNamedInTheMessage) {
  Bytes b = real_bytes();
  // The count is at offset 4, right after "ALL.". The message is the structure check's own text
  // between a prefix with the file's name and a full stop.
  put_be32(b, 4, DATA_OBJECT_COUNT + 1);
  write_plain_datafile(b);
  EXPECT_EQ(start_up_message(), "Datafile gfx.dat cannot be used: the file announces " +
                                    std::to_string(DATA_OBJECT_COUNT + 1) +
                                    " objects but ends after " + OBJECTS +
                                    ": it is truncated or the object count is damaged.");

  // Starts again from whole bytes, so that the count damaged above is not what gets reported.
  b = real_bytes();
  put_be16(b, place_of(b, 8).data, 32);
  write_plain_datafile(b);
  EXPECT_EQ(start_up_message(),
            "Datafile gfx.dat cannot be used: object 8 (a bitmap) is a 32-bit picture, but the "
            "game draws in 8-bit colour and needs 8-bit pictures.");
}

TEST_F(DatafileOnDisk, AWholeFileMissingAnObjectIsStillCheckedAfterLoading) {
  // Every object but the last and nothing after them: whole, but short.
  const int last = DATA_OBJECT_COUNT - 1;
  // Cuts just before the last object and lowers the count to match, so the structure check finds
  // nothing wrong. The complaint comes from the later check of the loaded objects, and its message
  // lacks the "cannot be used" prefix.
  Bytes b(real_bytes().begin(), real_bytes().begin() + place_of(real_bytes(), last).start);
  put_be32(b, 4, last);
  write_plain_datafile(b);
  EXPECT_EQ(start_up_message(), "gfx.dat object " + std::to_string(last) +
                                    " (the lit options row) is missing: the file is truncated");
}

// ---------------------------------------------------------------------------
// The 64 MiB cap, on the file and on what it unpacks to.

constexpr std::size_t CAP = std::size_t(64) << 20;

// `size` zero bytes written through the packfile layer's compression: a
// file about an eighth of that.
void write_packed_zeros(const char* name, std::size_t size) {
  // Fatal assertions need a function that returns void, and they leave just this helper: the
  // caller goes on.
  PACKFILE* out = pack_fopen(name, F_WRITE_PACKED);
  ASSERT_NE(out, nullptr);
  const Bytes chunk(std::size_t(1) << 20, 0);
  // Written in pieces of 1 MiB, so CAP + 1 takes 64 full chunks and one of a single byte.
  while (size > 0) {
    const std::size_t n = std::min(size, chunk.size());
    ASSERT_EQ(pack_fwrite(chunk.data(), long(n), out), long(n));
    size -= n;
  }
  pack_fclose(out);
}

TEST_F(DatafileOnDisk, AFileOfTheCapIsReadAndOneByteMoreIsNot) {
  // Sparse: the plain form's tag, then zeros up to the size.
  for (const std::size_t size : {CAP, CAP + 1}) {
    // The stream is a temporary that closes at the end of this statement, so the four bytes are on
    // disk before the file is stretched.
    std::ofstream("gfx.dat", std::ios::binary | std::ios::trunc) << "slh.";
    std::filesystem::resize_file("gfx.dat", size);
    Bytes bytes;
    const std::string problem = read_datafile_bytes("gfx.dat", bytes);
    if (size == CAP) {
      EXPECT_EQ(problem, "");
      // The cap applies to the file with its tag, hence 4 bytes fewer come out. Zeros make no
      // datafile, but read_datafile_bytes() does not judge the structure.
      EXPECT_EQ(bytes.size(), CAP - 4);
    } else {
      EXPECT_EQ(problem,
                "Datafile gfx.dat cannot be used: it is 67108865 bytes long, far more than any "
                "datafile of the game.");
    }
  }
}

TEST_F(DatafileOnDisk, WhatUnpacksToTheCapIsReadAndOneByteMoreIsNot) {
  write_packed_zeros("gfx.dat", CAP);
  Bytes bytes;
  EXPECT_EQ(read_datafile_bytes("gfx.dat", bytes), "");
  // Here the limit is on what comes out, and the tag does not count: all 67108864 bytes arrive,
  // from a file far below the cap.
  EXPECT_EQ(bytes.size(), CAP);

  write_packed_zeros("gfx.dat", CAP + 1);
  EXPECT_EQ(
      read_datafile_bytes("gfx.dat", bytes),
      "Datafile gfx.dat cannot be used: it unpacks to more than 67108864 bytes, far more than any "
      "datafile of the game.");
}

// gcc names AddressSanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
constexpr bool SANITIZED = __has_feature(address_sanitizer);
#else
constexpr bool SANITIZED = false;
#endif

// A small file that would unpack to twice the cap: refused, and never held
// whole. The peak is measured in a child, whose high-water mark starts fresh.
TEST_F(DatafileOnDisk, APackedFileThatUnpacksPastTheCapIsRefusedWithoutReadingItWhole) {
  write_packed_zeros("gfx.dat", 2 * CAP);
  // At about an eighth of what it unpacks to, the file takes some 16 MiB. That is well under the
  // cap on file size, so the refusal has to come from counting the unpacked bytes.
  ASSERT_LT(std::filesystem::file_size("gfx.dat"), CAP / 4);
  enum { CHILD_REFUSED_IT = 0, CHILD_READ_IT = 1, CHILD_TOOK_TOO_MUCH = 2 };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rusage before, after;
    // ru_maxrss is a peak that does not fall, so the growth still shows memory that the read has
    // freed again by the second call. Linux gives it in KiB.
    getrusage(RUSAGE_SELF, &before);
    Bytes bytes;
    const std::string problem = read_datafile_bytes("gfx.dat", bytes);
    getrusage(RUSAGE_SELF, &after);
    // The allowance below is 65536 KiB for the cap and 8192 for an eighth, 73728 together, or
    // 81920 with the sanitizer. Holding all that unpacks would take 131072.
    const long grown_kib = after.ru_maxrss - before.ru_maxrss;
    // The cap, a chunk past it and the library's buffers; nothing near twice.
    // AddressSanitizer adds a shadow byte for every eight.
    const long allowed_kib = long((CAP + CAP / 8 + (SANITIZED ? CAP / 8 : 0)) / 1024);
    if (problem.find("it unpacks to more than 67108864 bytes") == std::string::npos)
      _exit(CHILD_READ_IT);
    if (grown_kib > allowed_kib) {
      // The exit code has no room for the numbers, so they go to stderr, which is unbuffered and
      // loses nothing when _exit() skips the flushing.
      std::fprintf(stderr, "grew by %ld KiB, %ld allowed\n", grown_kib, allowed_kib);
      _exit(CHILD_TOOK_TOO_MUCH);
    }
    _exit(CHILD_REFUSED_IT);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the read crashed";
  EXPECT_NE(WEXITSTATUS(status), CHILD_READ_IT) << "not refused";
  EXPECT_NE(WEXITSTATUS(status), CHILD_TOOK_TOO_MUCH)
      << "memory grew past the cap by more than an eighth";
}

}  // namespace

// The library is handed the checked bytes through a file in memory, opened
// again by its name as the library opens any file.
TEST(FileInMemory, HoldsTheHeadThenTheBytesReadFromItsStartByItsName) {
  const unsigned char head[] = {'s', 'l', 'h', '.'};
  const Bytes bytes = {'A', 'L', 'L', '.', 0, 1, 2};
  // file owns the descriptor and stays in scope to the end of the test, so the name taken from it
  // below still leads to an open file.
  const UniqueFd file = file_in_memory("test", head, sizeof head, bytes.data(), bytes.size());
  ASSERT_TRUE(file.valid());
  const std::string name = name_of_open_file(file.get(), "unused");
  ASSERT_NE(name, "unused");
  std::ifstream in(name, std::ios::binary);
  const Bytes read((std::istreambuf_iterator<char>(in)), {});
  // Eleven bytes: the 4 of the head, then the 7 of the contents with nothing between them. The
  // zero among them shows that the given length counts, not a terminator.
  EXPECT_EQ(read, Bytes({'s', 'l', 'h', '.', 'A', 'L', 'L', '.', 0, 1, 2}));
}
