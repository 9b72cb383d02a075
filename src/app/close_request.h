// The window's close button is answered on the main thread: the library's
// window thread only raises a flag, and every loop and wait of the game tests
// it and unwinds to main by throwing CloseRequested, so each screen's owners
// release what they hold on the way out and nothing is freed mid-draw.
#pragma once

#include <allegro.h>

struct CloseRequested {};

void on_close_button();
bool close_requested();
// Throws CloseRequested when the player has asked to close the window.
void throw_if_close_requested();

// Waits that every screen uses instead of spinning on its own, so that a close
// request ends them too.
void wait_while_key_down(int scancode);
void wait_for_keypress();
void drain_keyboard();
// readkey() that gives up when the window is closed.
int wait_and_read_key();
// fade_from, then a close test: fades are short, so this is soon enough.
void fade_between(const PALETTE from, const PALETTE to, int speed);
// rest() in small slices that notice a close request.
void rest_watching_close(int milliseconds);
