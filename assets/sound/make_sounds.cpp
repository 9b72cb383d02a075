// Synthesises the game's four sounds:  make_sounds <output dir>
//   peng.wav   a bubble popping
//   up.wav     a throw: a short rising whoosh
//   paper.wav  paper tearing
//   orc.wav    an orchestral hit for the intro
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "wav.h"

using namespace snd;

namespace {

constexpr double TAU = 6.283185307179586;
constexpr double PEAK = 0.89;  // about -1 dBFS: loud, never clipped

Signal silence(double seconds) { return Signal(static_cast<size_t>(seconds * SAMPLE_RATE), 0.0); }
double time_of(size_t i) { return double(i) / SAMPLE_RATE; }

// Repeatable white noise.
struct Noise {
  unsigned state = 22222;
  double next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1u << 24) * 2.0 - 1.0;
  }
};

// State-variable filter: band-pass and low-pass outputs at once.
struct Filter {
  double low = 0, band = 0;
  void run(double in, double cutoff_hz, double damping) {
    const double f = 2 * std::sin(M_PI * std::min(cutoff_hz, SAMPLE_RATE / 6.0) / SAMPLE_RATE);
    low += f * band;
    const double high = in - low - damping * band;
    band += f * high;
  }
};

// Short attack so nothing starts with a click.
double attack(double t, double seconds) { return t < seconds ? t / seconds : 1.0; }

Signal pop() {
  Signal s = silence(0.16);
  Noise noise;
  Filter click;
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = time_of(i);
    // A bright blip falling fast in pitch, the way a bubble's skin snaps.
    const double freq = 1400 * std::exp(-t * 18) + 380;
    phase += TAU * freq / SAMPLE_RATE;
    const double body = std::sin(phase) * std::exp(-t * 38);
    click.run(noise.next(), 3500, 0.6);
    s[i] = attack(t, 0.001) * (0.8 * body + 0.5 * click.band * std::exp(-t * 120));
  }
  normalise(s, PEAK);
  return s;
}

Signal whoosh() {
  Signal s = silence(0.32);
  Noise noise;
  Filter air;
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = time_of(i);
    const double u = t / 0.32;
    const double envelope = std::sin(M_PI * std::pow(u, 0.7));  // swell and fade
    air.run(noise.next(), 500 + 3200 * u * u, 0.35);
    phase += TAU * (220 + 660 * u * u) / SAMPLE_RATE;
    s[i] = envelope * (air.band + 0.12 * std::sin(phase));
  }
  normalise(s, PEAK * 0.9);
  return s;
}

Signal tear() {
  Signal s = silence(0.55);
  Noise noise, grain;
  Filter paper;
  double crackle = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = time_of(i);
    // Fibres give way in bursts: random gates over filtered noise.
    if (i % 90 == 0) crackle = 0.35 + 0.65 * std::fabs(grain.next());
    paper.run(noise.next(), 2600 + 900 * std::sin(t * 23), 0.8);
    const double envelope = attack(t, 0.01) * (t < 0.42 ? 1.0 : std::exp(-(t - 0.42) * 30));
    s[i] = envelope * crackle * (paper.band + 0.3 * paper.low);
  }
  normalise(s, PEAK * 0.85);
  return s;
}

Signal orchestra_hit() {
  Signal s = silence(1.8);
  // A minor chord in three octaves, each note a pair of detuned saws.
  const double notes[] = {110.0, 130.81, 164.81, 220.0, 261.63, 329.63, 440.0};
  const double detune[] = {0.996, 1.004};
  double phases[7][2] = {};
  Filter brass;
  Noise noise;
  Filter thud;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = time_of(i);
    double mix = 0;
    for (int n = 0; n < 7; ++n)
      for (int d = 0; d < 2; ++d) {
        double& p = phases[n][d];
        p += notes[n] * detune[d] / SAMPLE_RATE;
        p -= std::floor(p);
        mix += (2 * p - 1) / (n < 3 ? 1.0 : 1.6);
      }
    // The brass opens bright and closes as the hit dies away.
    brass.run(mix, 600 + 5200 * std::exp(-t * 5), 0.7);
    const double envelope =
        attack(t, 0.006) * (0.25 + 0.75 * std::exp(-t * 4.5)) * std::exp(-t * 1.6);
    thud.run(noise.next(), 160, 0.5);
    s[i] = envelope * brass.low + 1.6 * thud.low * std::exp(-t * 14);
  }
  // A soft tail so the last sample is silence.
  for (size_t i = s.size() - 2000; i < s.size(); ++i) s[i] *= double(s.size() - i) / 2000;
  normalise(s, PEAK);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds <output dir>\n");
    return 1;
  }
  const std::string dir = argv[1];
  const struct {
    const char* name;
    Signal sound;
  } sounds[] = {{"peng.wav", pop()},
                {"up.wav", whoosh()},
                {"paper.wav", tear()},
                {"orc.wav", orchestra_hit()}};
  for (const auto& s : sounds) {
    if (!write_wav(dir + "/" + s.name, s.sound)) {
      std::fprintf(stderr, "make_sounds: cannot write %s/%s\n", dir.c_str(), s.name);
      return 1;
    }
  }
  return 0;
}
