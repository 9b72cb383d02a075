// Every sound the game makes, heard through a recording sound sink: which
// sample each event plays, at which volumes and in which pitch band. The
// events are made through the game's own code: the play screen's passes, the
// game-over sequence and the intro's sound.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/media/images.h"
#include "app/media/sound.h"
#include "board_setup.h"
#include "front/intro_sound.h"
#include "play/game_over.h"
#include "play/play_sounds.h"
#include "play_passes.h"
#include "support/stand_in_art.h"

namespace {

struct Heard {
  std::string sample;
  int volume, pan, pitch;
};

// Hands out a one-frame stand-in for every file the game loads, and writes
// down every playback by the name of its sample.
class RecordingSink : public SoundSink {
 public:
  SamplePtr load(const char* file) override {
    SamplePtr sample(create_sample(8, 0, 11025, 1));
    names[sample.get()] = file;
    return sample;
  }
  void play(SAMPLE* sample, int volume, int pan, int pitch) override {
    heard.push_back({name_of(sample), volume, pan, pitch});
  }
  void stop(SAMPLE*) override {}
  void stop_all() override { ++all_stopped; }
  std::string name_of(SAMPLE* sample) const {
    const auto it = names.find(sample);
    return it == names.end() ? "?" : it->second;
  }
  std::map<SAMPLE*, std::string> names;
  std::vector<Heard> heard;
  int all_stopped = 0;
};

// One pass with fire held under column 0, holding a 2, then passes until the
// board has settled.
void throw_under_column_zero(std::initializer_list<std::vector<int>> columns, unsigned seed) {
  auto board = board_with(columns, seed);
  PlayState state = start_play_state(32);
  state.figure_x = 32;
  state.input_delay = 0;
  state.held_colour = 2;
  state.held_count = 1;
  PlaySounds sounds;
  HeldKeys keys;
  UndrawnPlayScreen play(state, *board, sounds, keys);
  keys.keys = FIRE;
  run_pass(play, 1);
  keys.keys = NOTHING;
  for (int i = 0; i < 60; ++i) run_pass(play, 1);
  g_ticks.store(0);
}

void grab_under_column_zero(unsigned seed) {
  auto board = board_with({{1, 2}}, seed);
  PlayState state = start_play_state(32);
  state.figure_x = 32;
  state.input_delay = 0;
  PlaySounds sounds;
  HeldKeys keys;
  keys.keys = FIRE;
  UndrawnPlayScreen play(state, *board, sounds, keys);
  run_pass(play, 1);
  g_ticks.store(0);
  ASSERT_EQ(state.held_count, 1);
}

// The game-over sequence's first `ticks` ticks, one pass each.
void game_over_for(int ticks) {
  StandInArt art;
  GameOverScreen sequence(g_images[SLOT_GAME_OVER_PICTURE]);
  art.show_screen();
  bool ended = false;
  for (int i = 0; i < ticks; ++i) {
    g_ticks.store(1);
    run_tick_pass(sequence, ended);
  }
  g_ticks.store(0);
}

struct Sound {
  const char* sample;
  std::set<int> volumes;  // every volume it can take, each seen over the runs
  int lowest_pitch, highest_pitch;
};
const Sound POP = {"peng.wav", {120, 140, 160, 180, 200}, 950, 1049};
const Sound THROW = {"up.wav", {132, 154, 176, 198, 220}, 950, 1049};
const Sound PAPER = {"paper.wav", {255}, 1000, 1000};
const Sound ORCHESTRA = {"orc.wav", {255}, 1000, 1000};

TEST(Sounds, EachEventPlaysItsSampleAtItsVolumeAndPitch) {
  using Make = std::function<void(RecordingSink&, unsigned seed)>;
  struct Case {
    const char* event;
    Make make;
    std::vector<Sound> sounds;
  };
  const Case cases[] = {
      {"a throw",
       [](RecordingSink&, unsigned seed) {
         throw_under_column_zero({{1}, {3}}, seed);
       },
       {THROW}},
      {"a throw that bursts three",
       [](RecordingSink&, unsigned seed) {
         throw_under_column_zero({{1, 2, 2}, {3}}, seed);
       },
       {THROW, POP}},
      // The 2 in column 1 bursts with column 0's, its 1s close up under the
      // 1 above into a run of three, which bursts in the next pass.
      {"a chain: two bursting passes",
       [](RecordingSink&, unsigned seed) {
         throw_under_column_zero({{1, 1, 2, 2}, {3, 1, 2, 1, 1}}, seed);
       },
       {THROW, POP, POP}},
      {"a grab", [](RecordingSink&, unsigned seed) { grab_under_column_zero(seed); }, {}},
      {"game over to its first cut", [](RecordingSink&, unsigned) { game_over_for(29 + 5); }, {}},
      {"game over to its second cut",
       [](RecordingSink&, unsigned) { game_over_for(29 + 10); },
       {PAPER}},
      {"game over to its end", [](RecordingSink&, unsigned) { game_over_for(200); }, {PAPER}},
      {"the intro's frames begin",
       [](RecordingSink&, unsigned) {
         IntroSound intro;
         intro.start();
       },
       {ORCHESTRA}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // A jittered sound shows its band over many seeds; a plain one needs two.
    bool jittered = false;
    for (const Sound& s : c.sounds) jittered |= s.volumes.size() > 1;
    const unsigned runs = jittered ? 30 : 2;
    std::vector<std::set<int>> volumes(c.sounds.size());
    std::vector<int> lowest(c.sounds.size(), 1 << 30), highest(c.sounds.size(), -1);
    for (unsigned seed = 1; seed <= runs; ++seed) {
      RecordingSink sink;
      SoundSinkInPlace in_place(sink);
      g_effects_random.reseed(seed);
      c.make(sink, seed);
      ASSERT_EQ(sink.heard.size(), c.sounds.size()) << "seed " << seed;
      for (std::size_t i = 0; i < c.sounds.size(); ++i) {
        const Heard& h = sink.heard[i];
        EXPECT_EQ(h.sample, c.sounds[i].sample) << i;
        EXPECT_EQ(h.pan, 128) << i;
        volumes[i].insert(h.volume);
        lowest[i] = std::min(lowest[i], h.pitch);
        highest[i] = std::max(highest[i], h.pitch);
      }
    }
    for (std::size_t i = 0; i < c.sounds.size(); ++i) {
      const Sound& s = c.sounds[i];
      EXPECT_EQ(volumes[i], s.volumes) << s.sample;
      EXPECT_GE(lowest[i], s.lowest_pitch) << s.sample;
      EXPECT_LE(highest[i], s.highest_pitch) << s.sample;
      // A band, not a fixed pitch: the runs reach near both of its ends.
      EXPECT_LE(lowest[i], s.lowest_pitch + (s.highest_pitch - s.lowest_pitch) / 5) << s.sample;
      EXPECT_GE(highest[i], s.highest_pitch - (s.highest_pitch - s.lowest_pitch) / 5) << s.sample;
    }
  }
}

// The player's sound switch: off, no event starts a sample, and what plays
// is cut once; on again, the events are heard as before.
TEST(Sounds, SwitchedOffNoEventStartsASample) {
  RecordingSink sink;
  SoundSinkInPlace in_place(sink);
  const std::function<void()> events[] = {
      [] {
        throw_under_column_zero({{1, 2, 2}, {3}}, 1);
      },
      [] { game_over_for(200); },
      [] {
        IntroSound intro;
        intro.start();
      },
  };
  set_sound_on(false);
  set_sound_on(false);
  EXPECT_EQ(sink.all_stopped, 1);
  for (const auto& event : events) event();
  EXPECT_TRUE(sink.heard.empty()) << sink.heard.size() << " started, the first "
                                  << sink.heard[0].sample;
  set_sound_on(true);
  EXPECT_EQ(sink.all_stopped, 1);
  for (const auto& event : events) event();
  EXPECT_EQ(sink.heard.size(), 4u);
}

}  // namespace
