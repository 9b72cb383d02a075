// The splash card and the sounds reach the library only through here: read
// whole into memory from a regular file, checked, and loaded from those very
// bytes, so that what was checked is what the library parses. A file that is
// not there is missing; one that fails is missing too, with one line on
// stderr naming it and the reason, once per run.
#pragma once

#include <allegro.h>

#include <string>
#include <vector>

// The TGA picture at `path` with its palette, or null.
BITMAP* load_checked_tga(const char* path, RGB* palette);
// The WAV sample at `path`, or null.
SAMPLE* load_checked_wav(const char* path);

// The library's loaders on bytes that have passed check_tga or check_wav.
BITMAP* load_tga_bytes(const std::vector<unsigned char>& bytes, RGB* palette);
SAMPLE* load_wav_bytes(const std::vector<unsigned char>& bytes);

// What became of one file: empty when it was loaded or is simply missing,
// else the line that was (or would have been) printed. For the tools.
std::string last_media_problem();
