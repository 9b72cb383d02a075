// Frames on their way to the window, where that depends on how the library's
// X11 window driver keeps the screen.
#pragma once

#include <allegro.h>

// Makes the screen show `source` from its top left corner, each pixel as a
// block of the display's scale (display_scale.h): at scale 1 exactly as a
// blit of the whole bitmap would. Only where the screen's rows are known to be
// the very pixels on display does it look at them and skip the unchanged ones.
void copy_to_screen(BITMAP* picture);

// Sends the last picture again, as a display made anew must show it.
void repaint_screen();

// The screen was made anew: nothing on it can be taken as shown.
void screen_was_remade();

// Something other than copy_to_screen drew on the screen: the next copy
// compares all of it with the picture.
void screen_was_overdrawn();

// A video bitmap that is not the visible screen, or null.
BITMAP* make_off_screen_video_bitmap(int width, int height);
