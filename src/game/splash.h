// The splash card the game shows while it starts: allegro.tga of the working
// directory, faded in from white and held a moment.
#pragma once

#include <allegro.h>

#include "app/base/resource.h"

constexpr const char* SPLASH_FILE = "allegro.tga";
// The splash card of the working directory with its palette, or null when
// there is none: anything but a regular file counts as none.
BitmapPtr load_splash_card(RGB* palette);
// Shows the card (white without one), holds it, and fades to white again;
// held twice as long where the display had a full screen mode to settle.
void show_splash(bool fullscreen);
