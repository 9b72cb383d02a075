// The two checks of a length in the file against the bytes left (the TGA's
// identifier and colour map before its pixels, a WAV chunk's length), at
// their bound and one byte either side. The bytes end at an unreadable page,
// so a check that lets one byte too many through and reads on faults here.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/media/media_check.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A copy of `bytes` whose last byte is the last of a readable page.
class AtTheEdge {
 public:
  explicit AtTheEdge(const Bytes& bytes) : size_(bytes.size()) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t readable = (size_ + page - 1) / page * page;
    length_ = readable + page;
    void* map = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return;
    map_ = static_cast<unsigned char*>(map);
    if (mprotect(map_ + readable, page, PROT_NONE) != 0) return;
    data_ = map_ + readable - size_;
    if (size_ > 0) std::memcpy(data_, bytes.data(), size_);
  }
  ~AtTheEdge() {
    if (map_) munmap(map_, length_);
  }
  AtTheEdge(const AtTheEdge&) = delete;
  AtTheEdge& operator=(const AtTheEdge&) = delete;

  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  std::size_t length_ = 0;
  unsigned char* map_ = nullptr;
  unsigned char* data_ = nullptr;
};

void put16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = v & 0xff;
  b[at + 1] = (v >> 8) & 0xff;
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xff;
}
void append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
void append32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}

constexpr std::size_t TGA_HEADER = 18;
constexpr int TGA_ID_BYTES = 5;
constexpr int TGA_MAP_ENTRIES = 4;
constexpr int TGA_MAP_ENTRY_BYTES = 3;
// Where a colour-mapped 2 x 2 card's pixels begin.
constexpr std::size_t TGA_PIXELS_AT =
    TGA_HEADER + TGA_ID_BYTES + TGA_MAP_ENTRIES * TGA_MAP_ENTRY_BYTES;

// The card's header, identifier and colour map, cut or padded to `size`.
Bytes tga_of_size(std::size_t size, bool run_length) {
  Bytes b(TGA_HEADER, 0);
  b[0] = TGA_ID_BYTES;
  b[1] = 1;
  b[2] = run_length ? 9 : 1;
  put16(b, 5, TGA_MAP_ENTRIES);
  b[7] = 8 * TGA_MAP_ENTRY_BYTES;
  put16(b, 12, 2);
  put16(b, 14, 2);
  b[16] = 8;
  b.resize(size, 1);
  return b;
}

struct TgaCase {
  const char* what;
  std::size_t size;
  bool run_length;
  std::string reason;
};

TEST(MediaBounds, TheCardsPixelsBeginWithinTheFile) {
  const TgaCase cases[] = {
      {"one byte short of the pixels", TGA_PIXELS_AT - 1, false, "it ends inside its colour map"},
      {"ending where the pixels begin", TGA_PIXELS_AT, false,
       "it holds 0 of its 4 bytes of pixel data"},
      {"one byte of pixels", TGA_PIXELS_AT + 1, false, "it holds 1 of its 4 bytes of pixel data"},
      {"packed, one byte short of the pixels", TGA_PIXELS_AT - 1, true,
       "it ends inside its colour map"},
      {"packed, ending where the pixels begin", TGA_PIXELS_AT, true,
       "the pixel data stops in row 0"},
      {"packed, one packet header", TGA_PIXELS_AT + 1, true, "the pixel data stops in row 0"},
  };
  for (const TgaCase& c : cases) {
    const AtTheEdge bytes(tga_of_size(c.size, c.run_length));
    ASSERT_NE(bytes.data(), nullptr);
    EXPECT_EQ(check_tga(bytes.data(), bytes.size()), c.reason) << c.what;
  }
}

constexpr std::uint32_t WAV_SAMPLES = 100;

// 8-bit mono, its data chunk the file's last, of the length given.
Bytes wav_with_data_length(std::uint32_t length) {
  Bytes b;
  append(b, "RIFF");
  append32(b, 0);
  append(b, "WAVEfmt ");
  append32(b, 16);
  const unsigned char format[] = {1, 0, 1, 0, 0x40, 0x1f, 0, 0, 0x40, 0x1f, 0, 0, 1, 0, 8, 0};
  b.insert(b.end(), std::begin(format), std::end(format));
  append(b, "data");
  append32(b, length);
  b.insert(b.end(), WAV_SAMPLES, 0x80);
  // The RIFF length is the file's own, so only the chunk's can be wrong.
  put32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
  return b;
}

TEST(MediaBounds, ASoundsLastChunkEndsWithinTheFile) {
  const struct {
    const char* what;
    std::uint32_t length;
    std::string reason;
  } cases[] = {
      // The byte left over is too short to be read as another chunk.
      {"one byte short of the end", WAV_SAMPLES - 1, ""},
      {"ending with the file", WAV_SAMPLES, ""},
      {"one byte past the end", WAV_SAMPLES + 1,
       "its chunk \"data\" of 101 bytes runs past the end of the file"},
  };
  for (const auto& c : cases) {
    const AtTheEdge bytes(wav_with_data_length(c.length));
    ASSERT_NE(bytes.data(), nullptr);
    EXPECT_EQ(check_wav(bytes.data(), bytes.size()), c.reason) << c.what;
  }
}

}  // namespace
