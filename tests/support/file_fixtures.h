// Folders and odd files for the tests of file reading and writing.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

// A fresh folder of a test's own under the test temporary directory, removed
// with everything in it when the test ends.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = ::testing::TempDir() + "zirk_scratch_XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    // A test may have taken away the right to write here.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool made() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A FIFO that already holds `bytes` and has a writer, so that code which
// wrongly opens and reads it gets those bytes instead of waiting forever: the
// test then fails rather than hangs.
class PrimedFifo {
 public:
  PrimedFifo(const std::string& path, const std::string& bytes) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd_ >= 0 && write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~PrimedFifo() {
    if (fd_ >= 0) close(fd_);
  }
  PrimedFifo(const PrimedFifo&) = delete;
  PrimedFifo& operator=(const PrimedFifo&) = delete;

  bool made() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
