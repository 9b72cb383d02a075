// Library and display set-up, the logic tick counter and the few services
// every screen shares.
#pragma once

#include <allegro.h>

#include <atomic>
#include <cstdint>

#include "app/palette_indices.h"
#include "app/resource.h"
#include "app/screen_layout.h"

constexpr int TICKS_PER_SECOND = 60;

// Speeds of the palette fades that open and close screens.
constexpr int FADE_IN_SPEED = 16;
constexpr int FADE_OUT_SPEED = 8;

// Logic ticks not yet run. The timer thread adds, the screen loops take.
extern std::atomic<std::int32_t> g_ticks;
extern BITMAP* g_back_buffer;
extern PALETTE g_white_palette;

void system_setup(int width, int height, int rate, bool fullscreen);
bool try_graphics_mode(int driver_kind, int width, int height);
void timer_tick();
// Returns once `counter` holds a different value than on entry.
void wait_for_tick(const std::atomic<std::int32_t>& counter);
void present();
// Clears the back buffer and the screen to the colour shown between screens.
void clear_for_handover();
// The splash card of the working directory with its palette, or null when
// there is none: anything but a regular file counts as none.
constexpr const char* SPLASH_FILE = "allegro.tga";
BitmapPtr load_splash_card(RGB* palette);

// The size of the picture the display shows, in the game's own pixels (the
// window may show each as a block, display_scale.h); before a display exists
// (tests, tools) the size the game always asks for.
int screen_width();
int screen_height();

// Writes "zirkulon: <text>" on stderr, shows the text in a message box where
// the desktop can show one, and ends the process with status 1. Nothing goes
// to stdout.
[[noreturn]] void fatal_error(const char* text);
