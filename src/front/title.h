// The title menu between games.
#pragma once

constexpr int TITLE_PLAY = 1;
constexpr int TITLE_QUIT = 2;
// Nobody touched a key, a mouse button or the mouse for TITLE_IDLE_MS: time
// for the demo.
constexpr int TITLE_IDLE = 3;
constexpr int TITLE_IDLE_MS = 30 * 1000;
constexpr int TITLE_OPTIONS = 4;

// TITLE_PLAY, TITLE_OPTIONS, TITLE_QUIT, TITLE_IDLE, or -1 when ESC was let
// go before the menu closed. After a demo that played to its end
// (`demo_played`) the title rests until the player does something, and only
// then counts TITLE_IDLE_MS. With the demo off it never answers TITLE_IDLE.
int run_title(bool demo_played);

// After the menu has closed: waits until SPACE is up, so that the key that
// chose does not reach the next screen still held, then gives the answer.
int finish_title(int menu_result);
