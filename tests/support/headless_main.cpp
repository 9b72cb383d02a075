// Test entry: Allegro without a display, so memory bitmaps, floodfill and the
// packfile routines work exactly as in the game.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

int main(int argc, char** argv) {
  if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) return 1;
  set_color_depth(8);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
