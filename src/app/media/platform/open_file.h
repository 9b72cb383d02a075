// A name under which the library can open a file the game has already opened
// and checked, so that the name cannot be handed to something else (a pipe)
// between the check and the library's own open.
#pragma once

#include <cstddef>
#include <string>

#include "app/base/unique_fd.h"

// The descriptor's own name under /proc when it names a regular file there;
// else `path`.
std::string name_of_open_file(int fd, const char* path);

// A file in memory that holds `bytes`, read from its start; invalid when the
// system cannot make one. It is gone once the descriptor is closed.
UniqueFd file_in_memory(const std::string& label, const unsigned char* head, std::size_t head_size,
                        const unsigned char* bytes, std::size_t size);
