// Where the window goes when its size changes, and where the pointer goes
// with it: plain arithmetic on desktop pixels, kept apart from the X calls
// that read and move them (platform/full_screen.h).
#pragma once

struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The window made `width` × `height`: its centre stays where it was, moved
// just enough to keep the window whole on a desktop that holds it. An unknown
// desktop (0 or less) moves nothing.
WindowRect resized_about_centre(WindowRect before, int width, int height, int desktop_width,
                                int desktop_height);

// The same spot of a picture shown `from` pixels wide, now `to` pixels wide:
// `at` in the old picture's pixels, the result in the new one's, always
// within it, so a pointer beside the picture lands on its edge.
int same_spot(int at, int from, int to);
