// The game-over sequence when memory has run out: its copies of the game's
// last frame cannot be made, and it says so instead of drawing through them.
#include <gtest/gtest.h>

#include <allegro.h>

#include <new>

#include "app/media/images.h"
#include "play/game_over.h"
#include "support/stand_in_art.h"

namespace {

// The library has no drawing routines for this depth, so every new bitmap
// fails as it would when memory runs out.
constexpr int DEPTH_WITHOUT_BITMAPS = 3;

class NoNewBitmaps {
 public:
  NoNewBitmaps() : depth_(get_color_depth()) { set_color_depth(DEPTH_WITHOUT_BITMAPS); }
  ~NoNewBitmaps() { set_color_depth(depth_); }
  NoNewBitmaps(const NoNewBitmaps&) = delete;
  NoNewBitmaps& operator=(const NoNewBitmaps&) = delete;

 private:
  int depth_;
};

TEST(GameOverMemory, AFailedCopyOfTheLastFrameIsOutOfMemory) {
  StandInArt art;
  const NoNewBitmaps no_bitmaps;
  ASSERT_EQ(copy_bitmap(g_back_buffer), nullptr) << "the copy does not fail here";
  EXPECT_THROW(GameOverScreen sequence(g_images[SLOT_GAME_OVER_PICTURE]), std::bad_alloc);
}

}  // namespace
