// The intro on a recording stage: what it shows, for how long, and when ESC
// cuts it short. One pass of the frame loop stands for one tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/loop/tick_loop.h"
#include "app/loop/ticks.h"
#include "front/intro.h"
#include "front/intro_sequence.h"

namespace {

class RecordingStage : public IntroStage {
 public:
  // ESC counts as held from this tick of the frame loop on.
  int escape_from_tick = 1 << 30;
  std::vector<std::string> log;
  // Per picture drawn by the frame loop: the picture and its tick.
  std::vector<int> pictures, ticks;
  int ticks_run = 0;

  void show_picture(int picture) override {
    if (ticks_run == 0) {
      log.push_back("show " + std::to_string(picture));
      return;
    }
    pictures.push_back(picture);
    ticks.push_back(ticks_run);
  }
  void hold(int milliseconds) override { log.push_back("hold " + std::to_string(milliseconds)); }
  void start_sound() override { log.push_back("sound"); }
  bool escape_held() override { return ticks_run >= escape_from_tick; }
  void run_frames(TickScreen& frames) override {
    log.push_back("frames");
    bool ended = false;
    while (!ended && ticks_run < MAX_TICKS) {
      ++ticks_run;
      g_ticks.store(1);
      run_tick_pass(frames, ended);
    }
  }

 private:
  static constexpr int MAX_TICKS = 2000;
};

// Ticks each picture stayed up: from the tick it first came (picture 0 from
// the start of the loop) to the next picture, the last one to the end.
std::vector<int> hold_ticks(const RecordingStage& stage) {
  std::vector<int> holds;
  int shown = 0, since = 0;
  for (std::size_t i = 0; i < stage.pictures.size(); ++i)
    if (stage.pictures[i] != shown) {
      holds.push_back(stage.ticks[i] - since);
      shown = stage.pictures[i];
      since = stage.ticks[i];
    }
  holds.push_back(stage.ticks_run - since);
  return holds;
}

std::vector<int> pictures_in_order(const RecordingStage& stage) {
  std::vector<int> order = {0};
  for (int p : stage.pictures)
    if (p != order.back()) order.push_back(p);
  return order;
}

TEST(Intro, HoldsTheFirstPictureOneSecondThenRunsTheFramesWithTheSound) {
  RecordingStage stage;
  play_intro(stage);
  EXPECT_EQ(stage.log, (std::vector<std::string>{"show 0", "hold 1000", "sound", "frames"}));
}

TEST(Intro, ShowsTheTwelvePicturesInOrderForTheirTicks) {
  RecordingStage stage;
  play_intro(stage);
  EXPECT_EQ(pictures_in_order(stage), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(hold_ticks(stage), (std::vector<int>{30, 5, 2, 2, 2, 2, 2, 2, 2, 2, 2, 200}));
  EXPECT_EQ(stage.ticks_run, 253);
  EXPECT_EQ(stage.pictures.size(), 252u)
      << "every tick but the last redraws the picture that is up";
}

TEST(Intro, EscapeEndsItAfterOnePassOfTheFrameLoop) {
  struct Case {
    int escape_from_tick;
    int ticks_run;
    int last_picture;
  };
  // Held through the first second, held from picture 2 on.
  for (const Case c : {Case{0, 1, 0}, Case{36, 36, 2}}) {
    SCOPED_TRACE(c.escape_from_tick);
    RecordingStage stage;
    stage.escape_from_tick = c.escape_from_tick;
    play_intro(stage);
    EXPECT_EQ(stage.log, (std::vector<std::string>{"show 0", "hold 1000", "sound", "frames"}));
    EXPECT_EQ(stage.ticks_run, c.ticks_run);
    EXPECT_EQ(stage.pictures.back(), c.last_picture);
  }
}

TEST(IntroSequence, TicksAfterTheEndChangeNothing) {
  IntroSequence intro;
  for (int i = 0; i < 252; ++i) intro.step();
  EXPECT_FALSE(intro.done());
  EXPECT_EQ(intro.frame(), 11);
  for (int i = 0; i < 50; ++i) intro.step();
  EXPECT_TRUE(intro.done());
  EXPECT_EQ(intro.frame(), 11);
}

}  // namespace
