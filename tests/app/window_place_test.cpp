#include "app/display/window_place.h"

#include <gtest/gtest.h>

namespace {

constexpr int DESKTOP_W = 1920, DESKTOP_H = 1080;

}  // namespace

// A new size keeps the window's centre, unless that would put a part of it
// off the desktop: then it moves in just enough.
TEST(WindowPlace, ANewSizeKeepsTheCentreAndTheWindowOnTheDesktop) {
  struct Case {
    const char* what;
    WindowRect before;
    int size;
    int x, y;
  };
  const Case cases[] = {
      {"larger, room around", {300, 200, 400, 400}, 800, 100, 0},
      {"smaller", {100, 0, 800, 800}, 400, 300, 200},
      {"larger at the top left", {0, 0, 400, 400}, 800, 0, 0},
      {"larger at the bottom right", {1500, 660, 400, 400}, 800, 1120, 280},
      {"as large as the desktop's height", {700, 300, 400, 400}, 1080, 360, 0},
  };
  for (const Case& c : cases) {
    const WindowRect after = resized_about_centre(c.before, c.size, c.size, DESKTOP_W, DESKTOP_H);
    EXPECT_EQ(after.x, c.x) << c.what;
    EXPECT_EQ(after.y, c.y) << c.what;
    EXPECT_EQ(after.width, c.size) << c.what;
    EXPECT_EQ(after.height, c.size) << c.what;
  }
}

TEST(WindowPlace, AnUnknownDesktopMovesOnlyAboutTheCentre) {
  const WindowRect after = resized_about_centre({1500, 900, 400, 400}, 800, 800, 0, 0);
  EXPECT_EQ(after.x, 1300);
  EXPECT_EQ(after.y, 700);
}

// The pointer goes to the same spot of a picture of another size, and one
// beside the picture (on the black of full screen) to its nearest edge.
TEST(WindowPlace, ThePointerKeepsItsSpotWithinThePicture) {
  struct Case {
    int at, from, to, spot;
  };
  const Case cases[] = {
      {760, 800, 400, 380}, {380, 400, 800, 760}, {0, 800, 400, 0},     {799, 800, 400, 399},
      {-80, 800, 400, 0},   {900, 800, 400, 399}, {200, 400, 400, 200}, {10, 0, 400, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(same_spot(c.at, c.from, c.to), c.spot) << c.at << " of " << c.from << " in " << c.to;
}
