// The keys of a game for the command's --help, as the player bound them.
#pragma once

#include <string>

#include "app/base/player_settings.h"

// The lines of --help that name the keys and the pad's buttons of a game.
std::string key_help_text(const PlayKeys& keys, const PadButtons& pad = PadButtons{});

// Prints them for the keys in the player's settings file, read as the game
// reads it at start; makes and writes nothing. The exit status.
int print_key_help();
