#include <allegro.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/splash.h"
#include "support/file_fixtures.h"

namespace {

// How the splash load ended in a child process working in `dir`.
enum class Load { CARD, NONE, HUNG };

constexpr auto GIVE_UP_AFTER = std::chrono::seconds(10);

// A load that waits forever must fail the test, not stall the suite, so it
// runs in a child that is killed when it takes too long.
Load load_in(const std::string& dir) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(3);
    PALETTE palette;
    _exit(load_splash_card(palette) ? 0 : 1);
  }
  const auto deadline = std::chrono::steady_clock::now() + GIVE_UP_AFTER;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return Load::HUNG;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Load::CARD : Load::NONE;
}

// Only a regular file is read as the card; anything else at its name is no
// card, at once (a FIFO with no writer would block the reader for good).
TEST(SplashCard, OnlyARegularFileIsRead) {
  struct Case {
    const char* what;
    void (*plant)(const std::string& path);
    Load expected;
  };
  const Case cases[] = {
      {"a picture",
       [](const std::string& path) {
         BITMAP* card = create_bitmap_ex(8, 8, 8);
         clear_to_color(card, 3);
         PALETTE palette;
         get_palette(palette);
         save_bitmap(path.c_str(), card, palette);
         destroy_bitmap(card);
       },
       Load::CARD},
      {"nothing", [](const std::string&) {}, Load::NONE},
      {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0644); }, Load::NONE},
      {"a folder", [](const std::string& path) { mkdir(path.c_str(), 0755); }, Load::NONE},
      {"a link to a device",
       [](const std::string& path) { EXPECT_EQ(symlink("/dev/zero", path.c_str()), 0); },
       Load::NONE},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(dir.made());
    c.plant(dir / SPLASH_FILE);
    EXPECT_EQ(load_in(dir.path().string()), c.expected) << c.what;
  }
}

}  // namespace
