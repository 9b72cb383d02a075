// A quiet scope hides what the sound drivers print and nothing after it.
#include "app/base/quiet_stderr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Sends stderr to a scratch file for the test's length and reads it back.
class CapturedStderr : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string name =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zirk-stderr-XXXXXX";
    const int fd = ::mkstemp(name.data());
    ASSERT_GE(fd, 0);
    path_ = name;
    std::fflush(stderr);
    original_ = ::dup(STDERR_FILENO);
    ASSERT_GE(::dup2(fd, STDERR_FILENO), 0);
    ::close(fd);
  }
  void TearDown() override {
    std::fflush(stderr);
    ::dup2(original_, STDERR_FILENO);
    ::close(original_);
    ::unlink(path_.c_str());
  }
  std::string captured() {
    std::fflush(stderr);
    std::ifstream in(path_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void say(const char* text) {
    std::fputs(text, stderr);                      // buffered or not, through stdio ...
    EXPECT_EQ(::write(STDERR_FILENO, "|", 1), 1);  // ... and straight to the descriptor
  }

 private:
  std::string path_;
  int original_ = -1;
};

TEST_F(CapturedStderr, HidesOnlyWhatIsPrintedInsideTheScope) {
  say("before");
  QuietStderr::run([] { say("ALSA lib confmisc.c: cannot find card '0'\n"); });
  say("after");
  EXPECT_EQ(captured(), "before|after|");
}

TEST_F(CapturedStderr, ScopesCanFollowOneAnother) {
  QuietStderr::run([] { say("one"); });
  say("between");
  QuietStderr::run([] { say("two"); });
  say("end");
  EXPECT_EQ(captured(), "between|end|");
}

}  // namespace
