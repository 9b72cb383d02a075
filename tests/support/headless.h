// Helpers shared by the headless tests.
#pragma once

#include <allegro.h>

#include <memory>

#include "app/base/resource.h"

// An 8-bit memory bitmap cleared to `colour`.
inline BitmapPtr make_test_bitmap(int w, int h, int colour = 0) {
  BitmapPtr b(create_bitmap_ex(8, w, h));
  clear_to_color(b.get(), colour);
  return b;
}
