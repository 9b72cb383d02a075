// Every sample the game loads and plays goes through one sound sink, so that
// a test or a tool can put its own in place and hear which sound each event
// makes, at which volume and pitch.
#pragma once

#include <allegro.h>

#include "app/base/player_settings.h"
#include "app/base/resource.h"

constexpr int FULL_VOLUME = 255;
constexpr int CENTRE_PAN = 128;
constexpr int NORMAL_PITCH = 1000;

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // A file that cannot be loaded gives null: silence, never an error.
  virtual SamplePtr load(const char* file) = 0;
  // Pitch 1000 is the sample's own; a null sample is silence.
  virtual void play(SAMPLE* sample, int volume, int pan, int pitch) = 0;
  virtual void stop(SAMPLE* sample) = 0;
  // Cuts every sample still playing short.
  virtual void stop_all() {}
};

// The sink in use: the library's sound card unless a SoundSinkInPlace holds
// another.
SoundSink& sound_sink();

// Puts `sink` in place for the lifetime of this object, then the previous
// one back.
class SoundSinkInPlace {
 public:
  explicit SoundSinkInPlace(SoundSink& sink);
  ~SoundSinkInPlace();
  SoundSinkInPlace(const SoundSinkInPlace&) = delete;
  SoundSinkInPlace& operator=(const SoundSinkInPlace&) = delete;

 private:
  SoundSink* previous;
};

inline SamplePtr load_sound(const char* file) { return sound_sink().load(file); }
inline void stop_sound(SAMPLE* sample) { sound_sink().stop(sample); }

// A sample is still being played by the library's sound card.
bool sound_playing();

// The player's sound switch: while it is off no sample is started at all.
bool sound_on();
// Turning it off also cuts short what is playing.
void set_sound_on(bool on);

// The player's volume, 0 to MAX_SOUND_VOLUME; the switch keeps it while off.
int sound_volume();
// Out-of-range steps are held to the range. Going to 0 cuts short what is
// playing, as the switch does; the new volume holds from the next sample.
void set_sound_volume(int volume);
// What the library is handed for a sample the game starts at `volume`.
inline int volume_heard(int volume, int player_volume) {
  return volume * player_volume / MAX_SOUND_VOLUME;
}

// Every sample the game plays starts here: at volume 0, as with the sound
// off, none is started at all.
inline void start_sample(SAMPLE* sample, int volume, int pan, int pitch) {
  const int player_volume = sound_volume();
  if (sound_on() && player_volume > 0)
    sound_sink().play(sample, volume_heard(volume, player_volume), pan, pitch);
}

// Centred, at the sample's own pitch, once.
inline void play_once(SAMPLE* sample, int volume = FULL_VOLUME) {
  start_sample(sample, volume, CENTRE_PAN, NORMAL_PITCH);
}

// Frequency (1000 = normal pitch) and volume of one jittered playback.
struct Jitter {
  int frequency;
  int volume;
};
// Draws the pitch first, then the volume step, as play_jittered does.
Jitter draw_jitter(int volume);
// Plays at 60-100 % of `volume` and 95-104.9 % pitch. The random draws are
// made even for a null sample, so a game without sound takes the same random
// numbers as one with it.
void play_jittered(SAMPLE* sample, int volume);
