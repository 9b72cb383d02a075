// The waits and fades every screen uses instead of spinning on its own, so
// that a close request ends them too: each throws CloseRequested once the
// window is closed.
#pragma once

#include <allegro.h>

#include <cstdint>

void wait_while_key_down(int scancode);
// Waits until no key is down, so that the key that ended a screen does
// nothing on the next one. Throws CloseRequested when the window is closed.
void wait_until_no_key_down();
// Sleeps until a key, a click, a move of the mouse, a focus change, a close
// request or a joystick's button or stick (read now and then while one is
// there), or for `max_ms` (WAIT_FOREVER: no limit). Returns at once if any of
// them came since `mark` (wake_mark()). Ticks counted meanwhile wake it too:
// the caller stops the timer (TickTimerStop). While a sample plays it stays
// awake, and rests on the window only once the sample has ended.
void sleep_until_woken(std::int32_t mark, int max_ms);
// The same with the logic timer stopped meanwhile; returns at once where no
// timer runs (headless runs).
void rest_until_woken(std::int32_t mark, int max_ms);
// Rests between looks: a screen that waits for a key shows nothing new
// meanwhile.
void wait_for_keypress();
void drain_keyboard();
// readkey() that gives up when the window is closed.
int wait_and_read_key();

class PressReader;
// The next key or pad press, whichever comes first: a readkey() value, or a
// pad's code (pad_codes.h) read from `pads`, which skips the keys' own
// presses (readkey has those). Gives up when the window is closed.
struct KeyOrPad {
  int key_value = 0;
  int pad_code = 0;
};
KeyOrPad wait_for_key_or_pad(PressReader& pads);
// fade_from, then a close test: fades are short, so this is soon enough.
void fade_between(const PALETTE from, const PALETTE to, int speed);
// rest() in small slices that notice a close request.
void rest_watching_close(int milliseconds);
