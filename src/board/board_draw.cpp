// Paints the visible rows: each bubble with its colour's image, every column
// shifted by its own offset, burst frames over marked and burst cells.
#include <stdexcept>

#include "app/media/images.h"
#include "board/board.h"

namespace {
// Frames of the bubble strip are this size whatever the bubbles' pitch.
constexpr int BURST_FRAME_SIZE = BUBBLE_SIZE;
}  // namespace

void Board::draw(BITMAP* destination, int x, int y) const {
  if (!bubble_images) throw std::logic_error("Board::draw called before set_bubble_images");
  BITMAP* const strip = g_images[SLOT_BUBBLE_STRIP];
  const int pitch_x = bubble_images[0]->w;
  const int pitch_y = bubble_images[0]->h;
  for (int r = 0; r < row_count; ++r) {
    for (int c = 0; c < column_count; ++c) {
      const int cx = x + c * pitch_x;
      const int cy = y + r * pitch_y + column_offsets[c];
      const int v = cell(c, r);
      if (v > 0) draw_rle_sprite(destination, bubble_sprites[v - 1].get(), cx, cy);
      const int s = state(c, r);
      if (s == STATE_MARKED || s == STATE_BURST) {
        if (!strip) throw std::logic_error("Board::draw needs the bubble strip in g_images");
        masked_blit(strip, destination, s * BURST_FRAME_SIZE, 0, cx, cy, BURST_FRAME_SIZE,
                    BURST_FRAME_SIZE);
      }
    }
  }
}
