// The picture every screen draws into, and how it reaches the window.
#pragma once

#include <allegro.h>

// Speeds of the palette fades that open and close screens.
constexpr int FADE_IN_SPEED = 16;
constexpr int FADE_OUT_SPEED = 8;

// The game-sized picture the screens draw into; present() shows it.
extern BITMAP* g_back_buffer;
// Every colour white: what the screens fade from and to.
extern PALETTE g_white_palette;

// Sets a graphics mode of the kind at the first colour depth that takes.
bool try_graphics_mode(int driver_kind, int width, int height);
// Makes the white palette and the picture the screens draw into; false when
// there is no room for the picture.
bool make_drawing_surface(int width, int height);
void present();
// Clears the back buffer and the screen to the colour shown between screens.
void clear_for_handover();

// The size of the picture the display shows, in the game's own pixels (the
// window may show each as a block, display_scale.h); before a display exists
// (tests, tools) the size the game always asks for.
int screen_width();
int screen_height();
