// The splash card and the sounds are read by the library's own TGA and WAV
// loaders, which trust every size in the file: a colour map of more than 256
// entries overruns their stack, a huge picture overflows their arithmetic, an
// RLE packet past its row writes past the bitmap. So every such file is
// checked here, byte by byte, before the library sees it.
#pragma once

#include <cstddef>
#include <string>

#include "app/display/screen_layout.h"

// The splash card is centred on the screen, so it is never larger.
constexpr int TGA_MAX_WIDTH = SCREEN_WIDTH;
constexpr int TGA_MAX_HEIGHT = SCREEN_HEIGHT;
// Header, identifier, the largest colour map and every pixel in its own RLE
// packet, with room for a footer: any card of the game fits.
constexpr std::size_t TGA_MAX_BYTES = std::size_t{2} * 1024 * 1024;

// The game's sounds are short; a minute of 16-bit stereo at 48 kHz is far
// more than any of them.
constexpr std::size_t WAV_MAX_DATA_BYTES = std::size_t{12} * 1024 * 1024;
constexpr std::size_t WAV_MAX_BYTES = WAV_MAX_DATA_BYTES + std::size_t{64} * 1024;
constexpr long WAV_MIN_RATE = 4000;
constexpr long WAV_MAX_RATE = 48000;

// Empty when the library's TGA loader reads the bytes safely and whole into a
// picture the game can show; otherwise the reason, for the player.
std::string check_tga(const unsigned char* bytes, std::size_t size);

// Empty when the library's WAV loader reads the bytes safely into one sample
// of PCM sound; otherwise the reason.
std::string check_wav(const unsigned char* bytes, std::size_t size);
