// Owners for the library's resources, so that every screen releases what it
// made on every way out, a close request included.
#pragma once

#include <allegro.h>
#include <sys/stat.h>

#include <memory>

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

// Only a regular file is handed to the library's loaders: they would wait
// forever on a FIFO, and a directory or device is no picture or sample.
inline bool is_regular_file(const char* file) {
  struct stat info;
  return stat(file, &info) == 0 && S_ISREG(info.st_mode);
}

// A picture that is not a regular file is missing.
inline BITMAP* load_bitmap_if_regular(const char* file, RGB* palette) {
  return is_regular_file(file) ? load_bitmap(file, palette) : nullptr;
}

// A sample that cannot be loaded is silence, never an error.
inline SamplePtr load_sample_or_silence(const char* file) {
  if (!is_regular_file(file)) return nullptr;
  return SamplePtr(load_sample(file));
}
