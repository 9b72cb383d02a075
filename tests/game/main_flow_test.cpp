// The main flow's decisions, run with stand-in screens: which screens follow a
// game, when the score file is written, and the intro's grey palette.
#include <allegro.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <cerrno>
#include <cstring>

#include "app/base/close_request.h"
#include "app/media/grey_ramp.h"
#include "front/title.h"
#include "game/key_help.h"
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
  // Whether the player ends each demo; one not scripted plays to its end.
  std::vector<bool> demos_left;
  std::size_t demos_run = 0;
  // What each title was told: whether it comes back from a demo played out.
  std::vector<bool> titles_after_a_played_demo;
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

int fake_title(bool demo_played) {
  g_script.log.push_back("title");
  g_script.titles_after_a_played_demo.push_back(demo_played);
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
bool fake_demo() {
  g_script.log.push_back("demo");
  const std::size_t n = g_script.demos_run++;
  return n < g_script.demos_left.size() && g_script.demos_left[n];
}

void fake_options() { g_script.log.push_back("options"); }

const CycleScreens FAKE_SCREENS = {fake_title, fake_game,   fake_enter_name, fake_show_high_scores,
                                   fake_demo,  fake_options};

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

// A name is asked for exactly when the score then stands in the table on
// disk, whatever the game started from: a whole table, a short one whose
// missing rows are empty (any score takes one, and the file leaves the rest
// out), or one too damaged to take, which gives way to the default table
// (here five rows of 0).
TEST_F(ScreenCycleTest, ANameIsAskedForExactlyWhenTheScoreEntersTheSavedTable) {
  using Bytes = std::string;
  const auto row = [](const char* name, int score) {
    Bytes r(HIGH_SCORE_RECORD_BYTES, '\0');
    r.replace(0, std::strlen(name), name);
    r[16] = static_cast<char>(score & 0xff);
    r[17] = static_cast<char>(score >> 8);
    return r;
  };
  const Bytes three_rows = row("A", 900) + row("B", 700) + row("C", 500);
  const Bytes five_rows = three_rows + row("D", 300) + row("E", 100);
  struct Case {
    const char* what;
    Bytes file;
    std::vector<int> scores;
    std::vector<bool> asked;
  };
  const Case cases[] = {
      {"no rows", "", {0, 0, 0, 0, 0, 0}, {true, true, true, true, true, false}},
      {"three rows", three_rows, {0, 0, 0, 1}, {true, true, false, true}},
      {"damaged", three_rows.substr(0, 45), {0, 1}, {false, true}},
      {"whole", five_rows, {100, 101}, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    std::ofstream(score_file_, std::ios::binary) << c.file;
    reset_high_scores("Gamer", 0);
    ::testing::internal::CaptureStderr();
    load_high_scores(score_file_.c_str());
    g_script = Script{};
    g_script.score_file = score_file_;
    g_script.game_scores = c.scores;
    // The rows named ACE with `score` in the file as it is now.
    const auto on_disk = [this](int score) {
      std::ifstream in(score_file_, std::ios::binary);
      const Bytes file((std::istreambuf_iterator<char>(in)), {});
      int rows = 0;
      for (std::size_t at = 0; at + HIGH_SCORE_RECORD_BYTES <= file.size();
           at += HIGH_SCORE_RECORD_BYTES) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(file[at + i]); };
        rows += file.compare(at, 4, std::string("ACE\0", 4)) == 0 &&
                (byte(16) | byte(17) << 8) == score;
      }
      return rows;
    };
    std::vector<bool> asked, entered;
    for (const int score : c.scores) {
      const int before = on_disk(score);
      g_script.log.clear();
      play_one_game(FAKE_SCREENS, score_file_.c_str());
      asked.push_back(std::count(g_script.log.begin(), g_script.log.end(),
                                 "name " + std::to_string(score)) == 1);
      entered.push_back(on_disk(score) == before + 1);
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(entered, c.asked);
  }
}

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

// A demo that plays to its end makes the next title wait for the player
// before it counts again; one the player ended, or a game, starts a new
// spell at once.
TEST_F(ScreenCycleTest, OnlyADemoPlayedToItsEndMakesTheTitleWaitForThePlayer) {
  g_script.title_answers = {TITLE_IDLE, TITLE_PLAY, TITLE_IDLE, TITLE_IDLE, TITLE_QUIT};
  g_script.game_scores = {0};
  g_script.demos_left = {false, true, false};
  run_screen_cycle(FAKE_SCREENS, score_file_.c_str());
  EXPECT_EQ(g_script.titles_after_a_played_demo,
            (std::vector<bool>{false, true, false, false, true}));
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
  const CycleScreens screens = {fake_title,        game_beside_another, fake_enter_name,
                                show_scores_shown, fake_demo,           fake_options};
  play_one_game(screens, score_file_.c_str());
  EXPECT_EQ(g_scores_shown, (std::vector<int>{900, 700, 500, 450, 400}));
  EXPECT_EQ(scores_on_disk(), (std::vector<int>{900, 700, 500, 450, 400}));
}

TEST_F(ScreenCycleTest, TheTitleComesBackUntilItAnswersQuit) {
  // -1 is what the title answers when ESC was let go before it closed.
  g_script.title_answers = {TITLE_PLAY, -1, TITLE_OPTIONS, TITLE_PLAY, TITLE_QUIT};
  g_script.game_scores = {50, 120};
  run_screen_cycle(FAKE_SCREENS, score_file_.c_str());
  EXPECT_EQ(g_script.log,
            (std::vector<std::string>{"title", "game", "table", "title", "title", "options",
                                      "title", "game", "name 120", "table", "title"}));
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
// The calls work again, and the folder is back with the file as it was.
void mend_the_save() {
  g_file_calls = REAL_FILE_CALLS;
  if (!fs::exists(g_script.score_file)) {
    fs::create_directories(fs::path(g_script.score_file).parent_path());
    std::ofstream(g_script.score_file, std::ios::binary) << g_file_before;
  }
}

// The first game breaks the save; the second mends it, with the file as it
// was, and earns no row.
int game_that_breaks_then_mends_the_save(Recording* recorded) {
  const bool first = g_script.games_run == 0;
  const int score = fake_game(recorded);
  if (first) {
    g_failure->break_it(fs::path(g_script.score_file).parent_path().string());
  } else {
    mend_the_save();
  }
  return score;
}

class SaveBreakingTest : public ScreenCycleTest {
 protected:
  void TearDown() override {
    g_file_calls = REAL_FILE_CALLS;
    g_failure = nullptr;
    ScreenCycleTest::TearDown();
  }
};

class FailedSave : public SaveBreakingTest, public ::testing::WithParamInterface<FailedSaveCase> {};

// The table says the scores were not saved, stderr says why in one line, and
// the game goes on; the row and its game are written by the next save that
// can.
TEST_P(FailedSave, IsToldAndTheRowIsSavedLater) {
  g_failure = &GetParam();
  std::ifstream before(score_file_, std::ios::binary);
  g_file_before.assign(std::istreambuf_iterator<char>(before), {});
  g_script.title_answers = {TITLE_PLAY, TITLE_PLAY, TITLE_QUIT};
  g_script.game_scores = {450, 0};
  const CycleScreens screens = {fake_title,      game_that_breaks_then_mends_the_save,
                                fake_enter_name, fake_show_high_scores,
                                fake_demo,       fake_options};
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

const FailedSaveCase FAILED_SAVES[] = {
    {"FolderGone", remove_the_folder,
     "its folder could not be opened and locked: No such file or directory"},
    {"DiskFull", fill_the_disk, "the new copy could not be written: No space left on device"},
    {"LockHeld", hold_the_lock,
     "its folder could not be opened and locked: Resource temporarily unavailable"},
    {"ReplayNotWritten", refuse_the_replay,
     "the replay of a new row could not be written: no new file could be made beside it: No "
     "space left on device"}};

INSTANTIATE_TEST_SUITE_P(Failures, FailedSave, ::testing::ValuesIn(FAILED_SAVES),
                         [](const auto& test) { return std::string(test.param.name); });

// Where the window is closed, or a signal ends the game, after the failed
// save: the save works again by then.
enum class ClosedOn { TITLE, TABLE };
ClosedOn g_closed_on = ClosedOn::TITLE;
void PrintTo(ClosedOn on, std::ostream* os) { *os << (on == ClosedOn::TITLE ? "title" : "table"); }

int title_that_closes_after_a_game(bool) {
  g_script.log.push_back("title");
  if (g_script.titles_run++ == 0) return TITLE_PLAY;
  mend_the_save();
  throw CloseRequested{};
}
void table_that_closes(int chosen, bool saved) {
  fake_show_high_scores(chosen, saved);
  if (g_closed_on != ClosedOn::TABLE) return;
  mend_the_save();
  throw CloseRequested{};
}

class ClosedAfterFailedSave
    : public SaveBreakingTest,
      public ::testing::WithParamInterface<std::tuple<FailedSaveCase, ClosedOn>> {
 protected:
  void TearDown() override {
    g_closed_on = ClosedOn::TITLE;
    SaveBreakingTest::TearDown();
  }
};

// The way out of a close saves the row a failed save left waiting.
TEST_P(ClosedAfterFailedSave, SavesTheWaitingRow) {
  g_failure = &std::get<0>(GetParam());
  g_closed_on = std::get<1>(GetParam());
  std::ifstream before(score_file_, std::ios::binary);
  g_file_before.assign(std::istreambuf_iterator<char>(before), {});
  g_script.game_scores = {450};
  const CycleScreens screens = {title_that_closes_after_a_game,
                                game_that_breaks_then_mends_the_save,
                                fake_enter_name,
                                table_that_closes,
                                fake_demo,
                                fake_options};
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(run_screen_cycle(screens, score_file_.c_str()), CloseRequested);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(scores_on_disk(), (std::vector<int>{900, 700, 500, 450, 300}));
}

INSTANTIATE_TEST_SUITE_P(Failures, ClosedAfterFailedSave,
                         ::testing::Combine(::testing::ValuesIn(FAILED_SAVES),
                                            ::testing::Values(ClosedOn::TITLE, ClosedOn::TABLE)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).name) +
                                  (std::get<1>(test.param) == ClosedOn::TITLE ? "OnTheTitle"
                                                                              : "OnTheTable");
                         });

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

namespace {

// --help names the keys as bound; the Pause key pauses whatever else does.
TEST(KeyHelp, NamesTheKeysAsBound) {
  PlayKeys rebound;
  rebound.scancode = {KEY_A, KEY_D, KEY_LCONTROL, KEY_ENTER, KEY_PAUSE};
  struct Case {
    PlayKeys keys;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {PlayKeys{},
       {"Left/Right walk", "Space grabs and throws", "0 calls the next row", "P or Pause\n",
        "Esc gives the game up"}},
      {rebound,
       {"A/D walk", "LCtrl grabs and throws", "Enter calls the next row", " Pause\n",
        "Esc gives the game up"}},
  };
  for (const Case& c : cases) {
    const std::string text = key_help_text(c.keys);
    for (const std::string& s : c.said)
      EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
      end = text.find('\n', at);
      EXPECT_LE(end - at, 79u) << "a line of --help fits a terminal";
    }
  }
  EXPECT_EQ(key_help_text(rebound).find("Space"), std::string::npos);
  PadButtons pad;
  pad.button = {2, 5, 9};
  const std::string with_pad = key_help_text(PlayKeys{}, pad);
  for (const char* said : {"button 2 grabs and throws", "button 5 calls the next row",
                           "button 9 pauses and goes on", "button 1 gives the game up"})
    EXPECT_NE(with_pad.find(said), std::string::npos) << said << "\n" << with_pad;
}

}  // namespace
