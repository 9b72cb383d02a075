// What follows a throw: the run tests, group marking on the shadow bitmap,
// the passes that burst, close gaps and re-test, and the row push.
#include <algorithm>

#include "app/media/palette_indices.h"
#include "board/board.h"
#include "board/board_rules.h"

using namespace board_rules;

namespace {

// Ranked: a pass keeps the highest outcome met since its last finished burst.
enum PassOutcome { OUTCOME_NONE = 0, OUTCOME_LANDED = 1, OUTCOME_MOVED = 2 };

}  // namespace

// The shadow's pixels mirror the cells, so the library's fill finds the group:
// every bubble of the seed's colour joined to it by edges, across columns.
void Board::mark_group(int column, int row) {
  delay = PASS_DELAY;
  busy = true;
  BITMAP* surface = shadow.get();
  acquire_bitmap(surface);
  // A zero seed was marked, with its whole group, by an earlier re-test of this pass.
  if (_getpixel(surface, column, row) != 0) {
    floodfill(surface, column, row, SHADOW_MARK);
    // Row by row through the library's line access: one bank look-up per row
    // rather than per pixel, as _getpixel and _putpixel would do.
    for (int r = 0; r < storage_rows; ++r) {
      const uintptr_t line = bmp_write_line(surface, r);
      for (int c = 0; c < column_count; ++c) {
        if (bmp_read8(line + c) != SHADOW_MARK) continue;
        set_state(c, r, STATE_MARKED);
        bmp_write8(line + c, 0);
      }
    }
    bmp_unwrite_line(surface);
  }
  release_bitmap(surface);
}

// Only the foot counts: three of a colour higher up are left alone.
void Board::check_thrown_run(int column) {
  const int foot = heights[column] - 1;
  if (foot < 0) return;
  const int colour = cell(column, foot);
  if (colour == 0) return;
  int counted = 0;
  for (int row = foot; row >= 0 && counted < RUN_LENGTH && cell(column, row) == colour; --row)
    ++counted;
  if (counted == RUN_LENGTH) mark_group(column, foot - (RUN_LENGTH - 1));
}

// Finds the first run of three from the top, stepping over empty cells, and
// marks its group. True when the run was found, even if it was marked already.
bool Board::recheck_column(int column) {
  int last = 0;
  int run = 0;
  int seed_row = 0;
  const int end = std::min(heights[column], storage_rows);
  for (int row = 0; row < end && run < RUN_LENGTH; ++row) {
    const int v = cell(column, row);
    if (v == 0) continue;
    if (v != last) {
      last = v;
      run = 1;
    } else if (++run == RUN_LENGTH) {
      seed_row = row;
    }
  }
  if (run < RUN_LENGTH) return false;
  mark_group(column, seed_row);
  return true;
}

bool Board::update() {
  update_heights();
  if (!busy) return true;
  if (delay > 0) {
    --delay;
    return false;
  }

  ++chain;
  busy = false;
  bool stable = true;
  PassOutcome outcome = OUTCOME_NONE;
  // Top row first, so a bubble that moves up is not met again in this pass.
  for (int r = 0; r < row_count; ++r) {
    for (int c = 0; c < column_count; ++c) {
      switch (state(c, r)) {
        case STATE_MARKED:
          set_state(c, r, STATE_BURST);
          set_cell(c, r, 0);
          ++popped;
          ++pending_pops;
          pending_score += POINTS_PER_BUBBLE * chain;
          delay = PASS_DELAY;
          break;
        case STATE_BURST:
          outcome = OUTCOME_NONE;
          set_state(c, r, STATE_IDLE);
          column_dirty[c] = true;
          --heights[c];
          heights_known = false;
          break;
        case STATE_FALLING:
          outcome = std::max(outcome, OUTCOME_LANDED);
          if (r > 0 && cell(c, r - 1) == 0) {
            set_cell(c, r - 1, cell(c, r));
            set_cell(c, r, 0);
            set_state(c, r - 1, STATE_FALLING);
            set_state(c, r, STATE_IDLE);
            outcome = OUTCOME_MOVED;
          } else {
            set_state(c, r, STATE_IDLE);
          }
          break;
        default: continue;
      }
      stable = false;
      busy = true;
    }
  }

  if (stable) {
    update_heights();
    return true;
  }
  if (outcome != OUTCOME_NONE) sync_shadow();

  bool retest_marked = false;
  for (int c = 0; c < column_count; ++c) {
    if (!column_dirty[c]) continue;
    switch (outcome) {
      case OUTCOME_NONE: {
        bool below_gap = false;
        for (int r = 0; r < row_count; ++r) {
          if (cell(c, r) == 0) {
            below_gap = true;
          } else if (below_gap) {
            set_state(c, r, STATE_FALLING);
            delay = PASS_DELAY;
          }
        }
        break;
      }
      case OUTCOME_LANDED:
        column_dirty[c] = false;
        if (recheck_column(c)) retest_marked = true;
        break;
      case OUTCOME_MOVED: delay = PASS_DELAY; break;
    }
  }

  if (outcome != OUTCOME_LANDED) return false;
  if (retest_marked) {
    delay = RETEST_DELAY;
    return false;
  }
  // Still busy: the next tick runs one more pass, which finds nothing.
  delay = 0;
  update_heights();
  return true;
}

void Board::sync_shadow() {
  BITMAP* surface = shadow.get();
  acquire_bitmap(surface);
  for (int r = 0; r < storage_rows; ++r) {
    const uintptr_t line = bmp_write_line(surface, r);
    for (int c = 0; c < column_count; ++c) bmp_write8(line + c, cell(c, r));
  }
  bmp_unwrite_line(surface);
  release_bitmap(surface);
}

bool Board::push_column(int column) {
  const bool alive = heights[column] < row_count - PUSH_HEADROOM;
  const int lowest = std::min(heights[column], row_count - 1);
  for (int row = lowest; row >= 1; --row) set_cell(column, row, cell(column, row - 1));
  set_cell(column, 0, 0);
  set_state(column, 0, STATE_IDLE);
  // Capped like add_to_column, so pushes without an update in between cannot
  // carry the height past the storage rows.
  if (heights[column] < storage_rows - 1) ++heights[column];
  heights_known = false;
  return alive;
}

bool Board::push_row() {
  int absent = 0;
  for (int colour = 1; colour <= BUBBLE_COLOURS; ++colour)
    if (colour_counts[colour] == 0) ++absent;
  if (absent == BUBBLE_COLOURS) return true;

  bool alive = true;
  // Every column moves, even after one has lost the game.
  for (int c = 0; c < column_count; ++c)
    if (!push_column(c)) alive = false;
  // One draw per column, left to right.
  for (int c = 0; c < column_count; ++c) set_cell(c, 0, random.below(BUBBLE_COLOURS) + 1);
  sync_shadow();
  return alive;
}
