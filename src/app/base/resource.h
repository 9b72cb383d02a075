// Owners for the library's resources, so that every screen releases what it
// made on every way out, a close request included.
#pragma once

#include <allegro.h>

#include <memory>

#include "app/media/media_load.h"

struct BitmapDeleter {
  void operator()(BITMAP* b) const { destroy_bitmap(b); }
};
struct SampleDeleter {
  void operator()(SAMPLE* s) const {
    stop_sample(s);
    destroy_sample(s);
  }
};

struct RleSpriteDeleter {
  void operator()(RLE_SPRITE* s) const { destroy_rle_sprite(s); }
};

using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;
using RleSpritePtr = std::unique_ptr<RLE_SPRITE, RleSpriteDeleter>;
using SamplePtr = std::unique_ptr<SAMPLE, SampleDeleter>;

// A sample that is missing or fails its check is silence, never an error.
inline SamplePtr load_sample_or_silence(const char* file) {
  return SamplePtr(load_checked_wav(file));
}
