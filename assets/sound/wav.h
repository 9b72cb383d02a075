// Mono 16-bit PCM wave files from floating-point samples in -1..1.
#pragma once

#include <string>
#include <vector>

namespace snd {

constexpr int SAMPLE_RATE = 22050;

using Signal = std::vector<double>;

// Scales the signal so its peak sits at `peak` (below 1: no clipping).
void normalise(Signal& s, double peak);
bool write_wav(const std::string& file, const Signal& s);

}  // namespace snd
