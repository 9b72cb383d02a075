// "gfx.dat" is ours, but a stale or truncated copy must stop the game with a
// clear word instead of a crash deep inside a screen.
#pragma once

#include <allegro.h>

#include <string>

// Empty when objects 0 to 30 have the types and sizes the game draws with;
// otherwise a message naming the first object that is wrong.
std::string check_datafile(const DATAFILE* data);
