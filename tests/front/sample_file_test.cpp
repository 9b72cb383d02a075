// Samples are read only from regular files: whatever else stands at a sample's
// name is silence, and is never opened.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/base/resource.h"
#include "support/file_fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int SOUND_BYTES = 100;

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}

// A plain 8-bit mono WAV of 100 samples at 8000 Hz.
std::string tiny_wav() {
  std::string w = "RIFF";
  put32(w, 36 + SOUND_BYTES);
  w += "WAVEfmt ";
  put32(w, 16);
  put16(w, 1);     // PCM
  put16(w, 1);     // mono
  put32(w, 8000);  // samples per second
  put32(w, 8000);  // bytes per second
  put16(w, 1);     // block
  put16(w, 8);     // bits
  w += "data";
  put32(w, SOUND_BYTES);
  w += std::string(SOUND_BYTES, '\x80');
  return w;
}

// Counts opens of one name from the moment it is made.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool watching() const { return fd_ >= 0; }
  bool opened() const {
    alignas(inotify_event) char buffer[4096];
    return read(fd_, buffer, sizeof buffer) > 0;
  }

 private:
  int fd_;
};

class SampleFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.made()); }
  void write_wav(const std::string& name) const {
    std::ofstream(dir_ / name, std::ios::binary) << tiny_wav();
  }
  ScratchDir dir_;
};

TEST_F(SampleFiles, ARegularFileAndALinkToOneAreLoaded) {
  write_wav("pop.wav");
  fs::create_symlink("pop.wav", dir_.path() / "linked.wav");
  for (const char* name : {"pop.wav", "linked.wav"}) {
    const SamplePtr sample = load_sample_or_silence((dir_ / name).c_str());
    ASSERT_NE(sample, nullptr) << name;
    EXPECT_EQ(sample->len, static_cast<unsigned long>(SOUND_BYTES)) << name;
  }
}

// A FIFO with a writer and a WAV in it, so that a loader that wrongly opened
// it would not hang the test; the watch tells whether it was opened.
TEST_F(SampleFiles, SpecialFilesAreSilenceAndNeverOpened) {
  const struct {
    std::string name;
    std::function<void(const fs::path& at)> make;
  } cases[] = {
      {"Directory", [](const fs::path& at) { fs::create_directory(at); }},
      {"Fifo", nullptr},
  };
  for (const auto& c : cases) {
    const std::string at = dir_ / (c.name + ".wav");
    std::unique_ptr<PrimedFifo> fifo;
    if (c.make) {
      c.make(at);
    } else {
      fifo = std::make_unique<PrimedFifo>(at, tiny_wav());
      ASSERT_TRUE(fifo->made());
    }
    const OpenWatch watch(at);
    ASSERT_TRUE(watch.watching()) << c.name;
    EXPECT_EQ(load_sample_or_silence(at.c_str()), nullptr) << c.name;
    EXPECT_FALSE(watch.opened()) << c.name;
  }
}

TEST_F(SampleFiles, ADanglingLinkOrADeviceIsSilence) {
  fs::create_symlink("absent.wav", dir_.path() / "dangling.wav");
  fs::create_symlink("/dev/zero", dir_.path() / "device.wav");
  for (const char* name : {"dangling.wav", "device.wav", "missing.wav"})
    EXPECT_EQ(load_sample_or_silence((dir_ / name).c_str()), nullptr) << name;
}

}  // namespace
