// The grid and its columns: construction, the opening deal, the cell store
// with its colour counts and shadow pixels, heights, grabbing and throwing.
#include "board/board.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "app/media/images.h"
#include "app/media/palette_indices.h"
#include "board/board_rules.h"

using namespace board_rules;

Board::Board(int n, std::uint32_t seed) : random(seed) {
  if (n < MIN_BOARD_SIZE || n > MAX_BOARD_SIZE) {
    throw std::invalid_argument("Board size " + std::to_string(n) + " is outside " +
                                std::to_string(MIN_BOARD_SIZE) + "-" +
                                std::to_string(MAX_BOARD_SIZE));
  }
  column_count = n;
  row_count = n;
  // Rows from row_count up are storage: a throw may run past the visible grid, so its bubbles need
  // real cells until the height is judged. With n = 10, rows 0-9 are visible and 10-19 are
  // storage.
  storage_rows = 2 * n;

  const std::size_t cell_total = static_cast<std::size_t>(column_count) * storage_rows;
  cells.assign(cell_total, 0);
  states.assign(cell_total, STATE_IDLE);
  heights.assign(column_count, 0);
  column_offsets.assign(column_count, 0);
  column_dirty = std::make_unique<bool[]>(column_count);

  // The only draws of construction: one offset per column, left to right.
  for (int c = 0; c < column_count; ++c) column_offsets[c] = random.below(COLUMN_OFFSET_CHOICES);

  shadow.reset(create_bitmap_ex(8, column_count, storage_rows));
  if (!shadow) {
    throw std::runtime_error("Board: unable to create the " + std::to_string(column_count) + " x " +
                             std::to_string(storage_rows) + " shadow bitmap");
  }
  clear_bitmap(shadow.get());
}

Board::~Board() = default;

// Keeps the caller's array without owning it, and rebuilds one sprite per colour through a memory
// copy of the same depth, so the blit converts no pixels.
void Board::set_bubble_images(BITMAP** images) {
  bubble_images = images;
  bubble_sprites.clear();
  for (int k = 0; k < BUBBLE_COLOURS; ++k) {
    BITMAP* image = images[k];
    // Run-length sprites are made from memory bitmaps only.
    BitmapPtr copy(create_bitmap_ex(bitmap_color_depth(image), image->w, image->h));
    if (!copy) throw std::bad_alloc();
    blit(image, copy.get(), 0, 0, 0, 0, image->w, image->h);
    RleSpritePtr sprite(get_rle_sprite(copy.get()));
    if (!sprite) throw std::bad_alloc();
    bubble_sprites.push_back(std::move(sprite));
  }
}

// Storage rows are cleared too: they are empty whenever the game calls this,
// and a caller that deals again after an overflow still gets true counters.
void Board::clear() {
  std::fill(cells.begin(), cells.end(), 0);
  std::fill(states.begin(), states.end(), STATE_IDLE);
  std::fill(heights.begin(), heights.end(), 0);
  clear_bitmap(shadow.get());
  for (std::int32_t& count : colour_counts) count = 0;
  // The loop above resets heights but not tallest; dropping the flag makes the next update_heights
  // work out both again.
  heights_known = false;
}

void Board::fill_opening() {
  clear();
  const int tallest_allowed = row_count - DEAL_HEADROOM;
  // remaining counts bubbles, not groups: it starts at the number of visible cells divided by
  // DEAL_GROUP. A last group is dealt whole even when fewer remain.
  for (int remaining = column_count * row_count / DEAL_GROUP; remaining > 0;
       remaining -= DEAL_GROUP) {
    // One colour draw, then a column draw for each bubble, repeated while the column is too tall.
    // Changing this order changes the deal a seed gives. The redraw ends only because some column
    // is still below tallest_allowed.
    const int colour = random.below(BUBBLE_COLOURS) + 1;
    for (int i = 0; i < DEAL_GROUP; ++i) {
      int column = random.below(column_count);
      while (heights[column] >= tallest_allowed) column = random.below(column_count);
      add_to_column(column, colour, 1);
    }
  }
}

// Keeps cells, colour counts and shadow pixel in step, so a bubble written past it would leave
// them disagreeing. value indexes colour_counts and must be 0-5. Rows outside the storage are
// dropped silently, which add_to_column relies on when a height is below 0. heights is left to the
// caller.
void Board::set_cell(int column, int row, int value) {
  if (column < 0 || column >= column_count || row < 0 || row >= storage_rows) return;
  std::int32_t& stored = cells[index(column, row)];
  --colour_counts[stored];
  stored = value;
  ++colour_counts[value];
  _putpixel(shadow.get(), column, row, value);
  heights_known = false;
}

// States exist for the visible rows only; storage rows stay idle.
void Board::set_state(int column, int row, int value) {
  if (column < 0 || column >= column_count || row < 0 || row >= row_count) return;
  states[index(column, row)] = value;
}

// Mid-resolution heights can run below the true one, even below 0.
int Board::foot_colour(int column) const {
  const int height = heights[column];
  if (height <= 0) return -1;
  return cell(column, height - 1);
}

// Appends at the foot and tracks the height as it goes, storage rows included. The height stops at
// storage_rows - 1: with 20 storage rows it stays at 19, and further bubbles overwrite row 19.
void Board::add_to_column(int column, int colour, int count) {
  for (int i = 0; i < count; ++i) {
    set_cell(column, heights[column], colour);
    if (heights[column] < storage_rows - 1) ++heights[column];
    if (heights[column] > tallest) tallest = heights[column];
  }
  heights_known = false;
}

void Board::update_heights() {
  if (heights_known) return;
  tallest = 0;
  for (int c = 0; c < column_count; ++c) {
    heights[c] = 0;
    // Searches up from the last visible row, so gaps nearer row 0 still count towards the height
    // and storage rows do not: bubbles in rows 0 and 3 alone give 4.
    for (int r = row_count - 1; r >= 0; --r) {
      if (cell(c, r) != 0) {
        heights[c] = r + 1;
        if (heights[c] >= tallest) tallest = heights[c];
        break;
      }
    }
  }
  heights_known = true;
}

int Board::grab(int column) {
  if (column < 0 || column >= column_count) return 0;
  const int colour = foot_colour(column);
  // Covers both the -1 of a column without height and the 0 of an emptied foot cell.
  if (colour <= 0) return 0;
  int count = 0;
  for (int row = heights[column] - 1; row >= 0 && cell(column, row) == colour; --row) {
    set_cell(column, row, 0);
    ++count;
  }
  // set_cell left heights at the old foot, so they are recomputed before the next grab or throw
  // reads them.
  update_heights();
  // Three bubbles of colour 2 give (2 << 16) + 3 = 131075; 0 can only mean that nothing was taken.
  return count + (colour << GRAB_COLOUR_SHIFT);
}

bool Board::throw_bubbles(int column, int colour, int count) {
  if (column < 0 || column >= column_count || colour < 1 || colour > BUBBLE_COLOURS || count < 1)
    return true;
  chain = 0;
  add_to_column(column, colour, count);
  // Runs after the bubbles are in place, as it looks at the column they landed in.
  check_thrown_run(column);
  // Judged before anything can pop: an overlong column loses even if it matched.
  return heights[column] < row_count;
}

// Hands over the points gathered since the last call and zeroes them, so none is reported twice;
// take_pop_count does the same for pops.
int Board::take_score_gain() {
  const int gain = pending_score;
  pending_score = 0;
  return gain;
}

int Board::take_pop_count() {
  const int pops = pending_pops;
  pending_pops = 0;
  return pops;
}

// cell and state index their vectors unchecked, so the public views call this first.
void Board::check_cell_range(int column, int row) const {
  if (column < 0 || column >= column_count || row < 0 || row >= storage_rows) {
    throw std::out_of_range("Board cell (" + std::to_string(column) + ", " + std::to_string(row) +
                            ") is outside the grid");
  }
}

void Board::check_column_range(int column) const {
  if (column < 0 || column >= column_count) {
    throw std::out_of_range("Board column " + std::to_string(column) + " is outside the grid");
  }
}

int Board::cell_at(int column, int row) const {
  check_cell_range(column, row);
  return cell(column, row);
}

int Board::state_at(int column, int row) const {
  check_cell_range(column, row);
  return state(column, row);
}

int Board::height_of(int column) const {
  check_column_range(column);
  return heights[column];
}

int Board::colour_count(int colour) const {
  if (colour < 0 || colour > BUBBLE_COLOURS)
    throw std::out_of_range("Board colour " + std::to_string(colour));
  // Colour 0 is accepted but is no count of empty cells: clear zeroes it and set_cell takes one
  // off for each cell filled, so three bubbles on a cleared board give -3.
  return colour_counts[colour];
}

int Board::column_offset(int column) const {
  check_column_range(column);
  return column_offsets[column];
}

void Board::load_cells(const std::vector<std::int32_t>& visible) {
  if (visible.size() != static_cast<std::size_t>(column_count) * row_count) {
    throw std::invalid_argument("Board::load_cells needs " +
                                std::to_string(column_count * row_count) + " cells, got " +
                                std::to_string(visible.size()));
  }
  // Every value is checked before clear, so a rejected position leaves the board as it was.
  for (std::int32_t v : visible) {
    if (v < 0 || v > BUBBLE_COLOURS)
      throw std::invalid_argument("Board::load_cells: cell value " + std::to_string(v));
  }
  clear();
  for (int r = 0; r < row_count; ++r)
    for (int c = 0; c < column_count; ++c) set_cell(c, r, visible[index(c, r)]);
  // Drops what an unfinished resolution left behind, which would otherwise act on the new cells.
  for (int c = 0; c < column_count; ++c) column_dirty[c] = false;
  busy = false;
  delay = 0;
  chain = 0;
  update_heights();
}
