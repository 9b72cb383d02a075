// The splash card and the sounds are checked before the library's loaders see
// them: every damage those loaders would crash, hang or overrun on is refused,
// and what is let through loads whole.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/media/media_check.h"
#include "app/media/media_load.h"
#include "support/file_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The build must define the macro. The shipped card and the four shipped sounds are read from this
// directory, so the tests depend on those files being there.
const std::string RUN_DIR = ZIRK_RUN_DIR;

// Both put functions overwrite in place, low byte first, as TGA and WAV store numbers. The vector
// must already reach past the field, since indexing never grows it. Example: 300 is 0x012c and is
// stored as 2c 01.
void put16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = v & 0xff;
  b[at + 1] = (v >> 8) & 0xff;
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xff;
}
// The append functions grow the vector instead, so the order of calls in a builder is the order of
// fields in the file.
void append16(Bytes& b, unsigned v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
void append32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}
void append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// A file that can't be opened gives an empty vector, not an error, so a caller that needs the
// contents has to look at the size.
Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A TGA header; the pixels (or the colour map and pixels) follow.
Bytes tga_header(int type, int map_type, int map_length, int map_bits, int w, int h, int depth) {
  // What is not set below stays zero. That includes bytes 3 and 4, the index of the first
  // colour-map entry, so a map starts at 0 unless a case changes it.
  Bytes b(18, 0);
  b[1] = map_type;
  b[2] = type;
  put16(b, 5, map_length);
  b[7] = map_bits;
  put16(b, 12, w);
  put16(b, 14, h);
  b[16] = depth;
  b[17] = 0x20;  // top row first
  return b;
}

// 4 x 3 pixels of index 1, 2, 3... by row, with a 256-entry 24-bit colour map.
Bytes mapped_tga() {
  // The whole file is 18 + 768 + 12 = 798 bytes, with the pixels starting at 786. Cases that cut
  // or patch it count on this layout.
  Bytes b = tga_header(1, 1, 256, 24, 4, 3, 8);
  for (int i = 0; i < 256 * 3; ++i) b.push_back(i & 0xff);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) b.push_back(1 + y);
  return b;
}

// The same picture with each row one run packet of four.
Bytes rle_mapped_tga() {
  Bytes b = mapped_tga();
  // Type 9 is the run-length form of type 1. The header and colour map stay as they are, and only
  // the 12 plain pixel bytes are cut off.
  b[2] = 9;
  b.resize(18 + 256 * 3);
  for (int y = 0; y < 3; ++y) {
    // A set high bit marks a run, and the low seven bits hold the count less one: 0x83 repeats the
    // next byte four times, exactly one row.
    b.push_back(0x80 | 3);
    b.push_back(1 + y);
  }
  return b;
}

// The depth has to be 16, 24 or 32, as anything else is sized as 2 bytes a pixel. The 5 x 2 pixels
// then take 20, 30 or 40 bytes.
Bytes true_colour_tga(int depth) {
  const int bytes = depth == 32 ? 4 : depth == 24 ? 3 : 2;
  Bytes b = tga_header(2, 0, 0, 0, 5, 2, depth);
  b.insert(b.end(), std::size_t(5 * 2 * bytes), 0x40);
  return b;
}

Bytes grey_tga() {
  Bytes b = tga_header(3, 0, 0, 0, 3, 3, 8);
  b.insert(b.end(), 9, 0x80);
  return b;
}

// RIFF WAVE, PCM, with `frames` frames of silence.
Bytes wav(int channels, int bits, std::uint32_t rate, std::uint32_t frames) {
  // The size of a frame covers all its channels: 50 frames of 16-bit stereo are 50 * 4 = 200
  // bytes.
  const std::uint32_t data = frames * std::uint32_t(channels * bits / 8);
  Bytes b;
  append(b, "RIFF");
  // The RIFF length leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
  // for the data header make 36. The file is therefore 44 bytes plus the sound.
  append32(b, 36 + data);
  append(b, "WAVEfmt ");
  append32(b, 16);
  append16(b, 1);
  append16(b, channels);
  append32(b, rate);
  append32(b, rate * std::uint32_t(channels * bits / 8));
  append16(b, channels * bits / 8);
  append16(b, bits);
  append(b, "data");
  append32(b, data);
  // Eight-bit WAV samples are unsigned, so silence is the middle value 0x80, while 16-bit samples
  // are signed and rest at 0.
  b.insert(b.end(), data, bits == 8 ? 0x80 : 0);
  return b;
}

// Cases reach the fields from here: the channels at + 2, the rate at + 4, the bits per sample at +
// 14.
constexpr std::size_t WAV_FMT_AT = 20;   // format tag, after "fmt " and its length
// The chunk's length is at + 4 and its first sample byte at + 8. Both offsets hold only for what
// wav() builds, before anything is inserted ahead of them.
constexpr std::size_t WAV_DATA_AT = 36;  // "data"

// The bytes are made only when the case runs, and the text is printed if the check lets them
// through.
struct Damage {
  const char* what;
  std::function<Bytes()> make;
};

std::string write_file(const ScratchDir& dir, const std::string& name, const Bytes& bytes) {
  const std::string path = dir / name;
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // loader opens the path.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

TEST(TgaCheck, RefusesEveryDamageTheLoaderWouldTrustBlindly) {
  const Bytes shipped = read_bytes(RUN_DIR + "/allegro.tga");
  // A card that could not be read would be empty, and the last case, which changes its byte 2,
  // would then write outside the vector.
  ASSERT_GT(shipped.size(), 18u);
  const Damage cases[] = {
      // The loader keeps its colour map in a 256-entry array on its stack.
      {"a colour map of 257 entries",
       [] {
         Bytes b = mapped_tga();
         put16(b, 5, 257);
         // Three more bytes give the extra entry its colour, so the file is long enough and the
         // count alone is wrong.
         b.insert(b.begin() + 18, 3, 0);
         return b;
       }},
      {"a colour map of 65535 entries",
       [] {
         Bytes b = mapped_tga();
         put16(b, 5, 65535);
         return b;
       }},
      {"a colour map beginning at 200 of 100 entries",
       [] {
         Bytes b = mapped_tga();
         // Each number is within 256 by itself, but the last entry would be 299, so the start and
         // the length must be judged together.
         put16(b, 3, 200);
         put16(b, 5, 100);
         return b;
       }},
      {"a colour map on a true-colour picture of 300 entries",
       [] {
         Bytes b = true_colour_tga(24);
         b[1] = 1;
         put16(b, 5, 300);
         b[7] = 24;
         return b;
       }},
      {"colour-map entries of 8 bits",
       [] {
         Bytes b = mapped_tga();
         b[7] = 8;
         return b;
       }},
      {"an empty colour map",
       [] {
         Bytes b = mapped_tga();
         put16(b, 5, 0);
         return b;
       }},
      {"colour-map type 2",
       [] {
         Bytes b = mapped_tga();
         b[1] = 2;
         return b;
       }},
      {"a colour map described but none there",
       [] {
         Bytes b = true_colour_tga(24);
         // The map type stays 0 here, so the header contradicts itself: no map, yet 16 entries.
         put16(b, 5, 16);
         return b;
       }},
      {"image type 0",
       [] {
         Bytes b = mapped_tga();
         b[2] = 0;
         return b;
       }},
      {"image type 32",
       [] {
         Bytes b = mapped_tga();
         b[2] = 32;
         return b;
       }},
      // Width x height x 4 is past 32 bits: the library's size overflows.
      {"65535 x 65535 pixels of 32 bits",
       [] {
         Bytes b = true_colour_tga(32);
         // 65535 x 65535 is 4294836225 and still fits in 32 bits; it is the 4 bytes a pixel,
         // 17179344900 in all, that do not.
         put16(b, 12, 65535);
         put16(b, 14, 65535);
         return b;
       }},
      {"401 pixels wide",
       [] {
         Bytes b = true_colour_tga(24);
         put16(b, 12, 401);
         // All the pixels of both rows are supplied, so the picture is refused for its width and
         // not for being short.
         b.resize(18 + 401 * 2 * 3, 0);
         return b;
       }},
      {"0 pixels high",
       [] {
         Bytes b = grey_tga();
         put16(b, 14, 0);
         return b;
       }},
      {"a colour-mapped picture of 16 bits",
       [] {
         Bytes b = mapped_tga();
         b[16] = 16;
         return b;
       }},
      {"a true-colour picture of 8 bits",
       [] {
         Bytes b = true_colour_tga(24);
         b[16] = 8;
         return b;
       }},
      {"a grey picture with a colour map",
       [] {
         Bytes b = mapped_tga();
         b[2] = 3;
         return b;
       }},
      {"the header cut short",
       [] {
         Bytes b = mapped_tga();
         // One byte less than the 18 of a header, so even the last header field can't be read.
         b.resize(17);
         return b;
       }},
      {"cut inside the colour map",
       [] {
         Bytes b = mapped_tga();
         b.resize(18 + 100);
         return b;
       }},
      {"the last pixel missing",
       [] {
         Bytes b = mapped_tga();
         b.pop_back();
         return b;
       }},
      {"a run packet past the end of its row",
       [] {
         Bytes b = rle_mapped_tga();
         // The first packet now runs for five pixels in a row of four. It would spill into the
         // second row, not out of the picture.
         b[18 + 256 * 3] = 0x80 | 4;
         return b;
       }},
      {"a raw packet past the end of the last row",
       [] {
         Bytes b = rle_mapped_tga();
         // The last row's packet is replaced by one with the high bit clear: 5 means six plain
         // pixels, and all six follow. The data is complete, so the row's width of four is what it
         // breaks.
         b.resize(b.size() - 2);
         b.push_back(5);
         b.insert(b.end(), 6, 1);
         return b;
       }},
      {"the run packets stopping in the last row",
       [] {
         Bytes b = rle_mapped_tga();
         // The last packet keeps its count byte but loses the index it should repeat.
         b.pop_back();
         return b;
       }},
      // The library read it as packets and wrote past its bitmap.
      {"the shipped card with its type byte changed to RLE",
       [&shipped] {
         Bytes b = shipped;
         b[2] = 9;
         return b;
       }},
  };
  // The check returns an empty string for a good file and a reason otherwise. Only the presence of
  // a reason is tested, so a new case should be sound in all but one respect, or another rule may
  // be what refuses it.
  for (const Damage& c : cases) {
    const Bytes bytes = c.make();
    EXPECT_NE(check_tga(bytes.data(), bytes.size()), "") << c.what;
  }
}

// What the check lets through the library loads, at the size the file gives.
TEST(TgaCheck, LetsGoodPicturesThroughAndTheyLoadWhole) {
  ScratchDir dir;
  ASSERT_TRUE(dir.made());
  const struct {
    const char* what;
    Bytes bytes;
    int w, h;
  } cases[] = {
      {"the shipped card", read_bytes(RUN_DIR + "/allegro.tga"), 200, 100},
      {"colour-mapped", mapped_tga(), 4, 3},
      {"colour-mapped, run-length packed", rle_mapped_tga(), 4, 3},
      {"grey", grey_tga(), 3, 3},
      {"true colour of 16 bits", true_colour_tga(16), 5, 2},
      {"true colour of 24 bits", true_colour_tga(24), 5, 2},
      {"true colour of 32 bits", true_colour_tga(32), 5, 2},
  };
  // The library converts a picture to the current colour depth as it loads. At 8 bits getpixel
  // gives back the palette index, which the comparison of rows at the end relies on.
  set_color_depth(8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(check_tga(c.bytes.data(), c.bytes.size()), "");
    PALETTE palette;
    BITMAP* picture = load_checked_tga(write_file(dir, "card.tga", c.bytes).c_str(), palette);
    // An assertion, not an expectation, because the lines after it read through the pointer. The
    // caller owns the bitmap and destroys it.
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, c.w);
    EXPECT_EQ(picture->h, c.h);
    destroy_bitmap(picture);
  }
  // The packed rows hold what the plain ones do.
  PALETTE palette;
  BITMAP* packed = load_checked_tga(write_file(dir, "a.tga", rle_mapped_tga()).c_str(), palette);
  ASSERT_NE(packed, nullptr);
  // Column 3 is the last of each row, so a run that was unpacked too short would show: the rows
  // must read 1, 2 and 3.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(getpixel(packed, 3, y), 1 + y) << y;
  destroy_bitmap(packed);
}

TEST(WavCheck, RefusesEveryDamageTheLoaderWouldTrustBlindly) {
  const Damage cases[] = {
      // Asked the library for a 2 GiB sample.
      {"a data length of 0x80000000",
       [] {
         Bytes b = wav(1, 8, 8000, 100);
         put32(b, WAV_DATA_AT + 4, 0x80000000u);
         return b;
       }},
      {"a data length one past the file",
       [] {
         Bytes b = wav(1, 8, 8000, 100);
         put32(b, WAV_DATA_AT + 4, 101);
         // The RIFF length is raised too, so the two lengths agree with each other and only the
         // real size of the file contradicts them.
         put32(b, 4, 36 + 101);
         return b;
       }},
      {"sound data beyond the cap",
       [] {
         // A frame of 8-bit mono is one byte, so the data is two bytes past the cap, and all of it
         // is really in the file.
         const std::uint32_t frames = std::uint32_t(WAV_MAX_DATA_BYTES) + 2;
         return wav(1, 8, 8000, frames);
       }},
      {"no RIFF",
       [] {
         Bytes b = wav(1, 8, 8000, 100);
         b[0] = 'X';
         return b;
       }},
      {"no WAVE",
       [] {
         Bytes b = wav(1, 8, 8000, 100);
         b[11] = 'X';
         return b;
       }},
      {"a RIFF length past the file",
       [] {
         Bytes b = wav(1, 8, 8000, 100);
         put32(b, 4, 0xfffffff0u);
         return b;
       }},
      {"floating-point sound",
       [] {
         Bytes b = wav(1, 16, 8000, 100);
         put16(b, WAV_FMT_AT, 3);
         return b;
       }},
      {"an extensible format tag",
       [] {
         Bytes b = wav(1, 16, 8000, 100);
         put16(b, WAV_FMT_AT, 0xfffe);
         return b;
       }},
      {"no channels",
       [] {
         Bytes b = wav(1, 8, 8000, 100);
         put16(b, WAV_FMT_AT + 2, 0);
         return b;
       }},
      {"three channels",
       [] {
         // The 99 bytes divide evenly into 33 frames of three channels, so the length gives no
         // reason to refuse. The 24-bit case below uses 99 for the same purpose.
         Bytes b = wav(1, 8, 8000, 99);
         put16(b, WAV_FMT_AT + 2, 3);
         return b;
       }},
      {"24-bit samples",
       [] {
         Bytes b = wav(1, 8, 8000, 99);
         put16(b, WAV_FMT_AT + 14, 24);
         return b;
       }},
      {"a rate of 0",
       [] {
         Bytes b = wav(1, 8, 8000, 100);
         put32(b, WAV_FMT_AT + 4, 0);
         return b;
       }},
      {"a rate of 4 000 000",
       [] {
         Bytes b = wav(1, 8, 8000, 100);
         put32(b, WAV_FMT_AT + 4, 4000000);
         return b;
       }},
      {"a format chunk of 14 bytes",
       [] {
         Bytes b = wav(1, 8, 8000, 100);
         // At 14 bytes the chunk ends just before the bits-per-sample field, which the check
         // needs.
         put32(b, 16, 14);
         return b;
       }},
      {"the data before the format",
       [] {
         const Bytes good = wav(1, 8, 8000, 100);
         // The 12-byte RIFF header stays first and the two chunks change places. The total is the
         // same, so the RIFF length remains right.
         Bytes b(good.begin(), good.begin() + 12);
         b.insert(b.end(), good.begin() + WAV_DATA_AT, good.end());
         b.insert(b.end(), good.begin() + 12, good.begin() + WAV_DATA_AT);
         return b;
       }},
      {"no data chunk",
       [] {
         Bytes b = wav(1, 8, 8000, 100);
         b.resize(WAV_DATA_AT);
         put32(b, 4, WAV_DATA_AT - 8);
         return b;
       }},
      {"a second data chunk",
       [] {
         Bytes b = wav(1, 8, 8000, 100);
         append(b, "data");
         append32(b, 2);
         append16(b, 0x8080);
         // The RIFF length is made to cover the added chunk; otherwise the chunk would lie outside
         // the RIFF and the case would test something else.
         put32(b, 4, std::uint32_t(b.size() - 8));
         return b;
       }},
      {"a second format chunk",
       [] {
         const Bytes good = wav(1, 8, 8000, 100);
         // The first 36 bytes end after the format chunk, and the copy from 12 on brings the
         // format again and then the sound.
         Bytes b(good.begin(), good.begin() + WAV_DATA_AT);
         b.insert(b.end(), good.begin() + 12, good.end());
         put32(b, 4, std::uint32_t(b.size() - 8));
         return b;
       }},
      {"no sound at all", [] { return wav(1, 8, 8000, 0); }},
      {"16-bit data of an odd length",
       [] {
         Bytes b = wav(1, 16, 8000, 100);
         // 199 bytes are 99 samples and a half. The 200th byte is left as the padding RIFF puts
         // after a chunk of odd length, so the chunks themselves still fit the file.
         put32(b, WAV_DATA_AT + 4, 199);
         return b;
       }},
      // The library reads the four as a chunk's name and its length as -1.
      {"a chunk header cut after its name",
       [] {
         Bytes b = wav(1, 8, 8000, 100);
         append(b, "data");
         put32(b, 4, std::uint32_t(b.size() - 8));
         return b;
       }},
      {"cut short", [] { return Bytes{'R', 'I', 'F', 'F', 4, 0, 0}; }},
  };
  for (const Damage& c : cases) {
    const Bytes bytes = c.make();
    EXPECT_NE(check_wav(bytes.data(), bytes.size()), "") << c.what;
  }
}

// The reason is shown on a terminal: no byte of a damaged file goes there.
TEST(WavCheck, NamesAChunkInPrintableLettersOnly) {
  Bytes b = wav(1, 8, 8000, 100);
  // An escape byte and a byte above ASCII stand around two printable ones. In the reason each of
  // the two must become a question mark, while the bracket and the digit stay.
  const unsigned char odd[] = {0x1b, '[', '2', 0xe6};
  std::copy(odd, odd + 4, b.begin() + WAV_DATA_AT);
  // A length past the end is what makes the check name the chunk; 0xfffffff0 is the 4294967280 in
  // the text.
  put32(b, WAV_DATA_AT + 4, 0xfffffff0u);
  EXPECT_EQ(check_wav(b.data(), b.size()),
            "its chunk \"?[2?\" of 4294967280 bytes runs past the end of the file");
}

TEST(WavCheck, LetsGoodSoundsThroughAndTheyLoadWhole) {
  ScratchDir dir;
  ASSERT_TRUE(dir.made());
  Bytes with_list = wav(2, 16, 44100, 50);
  {
    // A chunk the game does not read, before the sound.
    Bytes list;
    append(list, "LIST");
    append32(list, 4);
    append(list, "INFO");
    // The 12 bytes go between the format and the data, which moves the data chunk to 48. The RIFF
    // length becomes 44 + 200 + 12 - 8 = 248.
    with_list.insert(with_list.begin() + WAV_DATA_AT, list.begin(), list.end());
    put32(with_list, 4, std::uint32_t(with_list.size() - 8));
  }
  struct Case {
    std::string what;
    Bytes bytes;
    long frames;
  };
  std::vector<Case> cases = {
      {"8-bit mono", wav(1, 8, 8000, 100), 100},
      {"16-bit stereo", wav(2, 16, 48000, 30), 30},
      {"an unknown chunk before the data", with_list, 50},
  };
  for (const char* name : {"peng.wav", "up.wav", "paper.wav", "orc.wav"}) {
    const Bytes shipped = read_bytes(RUN_DIR + "/" + name);
    // This count holds for a 44-byte header and two bytes a frame: a file of 2044 bytes has 1000
    // frames. A shipped sound with another chunk or frame size needs its own number here.
    cases.push_back({name, shipped, long((shipped.size() - 44) / 2)});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(check_wav(c.bytes.data(), c.bytes.size()), "");
    SAMPLE* sample = load_checked_wav(write_file(dir, "sound.wav", c.bytes).c_str());
    ASSERT_NE(sample, nullptr);
    // The library counts a sample's length in frames, not bytes, so the 120 bytes of 30 stereo
    // frames give 30.
    EXPECT_EQ(long(sample->len), c.frames);
    destroy_sample(sample);
  }
}

// A damaged file is no file: null, and one line on stderr naming it and why,
// once however often it is loaded. A missing one says nothing.
TEST(MediaLoad, ADamagedFileIsMissingWithOneLineNamingIt) {
  ScratchDir dir;
  ASSERT_TRUE(dir.made());
  Bytes card = mapped_tga();
  put16(card, 5, 65535);
  write_file(dir, "allegro.tga", card);
  Bytes sound = wav(1, 8, 8000, 100);
  put32(sound, WAV_DATA_AT + 4, 0x80000000u);
  write_file(dir, "peng.wav", sound);
  const std::string err = dir / "stderr";

  // The directory change and the redirected stderr belong to the whole process, so a child takes
  // them on and the test program keeps its own.
  const pid_t child = fork();
  if (child == 0) {
    // Status 3 tells a failed set-up from 1, a load that gave something. _exit leaves without
    // running the exit handlers inherited from the test program.
    if (chdir(dir.path().c_str()) != 0 || !freopen(err.c_str(), "w", stderr)) _exit(3);
    PALETTE palette;
    bool all_null = true;
    // Three rounds show that a repeated load adds no line. up.wav is never written to the
    // directory, so it stands for the missing file.
    for (int i = 0; i < 3; ++i) {
      all_null = all_null && !load_checked_tga("allegro.tga", palette);
      all_null = all_null && !load_checked_wav("peng.wav");
      all_null = all_null && !load_checked_wav("up.wav");
    }
    // _exit does not flush stdio, so anything still buffered would be lost to the parent.
    std::fflush(stderr);
    _exit(all_null ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(err);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Six loads of damaged files and three of a missing one leave just two lines, in the order of
  // the first loads.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Zirkulon: allegro.tga is not used: its colour map has 65535 entries from 0, more "
            "than 256.");
  EXPECT_EQ(lines[1],
            "Zirkulon: peng.wav is not used: its chunk \"data\" of 2147483648 bytes runs past the "
            "end of the file.");
}

}  // namespace
