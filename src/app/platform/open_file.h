// A name under which the library can open a file the game has already opened
// and checked, so that the name cannot be handed to something else (a pipe)
// between the check and the library's own open.
#pragma once

#include <string>

// The descriptor's own name under /proc when it names a regular file there;
// else `path`.
std::string name_of_open_file(int fd, const char* path);
