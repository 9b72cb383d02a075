// The library's datafile loader trusts every size in the file, so a truncated
// or bit-flipped "gfx.dat" crashes inside it. This walk over the bytes comes
// first and lets only a whole file through.
#pragma once

#include <cstddef>
#include <string>

// Unpacked datafiles larger than this are refused unread; ours is under 3 MB.
constexpr std::size_t DATAFILE_MAX_BYTES = 64u << 20;

// `bytes` are the file's contents after the packfile layer: "ALL.", the object
// count and the objects. Empty when every object, property and size agrees
// with the bytes present and every bitmap, font and palette is laid out the
// way the game reads it; otherwise what is wrong and at which object.
std::string check_datafile_structure(const unsigned char* bytes, std::size_t size);
