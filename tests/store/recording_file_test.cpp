// The recordings beside the score file: written with the row they belong to,
// under the save's lock, and removed once that row has left the table, so
// that rows and recordings stay matched through inserts, ties, merges of two
// games and removals.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "score_file_support.h"
#include "store/file_calls.h"
#include "store/recording.h"
#include "store/recording_file.h"

namespace {

using namespace score_files;

const std::vector<Row> OLD_ROWS = {
    {"AMY", 900}, {"BOB", 700}, {"CAT", 500}, {"DAN", 300}, {"EVE", 100}};

// A game of `ticks` ticks that ended with `score`.
Recording game(std::uint32_t seed, int score, int ticks = 50) {
  Recording r;
  r.seed = seed;
  r.score = score;
  for (int i = 0; i < ticks; ++i) r.add_tick(i % 7 == 0 ? REC_LEFT : 0);
  return r;
}

class RecordingFiles : public HighScoreFiles {
 protected:
  void SetUp() override {
    HighScoreFiles::SetUp();
    write_file("hiscores.bin", file_of(OLD_ROWS));
    write_file("old.bin", file_of(OLD_ROWS));
    ASSERT_EQ(load_high_scores(table().c_str()), -1);
  }
  void TearDown() override { g_file_calls = REAL_FILE_CALLS; }
  std::string table() const { return path("hiscores.bin"); }

  // A game entered in the table with its recording, then saved.
  bool enter(const char* name, int score, std::uint32_t seed) {
    insert_high_score(name, score);
    keep_replay_with_last_row(game(seed, score));
    return save_high_scores(table().c_str()).saved;
  }
  // Another game that loaded the table as it was before any of these saves.
  void become_another_game() { ASSERT_EQ(load_high_scores(path("old.bin").c_str()), -1); }

  std::vector<std::string> replay_files() const {
    std::vector<std::string> names;
    for (const std::string& e : entries())
      if (e.rfind("hiscores.bin.replay-", 0) == 0) names.push_back(e);
    return names;
  }
  // Each row's recording as the table shows it: "name score seed", or "-".
  std::vector<std::string> rows_and_games() const {
    std::vector<std::string> out;
    const auto paths = replays_of_rows(table().c_str(), g_high_scores);
    for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
      std::string line =
          high_score_name(g_high_scores[i]) + " " + std::to_string(g_high_scores[i].score) + " ";
      Recording r;
      if (paths[i].empty())
        line += "-";
      else if (load_replay(paths[i], &r))
        line += std::string(r.name) + "/" + std::to_string(r.score) + "/" + std::to_string(r.seed);
      else
        line += "refused";
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(RecordingFiles, ASavedRowKeepsItsGameBesideTheTable) {
  ASSERT_TRUE(enter("MINE", 600, 11));
  EXPECT_EQ(read_file("hiscores.bin"),
            file_of({{"AMY", 900}, {"BOB", 700}, {"MINE", 600}, {"CAT", 500}, {"DAN", 300}}))
      << "the table keeps its format";
  ASSERT_EQ(replay_files().size(), 1u);
  EXPECT_EQ(rows_and_games(),
            (std::vector<std::string>{"AMY 900 -", "BOB 700 -", "MINE 600 MINE/600/11", "CAT 500 -",
                                      "DAN 300 -"}));
  EXPECT_EQ(row_of_last_insertion(g_high_scores), 2);
  // Saved again at quit: nothing more is written.
  ASSERT_TRUE(save_high_scores(table().c_str()).saved);
  EXPECT_EQ(replay_files().size(), 1u);
}

TEST_F(RecordingFiles, ARowThatLeavesTheTableTakesItsGameWithIt) {
  ASSERT_TRUE(enter("MINE", 350, 1));
  const std::vector<std::string> mine = replay_files();
  ASSERT_EQ(mine.size(), 1u);
  ASSERT_TRUE(enter("P", 1000, 2));
  EXPECT_EQ(replay_files().size(), 2u) << "MINE is in row 4 still";
  ASSERT_TRUE(enter("Q", 1001, 3));
  EXPECT_EQ(replay_files().size(), 2u) << "MINE has left, P and Q have come";
  ASSERT_TRUE(enter("R", 1002, 4));
  EXPECT_EQ(rows_and_games(),
            (std::vector<std::string>{"R 1002 R/1002/4", "Q 1001 Q/1001/3", "P 1000 P/1000/2",
                                      "AMY 900 -", "BOB 700 -"}));
  const std::vector<std::string> left = replay_files();
  EXPECT_EQ(left.size(), 3u);
  EXPECT_EQ(std::count(left.begin(), left.end(), mine[0]), 0);
}

// The row a merge pushes out before it is ever written leaves no file.
TEST_F(RecordingFiles, ANewRowThatTheMergePushesOutWritesNoGame) {
  write_file("hiscores.bin", file_of({{"V", 990}, {"W", 980}, {"X", 970}, {"Y", 960}, {"Z", 950}}));
  ASSERT_TRUE(enter("MINE", 600, 5));
  EXPECT_TRUE(replay_files().empty());
  EXPECT_EQ(row_of_last_insertion(g_high_scores), -1);
}

TEST_F(RecordingFiles, TiedRowsOfOneNameEachKeepAGameOfTheirOwn) {
  ASSERT_TRUE(enter("TIE", 650, 21));
  become_another_game();
  ASSERT_TRUE(enter("TIE", 650, 22));
  // The tie entered later stands below, and each plays its own game.
  EXPECT_EQ(rows_and_games(),
            (std::vector<std::string>{"AMY 900 -", "BOB 700 -", "TIE 650 TIE/650/21",
                                      "TIE 650 TIE/650/22", "CAT 500 -"}));
  EXPECT_EQ(replay_files().size(), 2u);
  // Higher rows push both ties out, and their games go with them.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(enter("UP", 2000 + i, 23 + i));
  EXPECT_EQ(rows_and_games(),
            (std::vector<std::string>{"UP 2003 UP/2003/26", "UP 2002 UP/2002/25",
                                      "UP 2001 UP/2001/24", "UP 2000 UP/2000/23", "AMY 900 -"}));
  EXPECT_EQ(replay_files().size(), 4u);
}

// A whole table of one name and score, entered by one game or by games that
// each loaded the table before any of them saved, whatever the seeds' order:
// the rows stand in the order they came, each with its own game.
TEST_F(RecordingFiles, EveryTiedRowPlaysItsOwnGameInTheOrderTheRowsCame) {
  const struct {
    const char* what;
    std::vector<std::uint32_t> seeds;
    bool each_another_game;
  } cases[] = {
      {"rising seeds", {71, 72, 73, 74, 75}, false},
      {"falling seeds", {75, 74, 73, 72, 71}, false},
      {"rising seeds, each game apart", {71, 72, 73, 74, 75}, true},
      {"falling seeds, each game apart", {75, 74, 73, 72, 71}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : replay_files()) fs::remove(path(name));
    write_file("hiscores.bin", file_of(OLD_ROWS));
    ASSERT_EQ(load_high_scores(table().c_str()), -1);
    std::vector<std::string> expected;
    for (const std::uint32_t seed : c.seeds) {
      if (c.each_another_game) become_another_game();
      ASSERT_TRUE(enter("TIE", 950, seed));
      expected.push_back("TIE 950 TIE/950/" + std::to_string(seed));
    }
    EXPECT_EQ(rows_and_games(), expected);
    EXPECT_EQ(replay_files().size(), 5u);
  }
}

TEST_F(RecordingFiles, TwoGamesSharingTheFolderKeepRowsAndGamesMatched) {
  ASSERT_TRUE(enter("ANN", 800, 31));
  become_another_game();
  ASSERT_TRUE(enter("BEN", 600, 32));
  EXPECT_EQ(rows_and_games(),
            (std::vector<std::string>{"AMY 900 -", "ANN 800 ANN/800/31", "BOB 700 -",
                                      "BEN 600 BEN/600/32", "CAT 500 -"}));
  // The first game saves again at its quit: it adds nothing and keeps both.
  become_another_game();
  ASSERT_TRUE(save_high_scores(table().c_str()).saved);
  EXPECT_EQ(replay_files().size(), 2u);
}

TEST_F(RecordingFiles, TwoSavesAtOnceKeepBothRowsAndBothGames) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const Row rows[] = {{"ANN", 800}, {"BEN", 600}};
  std::uint32_t seed = 40;
  for (const Row& row : rows) {
    ++seed;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(20);
      close(go[1]);
      char start;
      if (read(go[0], &start, 1) != 0) _exit(2);
      _exit(enter(row.name.c_str(), row.score, seed) ? 0 : 1);
    }
  }
  close(go[0]);
  close(go[1]);
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    ASSERT_GT(wait(&status), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  ASSERT_EQ(load_high_scores(table().c_str()), -1);
  EXPECT_EQ(rows_and_games(),
            (std::vector<std::string>{"AMY 900 -", "ANN 800 ANN/800/41", "BOB 700 -",
                                      "BEN 600 BEN/600/42", "CAT 500 -"}));
}

TEST_F(RecordingFiles, FilesNoRowTakesAreClearedAndOthersLeftAlone) {
  ASSERT_TRUE(enter("MINE", 600, 51));
  const std::string kept = replay_files().at(0);
  // A damaged recording, one whose row is not in the table, and files that
  // are not recordings of this table.
  write_file("hiscores.bin.replay-00000000000000aa", Bytes{'Z', 'I', 'R', 'K'});
  Recording stray = game(52, 444);
  std::strcpy(stray.name, "GONE");
  const std::string stray_bytes = encode_recording(stray);
  write_file("hiscores.bin.replay-00000000000000bb", Bytes(stray_bytes.begin(), stray_bytes.end()));
  write_file("hiscores.bin.replay-notmine", Bytes{1});
  write_file("other.bin.replay-00000000000000cc", Bytes(stray_bytes.begin(), stray_bytes.end()));
  write_file("notes.txt", Bytes{1});
  ASSERT_TRUE(save_high_scores(table().c_str()).saved);
  std::vector<std::string> expected = {
      kept,        "hiscores.bin", "hiscores.bin.replay-notmine",
      "notes.txt", "old.bin",      "other.bin.replay-00000000000000cc"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(), expected);
}

TEST_F(RecordingFiles, ADamagedGameIsShownAsNone) {
  ASSERT_TRUE(enter("MINE", 600, 61));
  const std::string file = replay_files().at(0);
  Bytes bytes = read_file(file);
  bytes[50] ^= 1;
  write_file(file, bytes);
  EXPECT_EQ(rows_and_games()[2], "MINE 600 -");
  testing::internal::CaptureStderr();
  Recording r;
  EXPECT_FALSE(load_replay(path(file), &r));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("refused: the file is damaged"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// A recording that fails its check is named on stderr, then removed; one of
// a newer version is never removed, whatever its size: a game that goes back
// a version must not destroy a newer game's replays.
TEST_F(RecordingFiles, RefusedGamesAreNamedAndRemovedNewerOnesAreLeftAlone) {
  ASSERT_TRUE(enter("MINE", 600, 81));
  const std::string kept = replay_files().at(0);
  std::string damaged = encode_recording(game(82, 600));
  damaged[50] = static_cast<char>(damaged[50] ^ 1);
  const std::string good = encode_recording(game(83, 600));
  auto newer = [&](std::size_t size) {
    std::string bytes = good;
    bytes.resize(size, '\x5a');
    bytes[10] = static_cast<char>(RECORDING_VERSION + 1);
    return Bytes(bytes.begin(), bytes.end());
  };
  write_file("hiscores.bin.replay-00000000000000a1", Bytes(damaged.begin(), damaged.end()));
  write_file("hiscores.bin.replay-00000000000000a2", newer(good.size()));
  write_file("hiscores.bin.replay-00000000000000a3", newer(12));
  write_file("hiscores.bin.replay-00000000000000a4", newer(RECORDING_MAX_BYTES + 100));

  testing::internal::CaptureStderr();
  ASSERT_TRUE(save_high_scores(table().c_str()).saved);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "zirkulon: replay " + path("hiscores.bin.replay-00000000000000a1") +
                      " refused: the file is damaged (its check sum does not match); the save "
                      "removes it\n");
  std::vector<std::string> expected = {kept, "hiscores.bin.replay-00000000000000a2",
                                       "hiscores.bin.replay-00000000000000a3",
                                       "hiscores.bin.replay-00000000000000a4"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(replay_files(), expected);
  EXPECT_EQ(rows_and_games()[2], "MINE 600 MINE/600/81");
}

// A recording that cannot be written is told as a failed save is; the table
// is written all the same, and the next save writes the recording.
TEST_F(RecordingFiles, AGameThatCannotBeWrittenIsAFailedSave) {
  g_file_calls.open = [](const char* at, int flags, mode_t mode) {
    if ((flags & O_CREAT) && std::strstr(at, ".replay-")) {
      errno = ENOSPC;
      return -1;
    }
    return REAL_FILE_CALLS.open(at, flags, mode);
  };
  insert_high_score("MINE", 600);
  keep_replay_with_last_row(game(91, 600));
  const ScoreSave saved = save_high_scores(table().c_str());
  g_file_calls = REAL_FILE_CALLS;
  EXPECT_FALSE(saved.saved);
  EXPECT_EQ(saved.why,
            "the replay of a new row could not be written: no new file could be made beside it: "
            "No space left on device");
  EXPECT_EQ(read_file("hiscores.bin"),
            file_of({{"AMY", 900}, {"BOB", 700}, {"MINE", 600}, {"CAT", 500}, {"DAN", 300}}));
  EXPECT_TRUE(replay_files().empty());
  // The next save writes it, as it would the rows of a failed save.
  ASSERT_TRUE(save_high_scores(table().c_str()).saved);
  EXPECT_EQ(rows_and_games()[2], "MINE 600 MINE/600/91");
  EXPECT_EQ(replay_files().size(), 1u);
}

}  // namespace
