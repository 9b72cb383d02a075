// libFuzzer targets: the splash card's check (built with ZIRK_FUZZ_TGA) or the
// sounds' check (ZIRK_FUZZ_WAV), then the library's loader on every input the
// check lets through, under the address and undefined-behaviour sanitizers.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/media/media_check.h"
#include "app/media/media_load.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) std::abort();
  set_color_depth(8);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if defined(ZIRK_FUZZ_TGA)
  if (!check_tga(data, size).empty()) return 0;
  const std::vector<unsigned char> bytes(data, data + size);
  PALETTE palette;
  BITMAP* picture = load_tga_bytes(bytes, palette);
  // A file the check passed that the library still refuses is a hole in it.
  if (!picture) {
    std::fprintf(stderr, "accepted but not loaded\n");
    std::abort();
  }
  destroy_bitmap(picture);
#elif defined(ZIRK_FUZZ_WAV)
  if (!check_wav(data, size).empty()) return 0;
  const std::vector<unsigned char> bytes(data, data + size);
  SAMPLE* sample = load_wav_bytes(bytes);
  if (!sample) {
    std::fprintf(stderr, "accepted but not loaded\n");
    std::abort();
  }
  destroy_sample(sample);
#else
#error "build with ZIRK_FUZZ_TGA or ZIRK_FUZZ_WAV"
#endif
  return 0;
}
