#include "app/display/window_place.h"

namespace {

// Within 0 and `room`, or at 0 when the window is the larger.
int kept_on(int start, int size, int room) {
  if (room <= 0) return start;
  if (start + size > room) start = room - size;
  return start < 0 ? 0 : start;
}

}  // namespace

WindowRect resized_about_centre(WindowRect before, int width, int height, int desktop_width,
                                int desktop_height) {
  WindowRect after;
  after.width = width;
  after.height = height;
  after.x = kept_on(before.x + (before.width - width) / 2, width, desktop_width);
  after.y = kept_on(before.y + (before.height - height) / 2, height, desktop_height);
  return after;
}

int same_spot(int at, int from, int to) {
  if (from <= 0 || to <= 0) return 0;
  // In long long: a desktop's pixels times another's fit, an int may not.
  const long long scaled = static_cast<long long>(at) * to / from;
  if (scaled < 0) return 0;
  return scaled >= to ? to - 1 : static_cast<int>(scaled);
}
