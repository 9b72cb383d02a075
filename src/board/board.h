// The puzzle board of one game: columns of bubbles hanging from row 0, the
// grab and the throw, the match/pop/fall resolution and the row push.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/base/random.h"
#include "app/base/resource.h"

class Board {
 public:
  // Cell states of the resolution.
  enum CellState { STATE_IDLE = 0, STATE_MARKED = 1, STATE_BURST = 2, STATE_FALLING = 3 };

  // grab packs its result: the count in the low 16 bits, the colour above them.
  static constexpr int GRAB_COLOUR_SHIFT = 16;
  static constexpr int GRAB_COUNT_MASK = 0xFFFF;
  static constexpr int grabbed_colour(int taken) { return taken >> GRAB_COLOUR_SHIFT; }
  static constexpr int grabbed_count(int taken) { return taken & GRAB_COUNT_MASK; }

  // Every random draw of the board (its column offsets, the opening deal, the
  // pushed rows) comes from its own generator, seeded with `seed`.
  // Throws std::invalid_argument for a size the opening deal cannot fill, and
  // std::runtime_error (or std::bad_alloc) when its storage cannot be made.
  explicit Board(int n, std::uint32_t seed = 1);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  void set_bubble_images(BITMAP** images);
  void fill_opening();
  // A column outside the board is ignored: grab returns 0 and throw_bubbles
  // (also given a colour outside 1-5 or a count below 1) returns true.
  int grab(int column);
  bool throw_bubbles(int column, int colour, int count);

  int columns() const { return column_count; }
  int rows() const { return row_count; }
  int max_height() const { return tallest; }
  int popped_total() const { return popped; }
  int take_score_gain();
  int take_pop_count();

  bool update();
  bool push_row();
  // Throws std::logic_error when called before set_bubble_images.
  void draw(BITMAP* destination, int x, int y) const;

  // ---- For tests, tools and benchmarks only; the game calls none of these. ----
  // Read-only views. Coordinates cover the storage rows; outside them they
  // throw std::out_of_range.
  int cell_at(int column, int row) const;
  int state_at(int column, int row) const;
  int height_of(int column) const;
  int colour_count(int colour) const;
  int column_offset(int column) const;
  bool is_busy() const { return busy; }
  const BITMAP* shadow_bitmap() const { return shadow.get(); }

  // Makes the board a stable position holding `visible` (element
  // c + r * columns() for every visible cell, values 0-5), with every state
  // idle, nothing dirty, empty storage rows and fresh heights. The counters
  // and the column offsets are kept. Throws std::invalid_argument for a wrong
  // size or value.
  void load_cells(const std::vector<std::int32_t>& visible);

 private:
  void clear();
  int cell(int column, int row) const { return cells[index(column, row)]; }
  void set_cell(int column, int row, int value);
  int state(int column, int row) const { return states[index(column, row)]; }
  void set_state(int column, int row, int value);
  int foot_colour(int column) const;
  void add_to_column(int column, int colour, int count);
  void update_heights();
  void mark_group(int column, int row);
  void check_thrown_run(int column);
  bool recheck_column(int column);
  void sync_shadow();
  bool push_column(int column);
  std::size_t index(int column, int row) const {
    return static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * column_count;
  }
  void check_cell_range(int column, int row) const;
  void check_column_range(int column) const;

  RandomSource random;
  std::int32_t column_count = 0;
  std::int32_t row_count = 0;
  std::int32_t storage_rows = 0;
  std::vector<std::int32_t> cells;
  std::vector<std::int32_t> states;
  std::vector<std::int32_t> heights;
  std::vector<std::int32_t> column_offsets;
  std::int32_t tallest = 0;
  std::int32_t delay = 0;
  std::int32_t chain = 0;
  std::int32_t pending_score = 0;
  std::int32_t popped = 0;
  std::int32_t pending_pops = 0;
  bool busy = false;
  BITMAP** bubble_images = nullptr;
  // Run-length copies of the bubble images: the same pixels as draw_sprite
  // puts down, several times faster, which keeps a full board cheap to draw.
  std::vector<RleSpritePtr> bubble_sprites;
  BitmapPtr shadow;
  std::unique_ptr<bool[]> column_dirty;
  std::int32_t colour_counts[6] = {};
  // True while `heights` and `tallest` hold what update_heights would compute
  // from the cells, so the recomputation of every tick can be skipped.
  bool heights_known = false;
};
