// What the screen shows beyond the screens' own frames: the last picture,
// kept so that a display made anew shows it again at once, and a short note
// over it ("SOUND OFF") that goes by itself after about a second.
#pragma once

#include <allegro.h>

// What copy_to_screen sends for `source`: the same picture, with the note
// drawn over it while there is one. Keeps a copy of `source`.
BITMAP* picture_to_send(BITMAP* source);
// The last picture sent, or null before the first.
BITMAP* last_picture();

constexpr int NOTE_MS = 1000;

// A note's box on the picture, in pixels.
struct NoteRect {
  int left;
  int top;
  int width;
  int height;
};
// Where a note whose text is `text_w` x `text_h` stands on a picture of
// `picture_w` x `picture_h`: centred at its foot, where it hides neither the
// title's headline nor the board's top row.
NoteRect note_rect(int picture_w, int picture_h, int text_w, int text_h);
// Shows `text` (a literal) over every picture sent from now on for NOTE_MS;
// the caller sends the last one again (repaint_screen).
void show_note(const char* text);
// Takes a note that has had its time away again; call from the loops. True
// when it did, and the last picture must be sent again without it.
bool expire_note();
// A note is on the screen and must be taken away in time.
bool note_showing();
// How long a screen with nothing else to show may sleep: until the note is
// due to go, or WAIT_FOREVER without one.
int note_wait_ms();
