// Whether the pointer stands on the picture. In full screen the black around
// the picture reports the pointer too, in its own coordinates, so the
// library's mouse_x and mouse_y there name a place on the picture that the
// pointer is not over.
#pragma once

// True while the pointer is over the picture's own window, and always
// without an X11 window (headless runs read the library's mouse alone).
bool pointer_over_picture();
