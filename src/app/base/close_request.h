// The window's close button is answered on the main thread: the library's
// window thread only raises a flag, and every loop and wait of the game tests
// it and unwinds to main by throwing CloseRequested, so each screen's owners
// release what they hold on the way out and nothing is freed mid-draw.
#pragma once

struct CloseRequested {};

void on_close_button();
bool close_requested();
// Throws CloseRequested when the player has asked to close the window.
void throw_if_close_requested();
// Takes the request back. The game never does; tests do, so that one test's
// close does not end the next.
void clear_close_request();
