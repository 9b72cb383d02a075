// The names of keys as the player reads them on the screen and writes them
// in the settings file: letters and digits as themselves, the rest by short
// words (Left, Space, Enter, Pad5, LCtrl).
#pragma once

#include <string>

// The key's name, or null for a key that has none here.
const char* key_name(int scancode);
// The key's name as a screen shows it, "?" for one that has none.
std::string shown_key_name(int scancode);
// The key of a name, read without regard to case; 0 when no key has it.
int key_of_name(const std::string& name);
