// Whether a sample still plays, as the library's voices say, on a sound card
// of four voices that the test plays and ends by hand; and what the player's
// volume and switch let through to the library.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/base/resource.h"
#include "app/media/sound.h"

namespace {

constexpr int CARD_VOICES = 4;
constexpr int SAMPLE_RATE = 11025;
constexpr int SAMPLE_LENGTH = 100;

// A card voice plays until the test ends it.
std::array<bool, CARD_VOICES> g_ended;
int card_position(int voice) { return g_ended.at(voice) ? -1 : 0; }
void card_starts(int voice, const SAMPLE*) { g_ended.at(voice) = false; }

class SoundCard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(install_sound(DIGI_NONE, MIDI_NONE, nullptr), 0);
    library_card_ = digi_driver;
    card_ = *digi_driver;
    card_.voices = CARD_VOICES;
    card_.get_position = card_position;
    card_.init_voice = card_starts;
    digi_driver = &card_;
    g_ended.fill(true);
  }
  void TearDown() override {
    sample_.reset();
    digi_driver = library_card_;
    remove_sound();
  }

  // The card voice a sample's voice plays on, or -1.
  static int card_voice_of(int voice) {
    for (int c = 0; c < CARD_VOICES; ++c)
      if (_phys_voice[c].num == voice) return c;
    return -1;
  }

  DIGI_DRIVER* library_card_ = nullptr;
  DIGI_DRIVER card_{};
  SamplePtr sample_{create_sample(8, 0, SAMPLE_RATE, SAMPLE_LENGTH)};
};

// Four samples fill the card; a fifth takes the oldest one's card voice and
// goes on alone after the others end: a rest then would stall the mixer.
TEST_F(SoundCard, ASampleOnAVoiceTakenFromAnotherStillPlays) {
  for (int i = 0; i < CARD_VOICES; ++i)
    play_sample(sample_.get(), FULL_VOLUME, CENTRE_PAN, NORMAL_PITCH, 0);
  const int last = play_sample(sample_.get(), FULL_VOLUME, CENTRE_PAN, NORMAL_PITCH, 0);
  const int its_card_voice = card_voice_of(last);
  ASSERT_GE(its_card_voice, 0);
  for (int c = 0; c < CARD_VOICES; ++c) g_ended.at(c) = c != its_card_voice;
  EXPECT_TRUE(sound_playing());
  // Turning the sound off cuts it short too.
  set_sound_on(false);
  EXPECT_FALSE(sound_playing());
  set_sound_on(true);
}

// Hears what the game hands the library, and every cut.
class HeardSink : public SoundSink {
 public:
  SamplePtr load(const char*) override { return nullptr; }
  void play(SAMPLE*, int volume, int, int) override { volumes.push_back(volume); }
  void stop(SAMPLE*) override {}
  void stop_all() override { ++cuts; }
  std::vector<int> volumes;
  int cuts = 0;
};

class PlayerVolume : public ::testing::Test {
 protected:
  void TearDown() override {
    set_sound_volume(MAX_SOUND_VOLUME);
    set_sound_on(true);
  }
  // What the library is handed for one sample started at `volume`, or -1
  // when none is started.
  int heard(int volume) {
    sink_.volumes.clear();
    start_sample(sample_.get(), volume, CENTRE_PAN, NORMAL_PITCH);
    if (sink_.volumes.empty()) return -1;
    return sink_.volumes.back();
  }
  HeardSink sink_;
  SoundSinkInPlace in_place_{sink_};
  SamplePtr sample_{create_sample(8, 0, SAMPLE_RATE, SAMPLE_LENGTH)};
};

TEST_F(PlayerVolume, ScalesEverySampleAndZeroStartsNone) {
  struct Case {
    int player_volume;
    int volume;
    int expected;  // -1: no sample started
  };
  const Case cases[] = {
      {10, FULL_VOLUME, 255},
      {10, 200, 200},
      {9, 200, 180},
      {5, 255, 127},
      {1, 220, 22},
      {1, 5, 0},
      {0, 255, -1},
      {0, 1, -1},
      // Out of range, the step is held to the nearest end.
      {-1, 200, -1},
      {11, 200, 200},
      {1000, 255, 255},
  };
  for (const Case& c : cases) {
    set_sound_volume(c.player_volume);
    EXPECT_EQ(heard(c.volume), c.expected) << "volume " << c.player_volume << ", " << c.volume;
  }
}

// The switch mutes and unmutes over the volume without losing it; the volume
// going to 0 cuts what plays short as the switch does, and only then.
TEST_F(PlayerVolume, TheSwitchKeepsTheVolumeAndZeroCutsWhatPlays) {
  set_sound_volume(4);
  set_sound_on(false);
  EXPECT_EQ(heard(200), -1);
  EXPECT_EQ(sound_volume(), 4);
  set_sound_on(true);
  EXPECT_EQ(heard(200), 80);
  const int cuts = sink_.cuts;
  set_sound_volume(7);
  EXPECT_EQ(sink_.cuts, cuts) << "a louder or softer sound goes on playing";
  set_sound_volume(0);
  EXPECT_EQ(sink_.cuts, cuts + 1);
  set_sound_volume(0);
  EXPECT_EQ(sink_.cuts, cuts + 1) << "nothing to cut a second time";
  set_sound_volume(3);
  EXPECT_EQ(heard(100), 30) << "applied at once";
}

}  // namespace
