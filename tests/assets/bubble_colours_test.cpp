// The five bubble colours of the generated game palette must stay apart for
// every eye: normal vision and the three dichromacies, and in greyscale.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/media/images.h"
#include "app/media/palette_indices.h"
#include "colour_vision.h"

namespace {

using colour::Lab;
using colour::Srgb;

const std::string RUN_DIR = ZIRK_RUN_DIR;

// The distances the eyes must keep between any two bubble colours.
constexpr double GOAL_NORMAL = 25;
constexpr double GOAL_DICHROMATIC = 15;
constexpr double GOAL_LIGHTNESS_STEP = 8;
// Vivid on the dark background.
constexpr double GOAL_LIGHTNESS = 45;
constexpr double GOAL_CHROMA = 35;

TEST(Ciede2000, MatchesThePublishedCheckValues) {
  struct Case {
    Lab x, y;
    double expected;
  };
  const Case table[] = {
      {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
      {{50, 3.1571, -77.2803}, {50, 0, -82.7485}, 2.8615},
      {{50, 2.8361, -74.0200}, {50, 0, -82.7485}, 3.4412},
      {{50, 0, 0}, {50, -1, 2}, 2.3669},
      {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
      {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
      {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
      {{50, 2.5, 0}, {58, 24, 15}, 19.4535},
  };
  for (const Case& c : table) {
    EXPECT_NEAR(colour::ciede2000(c.x, c.y), c.expected, 5e-5)
        << "L " << c.y.L << " a " << c.y.a << " b " << c.y.b;
    EXPECT_NEAR(colour::ciede2000(c.y, c.x), c.expected, 5e-5) << "the other way round";
  }
}

// The whole chain, simulation, CIELAB and distance, on a set whose figures
// are published: Okabe and Ito's colour-blind-safe five.
TEST(ColourVision, GivesTheReferenceFiguresOfTheOkabeItoSet) {
  const std::vector<Srgb> okabe_ito = {
      {213, 94, 0}, {240, 228, 66}, {0, 158, 115}, {0, 114, 178}, {204, 121, 167}};
  const colour::SetFigures f = colour::measure(okabe_ito);
  EXPECT_NEAR(f.closest[colour::NORMAL].distance, 37.0, 0.05);
  EXPECT_NEAR(f.closest[colour::PROTANOPIA].distance, 12.2, 0.05);
  EXPECT_NEAR(f.closest[colour::DEUTERANOPIA].distance, 15.9, 0.05);
  EXPECT_NEAR(f.closest[colour::TRITANOPIA].distance, 12.4, 0.05);
  EXPECT_NEAR(f.smallest_lightness_step, 3.3, 0.05);
  // Pure primaries land where sRGB puts them, and a dichromat sees no hue in
  // the colour pair its eyes confuse most.
  const Lab red = colour::seen_as({255, 0, 0}, colour::NORMAL);
  EXPECT_NEAR(red.L, 53.24, 0.01);
  EXPECT_NEAR(red.a, 80.09, 0.01);
  EXPECT_NEAR(red.b, 67.20, 0.01);
  const Lab white = colour::seen_as({255, 255, 255}, colour::DEUTERANOPIA);
  EXPECT_NEAR(white.L, 100, 0.01);
  EXPECT_NEAR(colour::chroma(white), 0, 0.05);
}

// The bubble colours as the game shows them: the 6-bit palette entries widened
// to 8 bits by the library's own table, as its X11 8-bit mode does.
std::vector<Srgb> displayed_bubble_colours() {
  DATAFILE* data = load_datafile((RUN_DIR + "/gfx.dat").c_str());
  if (!data) return {};
  const RGB* pal = static_cast<const RGB*>(data[OBJ_GAME_PALETTE].dat);
  std::vector<Srgb> colours;
  for (int k = 1; k <= BUBBLE_COLOURS; ++k) {
    const RGB& c = pal[bubble_colour(k)];
    colours.push_back({_rgb_scale_6[c.r], _rgb_scale_6[c.g], _rgb_scale_6[c.b]});
  }
  unload_datafile(data);
  return colours;
}

TEST(BubbleColours, StayApartForEveryEye) {
  const std::vector<Srgb> colours = displayed_bubble_colours();
  ASSERT_EQ(colours.size(), std::size_t(BUBBLE_COLOURS)) << "cannot load " << RUN_DIR << "/gfx.dat";
  const colour::SetFigures f = colour::measure(colours);
  for (int v = 0; v < colour::VISION_COUNT; ++v) {
    const colour::Pair& p = f.closest[v];
    const double goal = v == colour::NORMAL ? GOAL_NORMAL : GOAL_DICHROMATIC;
    std::printf("%-14s closest pair: colours %d and %d, %.1f apart\n",
                colour::vision_name(colour::Vision(v)), p.first + 1, p.second + 1, p.distance);
    EXPECT_GE(p.distance, goal) << colour::vision_name(colour::Vision(v)) << ": colours "
                                << p.first + 1 << " and " << p.second + 1;
  }
  std::printf("smallest lightness step: %.1f\n", f.smallest_lightness_step);
  EXPECT_GE(f.smallest_lightness_step, GOAL_LIGHTNESS_STEP);
}

TEST(BubbleColours, AreLightAndVividOnTheDarkBackground) {
  const std::vector<Srgb> colours = displayed_bubble_colours();
  ASSERT_EQ(colours.size(), std::size_t(BUBBLE_COLOURS)) << "cannot load " << RUN_DIR << "/gfx.dat";
  for (int k = 0; k < BUBBLE_COLOURS; ++k) {
    const Lab c = colour::seen_as(colours[k], colour::NORMAL);
    std::printf("colour %d: L* %.1f, chroma %.1f\n", k + 1, c.L, colour::chroma(c));
    EXPECT_GE(c.L, GOAL_LIGHTNESS) << "colour " << k + 1;
    EXPECT_GE(colour::chroma(c), GOAL_CHROMA) << "colour " << k + 1;
  }
}

}  // namespace
