// Whole-picture copies to the screen that send only the rows the screen does
// not already show. The library turns every row it is sent into the window's
// own pixel format, and most frames change few rows.
#pragma once

#include <allegro.h>

#include <vector>

#include "app/base/resource.h"

struct RowRun {
  int top;
  int rows;
};

// Whether the rows of the two bitmaps can be compared byte for byte: same
// size, same depth, both with their rows in plain memory.
bool rows_comparable(BITMAP* wanted, BITMAP* shown);

// The runs of rows, top to bottom, where `shown` differs from `wanted`.
// Both must be comparable.
std::vector<RowRun> changed_row_runs(BITMAP* wanted, BITMAP* shown);

// Blits to `shown` the rows of `wanted` it differs in; returns their number.
// Both must be comparable.
int copy_changed_rows(BITMAP* wanted, BITMAP* shown);

// Paints `source` onto `target` with every pixel an n × n block, no
// smoothing. `target` is n times as wide and as high, of the same depth, and
// both keep their rows in plain memory.
void enlarge(BITMAP* source, BITMAP* target, int n);

// Copies pictures to a bitmap n times their size (the enlarged window's
// screen) as n x n blocks. It keeps the last picture and its enlarged copy, so
// a frame enlarges only the rows that changed. Where `shown` can be read it
// sends only those of them whose block's first row it does not already show,
// and, after `overdrawn`, every block whose first row differs.
class ScaledCopy {
 public:
  // Returns the number of the picture's rows sent.
  int copy(BITMAP* source, BITMAP* shown, int n, bool shown_readable);
  // Something else drew on `shown` (a clear at a hand-over): the next copy
  // compares every block with it instead of trusting the last picture sent.
  void overdrawn() { overdrawn_ = true; }

 private:
  BitmapPtr frame_;  // the last picture enlarged
  BitmapPtr last_;   // the last picture
  bool overdrawn_ = false;
};
