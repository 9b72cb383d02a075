// The intro, shown once per run, and the title menu between games.
#pragma once

constexpr int TITLE_PLAY = 1;
constexpr int TITLE_QUIT = 2;

void run_intro();
// TITLE_PLAY, TITLE_QUIT, or -1 when ESC was let go before the menu closed.
int run_title();
