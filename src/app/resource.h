// Owners for the library's resources, so that every screen releases what it
// made on every way out, a close request included.
#pragma once

#include <allegro.h>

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

using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;
using SamplePtr = std::unique_ptr<SAMPLE, SampleDeleter>;

// A sample that cannot be loaded is silence, never an error.
inline SamplePtr load_sample_or_silence(const char* file) { return SamplePtr(load_sample(file)); }
