#include "app/display/screen_copy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "app/base/resource.h"

namespace {

constexpr int BITS_PER_BYTE = 8;

bool row_differs(BITMAP* wanted, BITMAP* shown, int y, int row_bytes) {
  return std::memcmp(wanted->line[y], shown->line[y], row_bytes) != 0;
}

int bytes_per_pixel(BITMAP* b) {
  return (bitmap_color_depth(b) + BITS_PER_BYTE - 1) / BITS_PER_BYTE;
}

// One row, each pixel written N times side by side; a constant N lets the
// compiler unroll the inner loop.
template <int N, typename Pixel>
void widen_row_by(const Pixel* from, Pixel* to, int width) {
  for (int x = 0; x < width; ++x)
    for (int k = 0; k < N; ++k) to[x * N + k] = from[x];
}

template <typename Pixel>
void widen_row(const Pixel* from, Pixel* to, int width, int n) {
  switch (n) {
    case 2: return widen_row_by<2>(from, to, width);
    case 3: return widen_row_by<3>(from, to, width);
    case 4: return widen_row_by<4>(from, to, width);
    default:
      for (int x = 0; x < width; ++x)
        for (int k = 0; k < n; ++k) to[x * n + k] = from[x];
  }
}

struct ByteSpan {
  int begin, end;
};

// Of two rows known to differ.
ByteSpan differing_bytes(const unsigned char* a, const unsigned char* b, int bytes) {
  int begin = 0;
  while (a[begin] == b[begin]) ++begin;
  int end = bytes;
  while (a[end - 1] == b[end - 1]) --end;
  return {begin, end};
}

// The game's own case, 8-bit pixels doubled: sixteen at a time where the
// processor can.
void double_bytes(const std::uint8_t* from, std::uint8_t* to, int width) {
  std::ptrdiff_t x = 0;
#ifdef __SSE2__
  constexpr int LANES = 16;
  for (; x + LANES <= width; x += LANES) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * x), _mm_unpacklo_epi8(v, v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * x + LANES), _mm_unpackhi_epi8(v, v));
  }
#endif
  for (; x < width; ++x) to[2 * x] = to[2 * x + 1] = from[x];
}

// 24-bit pixels have no integer type of their own.
void widen_row_bytes(const unsigned char* from, unsigned char* to, std::ptrdiff_t width,
                     std::ptrdiff_t n, std::ptrdiff_t pixel_bytes) {
  for (std::ptrdiff_t x = 0; x < width; ++x)
    for (std::ptrdiff_t k = 0; k < n; ++k)
      std::memcpy(to + (x * n + k) * pixel_bytes, from + x * pixel_bytes, pixel_bytes);
}

void widen_row_of_depth(const void* from, void* to, int width, int n, int pixel_bytes) {
  switch (pixel_bytes) {
    case 1:
      if (n == 2)
        double_bytes(static_cast<const std::uint8_t*>(from), static_cast<std::uint8_t*>(to), width);
      else
        widen_row(static_cast<const std::uint8_t*>(from), static_cast<std::uint8_t*>(to), width, n);
      break;
    case 2:
      widen_row(static_cast<const std::uint16_t*>(from), static_cast<std::uint16_t*>(to), width, n);
      break;
    case 4:
      widen_row(static_cast<const std::uint32_t*>(from), static_cast<std::uint32_t*>(to), width, n);
      break;
    default:
      widen_row_bytes(static_cast<const unsigned char*>(from), static_cast<unsigned char*>(to),
                      width, n, pixel_bytes);
  }
}

}  // namespace

void enlarge(BITMAP* source, BITMAP* target, int n) {
  const int row_bytes = target->w * bytes_per_pixel(target);
  for (int y = 0; y < source->h; ++y) {
    const std::ptrdiff_t top = std::ptrdiff_t(y) * n;
    unsigned char* first = target->line[top];
    widen_row_of_depth(source->line[y], first, source->w, n, bytes_per_pixel(source));
    for (int k = 1; k < n; ++k) std::memcpy(target->line[top + k], first, row_bytes);
  }
}

int ScaledCopy::copy(BITMAP* source, BITMAP* shown, int n, bool shown_readable) {
  const int depth = bitmap_color_depth(source);
  const bool remade = !last_ || !rows_comparable(source, last_.get());
  if (remade) {
    frame_.reset(create_bitmap_ex(depth, source->w * n, source->h * n));
    last_.reset(create_bitmap_ex(depth, source->w, source->h));
    if (!frame_ || !last_) {
      last_.reset();
      stretch_blit(source, shown, 0, 0, source->w, source->h, 0, 0, source->w * n, source->h * n);
      return source->h;
    }
  }
  BITMAP* frame = frame_.get();
  BITMAP* last = last_.get();
  const bool compare_shown = shown_readable && rows_comparable(frame, shown);
  // Comparing every block with the window costs more than the rest of a
  // large frame, so it is done only when the window may have been drawn on.
  const bool compare_all = overdrawn_;
  overdrawn_ = false;
  const int source_bytes = source->w * bytes_per_pixel(source);
  const int frame_bytes = frame->w * bytes_per_pixel(frame);
  const int pixel_bytes = bytes_per_pixel(frame);
  // Runs of blocks to send, in source rows, and the window's columns that
  // differ in any of them.
  struct Box {
    int top, rows, left, right;
  };
  std::vector<Box> boxes;
  for (int y = 0; y < source->h; ++y) {
    const bool changed = remade || row_differs(source, last, y, source_bytes);
    const std::ptrdiff_t top = std::ptrdiff_t(y) * n;
    if (changed) {
      std::memcpy(last->line[y], source->line[y], source_bytes);
      unsigned char* first = frame->line[top];
      widen_row_of_depth(source->line[y], first, source->w, n, bytes_per_pixel(source));
      for (int k = 1; k < n; ++k) std::memcpy(frame->line[top + k], first, frame_bytes);
    }
    // Whatever was drawn over the screen since (a clear at a hand-over) shows
    // in the first row of each block it touched.
    // Only the columns that differ are sent: the library turns every pixel
    // it is sent into the window's format, four times as many as the game's.
    int left = 0, right = frame->w;
    if (compare_shown) {
      if (!changed && !compare_all) continue;
      if (!row_differs(frame, shown, y * n, frame_bytes)) continue;
      const ByteSpan span = differing_bytes(frame->line[top], shown->line[top], frame_bytes);
      left = span.begin / pixel_bytes;
      right = (span.end + pixel_bytes - 1) / pixel_bytes;
    }
    if (!boxes.empty() && boxes.back().top + boxes.back().rows == y) {
      Box& box = boxes.back();
      ++box.rows;
      box.left = std::min(box.left, left);
      box.right = std::max(box.right, right);
    } else {
      boxes.push_back({y, 1, left, right});
    }
  }
  int sent = 0;
  for (const Box& box : boxes) {
    blit(frame, shown, box.left, box.top * n, box.left, box.top * n, box.right - box.left,
         box.rows * n);
    sent += box.rows;
  }
  return sent;
}

bool rows_comparable(BITMAP* wanted, BITMAP* shown) {
  return wanted->w == shown->w && wanted->h == shown->h &&
         bitmap_color_depth(wanted) == bitmap_color_depth(shown) && is_linear_bitmap(wanted) &&
         is_linear_bitmap(shown);
}

std::vector<RowRun> changed_row_runs(BITMAP* wanted, BITMAP* shown) {
  const int row_bytes = wanted->w * bytes_per_pixel(wanted);
  std::vector<RowRun> runs;
  for (int y = 0; y < wanted->h; ++y) {
    if (!row_differs(wanted, shown, y, row_bytes)) continue;
    if (!runs.empty() && runs.back().top + runs.back().rows == y)
      ++runs.back().rows;
    else
      runs.push_back({y, 1});
  }
  return runs;
}

int copy_changed_rows(BITMAP* wanted, BITMAP* shown) {
  int copied = 0;
  for (const RowRun& run : changed_row_runs(wanted, shown)) {
    blit(wanted, shown, 0, run.top, 0, run.top, wanted->w, run.rows);
    copied += run.rows;
  }
  return copied;
}
