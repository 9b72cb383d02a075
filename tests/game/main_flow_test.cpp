// The main flow's decisions, run with stand-in screens: which screens follow a
// game, when the score file is written, and the intro's grey palette.
#include <allegro.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <cerrno>
#include <cstring>

#include "app/grey_ramp.h"
#include "front/title.h"
#include "game/screen_cycle.h"
#include "store/file_calls.h"
#include "store/high_score_record.h"
#include "store/high_scores.h"
#include "store/recording_file.h"

namespace {

namespace fs = std::filesystem;

// What the stand-in screens answer and what they saw.
struct Script {
  std::vector<int> title_answers;
  std::vector<int> game_scores;
  std::size_t titles_run = 0;
  std::size_t games_run = 0;
  std::vector<std::string> log;
  // The score file, and whether it was there when the score table opened.
  std::string score_file;
  bool file_at_table = false;
  // The row the score table opened on, and its recording's path then.
  int chosen = -1;
  std::string chosen_replay;
};
Script g_script;

int fake_title() {
  g_script.log.push_back("title");
  return g_script.title_answers.at(g_script.titles_run++);
}
// A game of a few ticks, recorded as the real one records.
int fake_game(Recording* recorded) {
  g_script.log.push_back("game");
  const int score = g_script.game_scores.at(g_script.games_run++);
  recorded->seed = 1000 + static_cast<std::uint32_t>(g_script.games_run);
  recorded->score = score;
  for (int i = 0; i < 10; ++i) recorded->add_tick(0);
  return score;
}
// As the real screen does: the typed name and the score go into the table.
void fake_enter_name(int score) {
  g_script.log.push_back("name " + std::to_string(score));
  insert_high_score("ACE", score);
}
void fake_show_high_scores(int chosen, bool saved) {
  g_script.log.push_back(saved ? "table" : "table unsaved");
  g_script.file_at_table = std::filesystem::exists(g_script.score_file);
  g_script.chosen = chosen;
  g_script.chosen_replay = replays_of_rows(g_script.score_file.c_str(), g_high_scores).at(chosen);
}
void fake_demo() { g_script.log.push_back("demo"); }

const CycleScreens FAKE_SCREENS = {fake_title, fake_game, fake_enter_name, fake_show_high_scores,
                                   fake_demo};

// Rows 0-4 hold 900, 700, 500, 300 and 100, loaded from the score file in a
// fresh folder of the system's temporary directory.
class ScreenCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_script = Script{};
    reset_high_scores("Gamer", 0);
    const int scores[HIGH_SCORE_ROWS] = {900, 700, 500, 300, 100};
    for (int i = 0; i < HIGH_SCORE_ROWS; ++i) g_high_scores[i].score = scores[i];
    std::string pattern = (fs::temp_directory_path() / "zirk-flow-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    score_file_ = (dir_ / "hiscores.bin").string();
    g_script.score_file = score_file_;
    write_table();
    ASSERT_EQ(load_high_scores(score_file_.c_str()), -1);
  }

  // What g_high_scores holds, as the score file.
  void write_table() const {
    unsigned char bytes[HIGH_SCORE_FILE_BYTES];
    encode_high_scores(g_high_scores, bytes);
    std::ofstream(score_file_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The table as a fresh run would load it from the file.
  std::vector<int> scores_on_disk() {
    reset_high_scores("none", -1);
    if (load_high_scores(score_file_.c_str()) != -1) return {};
    std::vector<int> scores;
    for (int i = 0; i < HIGH_SCORE_ROWS; ++i) scores.push_back(g_high_scores[i].score);
    return scores;
  }

  fs::path dir_;
  std::string score_file_;
};

struct QualifyingCase {
  int score;
  bool entered;
};

class Qualifying : public ScreenCycleTest, public ::testing::WithParamInterface<QualifyingCase> {};

// A tie with row 4 is not enough; only a name entered writes the file.
TEST_P(Qualifying, NameEntryAndSaveOnlyAboveTheFifthRow) {
  const QualifyingCase c = GetParam();
  g_script.game_scores = {c.score};
  play_one_game(FAKE_SCREENS, score_file_.c_str());
  const std::vector<std::string> entered = {"game", "name " + std::to_string(c.score), "table"};
  const std::vector<std::string> passed = {"game", "table"};
  EXPECT_EQ(g_script.log, c.entered ? entered : passed);
  const std::vector<int> scores = scores_on_disk();
  if (c.entered) {
    EXPECT_EQ(std::count(scores.begin(), scores.end(), c.score), 1) << "the new row on disk";
  } else {
    EXPECT_EQ(scores, (std::vector<int>{900, 700, 500, 300, 100})) << "the file as it was";
  }
}

INSTANTIATE_TEST_SUITE_P(Scores, Qualifying,
                         ::testing::Values(QualifyingCase{100, false}, QualifyingCase{101, true},
                                           QualifyingCase{99, false}, QualifyingCase{0, false},
                                           QualifyingCase{301, true}, QualifyingCase{5000, true}),
                         [](const auto& test) {
                           return "Score" + std::to_string(test.param.score);
                         });

TEST_F(ScreenCycleTest, AnEnteredNameIsOnDiskBeforeTheScoreTableOpens) {
  g_script.game_scores = {450};
  play_one_game(FAKE_SCREENS, score_file_.c_str());
  EXPECT_TRUE(g_script.file_at_table);
  EXPECT_EQ(scores_on_disk(), (std::vector<int>{900, 700, 500, 450, 300}));
}

// The table opens on the row just entered, its game saved beside the file;
// without a new row, on the best row.
TEST_F(ScreenCycleTest, TheTableOpensOnTheNewRowWithItsGame) {
  g_script.game_scores = {650, 50};
  play_one_game(FAKE_SCREENS, score_file_.c_str());
  EXPECT_EQ(g_script.chosen, 2);
  Recording game;
  ASSERT_TRUE(load_replay(g_script.chosen_replay, &game));
  EXPECT_EQ(game.score, 650);
  EXPECT_EQ(std::string(game.name), "ACE");
  EXPECT_EQ(game.seed, 1001u);
  play_one_game(FAKE_SCREENS, score_file_.c_str());
  EXPECT_EQ(g_script.chosen, 0);
  EXPECT_EQ(g_script.chosen_replay, "") << "row 0 has no game";
}

// A row tied with one of the same name goes in below it: the table opens on
// the new one, and that row plays the game just played.
TEST_F(ScreenCycleTest, TheTableOpensOnTheNewTiedRowWithItsGame) {
  g_script.game_scores = {650, 650};
  play_one_game(FAKE_SCREENS, score_file_.c_str());
  play_one_game(FAKE_SCREENS, score_file_.c_str());
  EXPECT_EQ(g_script.chosen, 3);
  Recording game;
  ASSERT_TRUE(load_replay(g_script.chosen_replay, &game));
  EXPECT_EQ(game.seed, 1002u);
  ASSERT_TRUE(load_replay(replays_of_rows(score_file_.c_str(), g_high_scores)[2], &game));
  EXPECT_EQ(game.seed, 1001u);
}

TEST_F(ScreenCycleTest, ATitleLeftAloneShowsTheDemoThenComesBack) {
  g_script.title_answers = {TITLE_IDLE, TITLE_IDLE, TITLE_QUIT};
  run_screen_cycle(FAKE_SCREENS, score_file_.c_str());
  EXPECT_EQ(g_script.log, (std::vector<std::string>{"title", "demo", "title", "demo", "title"}));
}

// Another game in the same folder saved a row while this one was played: the
// score table shown after the name entry holds both.
std::vector<int> g_scores_shown;
int game_beside_another(Recording*) {
  HighScoreEntry theirs[HIGH_SCORE_ROWS];
  std::copy(g_high_scores, g_high_scores + HIGH_SCORE_ROWS, theirs);
  theirs[4] = theirs[3];
  theirs[3].score = 400;
  unsigned char bytes[HIGH_SCORE_FILE_BYTES];
  encode_high_scores(theirs, bytes);
  std::ofstream(g_script.score_file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  return 450;
}
void show_scores_shown(int, bool) {
  g_scores_shown.clear();
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) g_scores_shown.push_back(g_high_scores[i].score);
}

TEST_F(ScreenCycleTest, TheTableShownAfterANameHoldsTheRowsOfAnotherGameToo) {
  const CycleScreens screens = {fake_title, game_beside_another, fake_enter_name, show_scores_shown,
                                fake_demo};
  play_one_game(screens, score_file_.c_str());
  EXPECT_EQ(g_scores_shown, (std::vector<int>{900, 700, 500, 450, 400}));
  EXPECT_EQ(scores_on_disk(), (std::vector<int>{900, 700, 500, 450, 400}));
}

TEST_F(ScreenCycleTest, TheTitleComesBackUntilItAnswersQuit) {
  // -1 is what the title answers when ESC was let go before it closed.
  g_script.title_answers = {TITLE_PLAY, -1, TITLE_PLAY, TITLE_QUIT};
  g_script.game_scores = {50, 120};
  run_screen_cycle(FAKE_SCREENS, score_file_.c_str());
  EXPECT_EQ(g_script.log, (std::vector<std::string>{"title", "game", "table", "title", "title",
                                                    "game", "name 120", "table", "title"}));
}

// Saves that fail the way a player meets it: the folder gone, the disk full,
// the lock held by a game that hangs, the row's game alone not written.
struct FailedSaveCase {
  const char* name;
  void (*break_it)(const std::string& dir);
  const char* reason;
};

void remove_the_folder(const std::string& dir) { fs::remove_all(dir); }
void fill_the_disk(const std::string&) {
  g_file_calls.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
}
void refuse_the_replay(const std::string&) {
  g_file_calls.open = [](const char* at, int flags, mode_t mode) {
    if ((flags & O_CREAT) && std::strstr(at, ".replay-")) {
      errno = ENOSPC;
      return -1;
    }
    return REAL_FILE_CALLS.open(at, flags, mode);
  };
}
void hold_the_lock(const std::string&) {
  g_file_calls.flock = [](int, int operation) {
    if (operation & LOCK_UN) return 0;
    errno = EWOULDBLOCK;
    return -1;
  };
  g_file_calls.pause = [] {};
}

// Named by its case in the test's output.
void PrintTo(const FailedSaveCase& c, std::ostream* os) { *os << c.name; }

const FailedSaveCase* g_failure = nullptr;
std::string g_file_before;
// The first game breaks the save; the second mends it, with the file as it
// was, and earns no row.
int game_that_breaks_then_mends_the_save(Recording* recorded) {
  const bool first = g_script.games_run == 0;
  const int score = fake_game(recorded);
  if (first) {
    g_failure->break_it(fs::path(g_script.score_file).parent_path().string());
  } else {
    g_file_calls = REAL_FILE_CALLS;
    if (!fs::exists(g_script.score_file)) {
      fs::create_directories(fs::path(g_script.score_file).parent_path());
      std::ofstream(g_script.score_file, std::ios::binary) << g_file_before;
    }
  }
  return score;
}

class FailedSave : public ScreenCycleTest, public ::testing::WithParamInterface<FailedSaveCase> {
 protected:
  void TearDown() override {
    g_file_calls = REAL_FILE_CALLS;
    g_failure = nullptr;
    ScreenCycleTest::TearDown();
  }
};

// The table says the scores were not saved, stderr says why in one line, and
// the game goes on; the row and its game are written by the next save that
// can.
TEST_P(FailedSave, IsToldAndTheRowIsSavedLater) {
  g_failure = &GetParam();
  std::ifstream before(score_file_, std::ios::binary);
  g_file_before.assign(std::istreambuf_iterator<char>(before), {});
  g_script.title_answers = {TITLE_PLAY, TITLE_PLAY, TITLE_QUIT};
  g_script.game_scores = {450, 0};
  const CycleScreens screens = {fake_title, game_that_breaks_then_mends_the_save, fake_enter_name,
                                fake_show_high_scores, fake_demo};
  ::testing::internal::CaptureStderr();
  run_screen_cycle(screens, score_file_.c_str());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_script.log, (std::vector<std::string>{"title", "game", "name 450", "table unsaved",
                                                    "title", "game", "table", "title"}));
  EXPECT_EQ(said, "zirkulon: the scores were not saved to " + score_file_ + ": " +
                      GetParam().reason + "\n");
  EXPECT_EQ(scores_on_disk(), (std::vector<int>{900, 700, 500, 450, 300}));
  EXPECT_NE(replays_of_rows(score_file_.c_str(), g_high_scores)[3], "") << "the row's game";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedSave,
    ::testing::Values(
        FailedSaveCase{"FolderGone", remove_the_folder,
                       "its folder could not be opened and locked: No such file or directory"},
        FailedSaveCase{"DiskFull", fill_the_disk,
                       "the new copy could not be written: No space left on device"},
        FailedSaveCase{
            "LockHeld", hold_the_lock,
            "its folder could not be opened and locked: Resource temporarily unavailable"},
        FailedSaveCase{"ReplayNotWritten", refuse_the_replay,
                       "the replay of a new row could not be written: no new file could be "
                       "made beside it: No space left on device"}),
    [](const auto& test) { return std::string(test.param.name); });

// Without a failure the table never carries the line, and stderr stays quiet.
TEST_F(ScreenCycleTest, ASaveThatWorksIsNotMentioned) {
  g_script.game_scores = {450};
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(play_one_game(FAKE_SCREENS, score_file_.c_str()));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_script.log, (std::vector<std::string>{"game", "name 450", "table"}));
}

TEST(IntroPalette, IsAGreyRampFromBlackToWhite) {
  PALETTE palette;
  for (int i = 0; i < PAL_SIZE; ++i) palette[i] = RGB{40, 10, 20, 9};
  make_grey_ramp(palette);
  struct Entry {
    int index, grey;
  };
  const Entry entries[] = {{0, 0},    {3, 0},    {4, 1},    {7, 1},    {8, 2},
                           {127, 31}, {128, 32}, {251, 62}, {252, 63}, {255, 63}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(palette[e.index].r, e.grey);
    EXPECT_EQ(palette[e.index].g, e.grey);
    EXPECT_EQ(palette[e.index].b, e.grey);
    EXPECT_EQ(palette[e.index].filler, 9) << "the fourth byte stays as loaded";
  }
}

}  // namespace
