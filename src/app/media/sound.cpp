/*
 * Sends loads, plays and stops to one replaceable sink, which by default drives the library's
 * voices. The switch and the volume are atomics that start_sample reads before each sample.
 */
#include "app/media/sound.h"

#include <allegro/internal/aintern.h>

#include <algorithm>
#include <atomic>

#include "app/base/random.h"

namespace {

constexpr int PITCH_SPREAD = 100;
constexpr int PITCH_LOWEST = 950;
constexpr int VOLUME_STEPS = 5;
constexpr int VOLUME_LOWEST_TENTHS = 6;

class LibrarySoundSink : public SoundSink {
 public:
  SamplePtr load(const char* file) override { return load_sample_or_silence(file); }
  void play(SAMPLE* sample, int volume, int pan, int pitch) override {
    if (sample) play_sample(sample, volume, pan, pitch, 0);
  }
  void stop(SAMPLE* sample) override {
    if (sample) stop_sample(sample);
  }
  void stop_all() override {
    if (!digi_driver) return;
    for (int voice = 0; voice < VIRTUAL_VOICES; ++voice)
      if (voice_check(voice)) deallocate_voice(voice);
  }
};

LibrarySoundSink g_library_sink;
SoundSink* g_sound_sink = &g_library_sink;
std::atomic<bool> g_sound_on{true};
std::atomic<int> g_sound_volume{MAX_SOUND_VOLUME};

}  // namespace

SoundSink& sound_sink() { return *g_sound_sink; }

bool sound_on() { return g_sound_on.load(); }

bool sound_playing() {
  if (!digi_driver) return false;
  // The numbers play_sample hands out run past the card's voices: a voice
  // ends, or the library takes the card's voice from an older sample, and
  // the next sample gets a number no sample had yet.
  for (int voice = 0; voice < VIRTUAL_VOICES; ++voice)
    if (voice_check(voice)) return true;
  return false;
}

void set_sound_on(bool on) {
  // exchange gives the old state, so only a change from on to off reaches stop_all.
  if (!g_sound_on.exchange(on) || on) return;
  sound_sink().stop_all();
}

int sound_volume() { return g_sound_volume.load(); }

void set_sound_volume(int volume) {
  const int held = std::clamp(volume, 0, MAX_SOUND_VOLUME);
  // From 4 to -3, held is 0 and the old 4 lets the stop through; from 0 to 0 it returns.
  if (g_sound_volume.exchange(held) == 0 || held > 0) return;
  sound_sink().stop_all();
}

SoundSinkInPlace::SoundSinkInPlace(SoundSink& sink) : previous(g_sound_sink) {
  // `sink` must outlive this object, and nested ones must end in reverse order, or an older
  // pointer comes back.
  g_sound_sink = &sink;
}
SoundSinkInPlace::~SoundSinkInPlace() { g_sound_sink = previous; }

Jitter draw_jitter(int volume) {
  Jitter j;
  j.frequency = random_below(PITCH_SPREAD) + PITCH_LOWEST;
  // Six to ten tenths: 255 gives 153 to 255. Multiplying before dividing keeps the fraction.
  j.volume = volume * (random_below(VOLUME_STEPS) + VOLUME_LOWEST_TENTHS) / 10;
  return j;
}

void play_jittered(SAMPLE* sample, int volume) {
  // Drawn before start_sample looks at the switch, so muting leaves the random sequence unchanged.
  const Jitter j = draw_jitter(volume);
  start_sample(sample, j.volume, CENTRE_PAN, j.frequency);
}
