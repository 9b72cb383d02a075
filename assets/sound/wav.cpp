/*
 * Scales signals to a chosen peak and stores them as wave files. write_wav puts down a 44-byte
 * header and then the samples, with put16 and put32 sending the low byte first, as RIFF wants,
 * whatever the host's byte order.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace snd {

namespace {

void put32(std::FILE* f, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}
void put16(std::FILE* f, std::uint16_t v) {
  std::fputc(v & 0xFF, f);
  std::fputc(v >> 8, f);
}

}  // namespace

void normalise(Signal& s, double peak) {
  double top = 0;
  for (double v : s) top = std::max(top, std::fabs(v));
  // A silent or empty signal stays as it is, which avoids dividing by zero.
  if (top > 0)
    for (double& v : s) v *= peak / top;
}

bool write_wav(const std::string& file, const Signal& s) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(s.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // Counts what follows this field: 44 header bytes less the first 8, plus the samples.
  put32(f, 36 + data_bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, SAMPLE_RATE);
  put32(f, SAMPLE_RATE * 2);
  put16(f, 2);
  put16(f, 16);
  std::fwrite("data", 1, 4, f);
  put32(f, data_bytes);
  for (double v : s) {
    // Clamping first keeps the 16-bit cast from wrapping: 1.5 becomes 32767.
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    put16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  }
  return std::fclose(f) == 0;
}

}  // namespace snd
