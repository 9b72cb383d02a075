// The puzzle board of one game: columns of bubbles hanging from row 0, the
// grab and the throw, the match/pop/fall resolution and the row push.
#pragma once

#include <allegro.h>

#include <cstdint>

class Board {
 public:
  // Cell states of the resolution.
  enum CellState { STATE_IDLE = 0, STATE_MARKED = 1, STATE_BURST = 2, STATE_FALLING = 3 };

  explicit Board(int n);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  void set_bubble_images(BITMAP** images);
  void fill_opening();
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
  void draw(BITMAP* destination, int x, int y) const;

  // Read-only views for tests, tools and benchmarks; the game never needs them.
  int cell_at(int column, int row) const;
  int state_at(int column, int row) const;
  int height_of(int column) const;
  int colour_count(int colour) const;
  int column_offset(int column) const;
  bool is_busy() const { return busy; }
  const BITMAP* shadow_bitmap() const { return shadow; }

 private:
  void clear();
  int cell(int column, int row) const;
  void set_cell(int column, int row, int value);
  int state(int column, int row) const;
  void set_state(int column, int row, int value);
  int foot_colour(int column) const;
  void add_to_column(int column, int colour, int count);
  void update_heights();
  void mark_group(int column, int row);
  void check_thrown_run(int column);
  bool recheck_column(int column);
  void sync_shadow();
  bool push_column(int column);

  std::int32_t column_count;
  std::int32_t row_count;
  std::int32_t storage_rows;
  std::int32_t* cells;
  std::int32_t* states;
  std::int32_t* heights;
  std::int32_t* column_offsets;
  std::int32_t tallest;
  std::int32_t delay;
  std::int32_t chain;
  std::int32_t pending_score;
  std::int32_t popped;
  std::int32_t pending_pops;
  bool busy;
  BITMAP** bubble_images;
  BITMAP* shadow;
  bool* column_dirty;
  std::int32_t colour_counts[6];
};
