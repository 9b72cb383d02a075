// The waits and fades every screen uses instead of spinning on its own, so
// that a close request ends them too: each throws CloseRequested once the
// window is closed.
#pragma once

#include <allegro.h>

void wait_while_key_down(int scancode);
void wait_for_keypress();
void drain_keyboard();
// readkey() that gives up when the window is closed.
int wait_and_read_key();
// fade_from, then a close test: fades are short, so this is soon enough.
void fade_between(const PALETTE from, const PALETTE to, int speed);
// rest() in small slices that notice a close request.
void rest_watching_close(int milliseconds);
