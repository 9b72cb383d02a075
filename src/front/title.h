// The title menu between games.
#pragma once

constexpr int TITLE_PLAY = 1;
constexpr int TITLE_QUIT = 2;

// TITLE_PLAY, TITLE_QUIT, or -1 when ESC was let go before the menu closed.
int run_title();

// After the menu has closed: waits until SPACE is up, so that the key that
// chose does not reach the next screen still held, then gives the answer.
int finish_title(int menu_result);
