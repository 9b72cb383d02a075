// Start-up's way into "gfx.dat": a file the library could hang or crash on
// never reaches it.
#pragma once

#include <allegro.h>

#include <string>
#include <vector>

// The file's bytes after the packfile layer has undone its compression.
// Empty when they were read; otherwise the message for the player: the exact
// "Datafile <path> not found." for a missing file, else what the path is
// instead of a readable datafile. Nothing but a regular file is ever opened,
// and nothing is opened in a way that could wait.
std::string read_datafile_bytes(const char* path, std::vector<unsigned char>& bytes);

// The loaded datafile, owned by the caller; or null and `problem` saying why:
// the messages above, a damaged structure, or objects the game cannot use.
DATAFILE* load_checked_datafile(const char* path, std::string& problem);
