// Whether a sample still plays, as the library's voices say, on a sound card
// of four voices that the test plays and ends by hand.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <array>

#include "app/resource.h"
#include "app/sound.h"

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

}  // namespace
