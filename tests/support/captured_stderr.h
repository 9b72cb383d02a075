// What the code under test writes on stderr, caught in a scratch file for as
// long as the catcher lives.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/file_fixtures.h"

class CapturedStderr {
 public:
  CapturedStderr() : file_(scratch_ / "stderr") {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    std::FILE* sink = std::fopen(file_.c_str(), "w");
    if (sink) {
      dup2(fileno(sink), STDERR_FILENO);
      std::fclose(sink);
    }
  }
  ~CapturedStderr() { restore(); }
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;

  // Everything written so far, one string a line.
  std::vector<std::string> lines() {
    std::fflush(stderr);
    std::ifstream in(file_);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  ScratchDir scratch_;
  std::string file_;
  int saved_ = -1;
};
