#include "app/display/screen_note.h"

#include <chrono>

#include "app/base/resource.h"
#include "app/loop/platform/tick_wait.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int NOTE_PADDING = 4;
constexpr int NOTE_BOTTOM_MARGIN = 4;

struct Kept {
  BitmapPtr last;   // the last picture the screens sent
  BitmapPtr noted;  // it with the note over it
};

// Made at the first frame, after the library has started, so that it is
// freed before the library's own exit handler runs.
Kept& kept() {
  static Kept k;
  return k;
}
const char* g_note = nullptr;
Clock::time_point g_note_ends;

bool same_shape(BITMAP* a, BITMAP* b) {
  return a && b && a->w == b->w && a->h == b->h && bitmap_color_depth(a) == bitmap_color_depth(b);
}

// A copy in `into` of `source`'s shape, made anew when the shape changed.
BITMAP* copy_into(BitmapPtr& into, BITMAP* source) {
  if (!same_shape(into.get(), source))
    into.reset(create_bitmap_ex(bitmap_color_depth(source), source->w, source->h));
  if (into) blit(source, into.get(), 0, 0, 0, 0, source->w, source->h);
  return into.get();
}

void draw_note(BITMAP* target) {
  if (!g_font) return;
  const NoteRect r =
      note_rect(target->w, target->h, text_length(g_font, g_note), text_height(g_font));
  rectfill(target, r.left, r.top, r.left + r.width - 1, r.top + r.height - 1, OUTLINE_COLOUR);
  textout_ex(target, g_font, g_note, r.left + NOTE_PADDING, r.top + NOTE_PADDING, HANDOVER_COLOUR,
             -1);
}

}  // namespace

NoteRect note_rect(int picture_w, int picture_h, int text_w, int text_h) {
  const int width = text_w + 2 * NOTE_PADDING;
  const int height = text_h + 2 * NOTE_PADDING;
  return {(picture_w - width) / 2, picture_h - NOTE_BOTTOM_MARGIN - height, width, height};
}

BITMAP* picture_to_send(BITMAP* source) {
  if (source != kept().last.get()) copy_into(kept().last, source);
  if (!g_note) return source;
  BITMAP* noted = copy_into(kept().noted, source);
  if (!noted) return source;
  draw_note(noted);
  return noted;
}

BITMAP* last_picture() { return kept().last.get(); }

void show_note(const char* text) {
  g_note = text;
  g_note_ends = Clock::now() + std::chrono::milliseconds(NOTE_MS);
}

bool note_showing() { return g_note != nullptr; }

int note_wait_ms() {
  if (!g_note) return WAIT_FOREVER;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(g_note_ends - Clock::now()).count();
  // Woken at once, it takes the note away.
  return left > 0 ? static_cast<int>(left) : 0;
}

bool expire_note() {
  if (!g_note || Clock::now() < g_note_ends) return false;
  g_note = nullptr;
  return true;
}
