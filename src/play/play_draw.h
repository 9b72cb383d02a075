// Drawing the play screen from its state; reads the state and the board, never
// changes them. Uses g_images, object 7 of g_data and g_font.
#pragma once

#include <allegro.h>

#include <string>

#include "app/base/player_settings.h"
#include "app/display/screen_layout.h"
#include "play/play_state.h"

class Board;

// The board's top-left corner, and where the figure and the panel sit.
constexpr int BOARD_X = 40;
constexpr int BOARD_Y = 4;
constexpr int FIGURE_Y = 275;
constexpr int FIGURE_LEFT_OF_X = 10;
constexpr int PANEL_Y = 350;

// The frame the opening wipe reveals: no timer bar, no held bubbles, and the
// column marker 6 pixels further left than in the game's frames.
void draw_opening_frame(BITMAP* target, const PlayState& state, const Board& board);
// One frame of the game, all but showing it.
void draw_play_frame(BITMAP* target, const PlayState& state, const Board& board);

// The paused picture over the frame in `target`: the frame dimmed, and in
// the middle a panel that says the game is paused and, in `hint`, which key
// goes on. `palette` is the one the frame shows in; an 8-bit frame is dimmed
// to the nearest of its colours, any other depth by its own components.
// With a pad, `pad_hint` (pad_pause_hint) stands under it; empty, nothing.
void draw_pause(BITMAP* target, const RGB* palette, const std::string& hint,
                const std::string& pad_hint = std::string());
// The dimming alone.
void dim_bitmap(BITMAP* target, const RGB* palette);
constexpr const char* PAUSE_TITLE = "PAUSED";
// "P: go on", with the key that pauses as bound.
std::string pause_hint(const PlayKeys& keys);
// "Pad 7: go on   1: give up", with the pad's pause button as bound.
std::string pad_pause_hint(const PadButtons& pad);
// The keys of every screen, under the hint.
constexpr const char* PAUSE_KEYS[] = {"F11: full screen   M: sound", "Ctrl + or -: window size"};
// What is left of each colour component, in percent.
constexpr int DIM_PERCENT = 40;

// Pieces, for tests.
// Length of the timer bar for `width` pixels of buffer.
int timer_bar_length(int width, int row_timer, int row_period);
// g_images slot of the figure's sheet: the worried one once the tallest
// column is within three rows of the bottom.
int figure_sheet(int max_height, int rows);
struct HeldBubbleLayout {
  int count;
  int x[4];
  int y[4];
};
HeldBubbleLayout held_bubble_layout(int held_count, int figure_x);
