// The score table, its insertions, and its 90-byte file read and written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "score_file_support.h"
#include "store/file_calls.h"
#include "store/high_score_record.h"
#include "store/high_scores.h"
#include "store/kept_aside.h"
#include "support/captured_stderr.h"
#include "support/file_fixtures.h"

namespace {

using namespace score_files;

// ---- loading ----------------------------------------------------------------

struct LoadCase {
  std::string name;
  Bytes contents;
  std::vector<Row> expected;
};

Bytes take(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

const LoadCase LOAD_CASES[] = {
    {"ZeroLength", {}, std::vector<Row>(HIGH_SCORE_ROWS, EMPTY_ROW)},
    {"Whole", file_of(SAMPLE_ROWS), SAMPLE_ROWS},
    // The rows a short file lacks are empty rows, as the file keeps them.
    {"ThreeRows",
     take(file_of(SAMPLE_ROWS), 3 * HIGH_SCORE_RECORD_BYTES),
     {SAMPLE_ROWS[0], SAMPLE_ROWS[1], SAMPLE_ROWS[2], EMPTY_ROW, EMPTY_ROW}},
    // What a longer name left behind a zero is no damage.
    {"BytesBehindANamesZero",
     file_of({{std::string("AB\0GERNAME", 10), 45}, {"B", 40}, {"", 30}, {"D", 30}, {"E", 0}}),
     {{"AB", 45}, {"B", 40}, {"", 30}, {"D", 30}, {"E", 0}}},
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class HighScoreLoad : public HighScoreFiles, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(HighScoreLoad, TakesWhatTheFileHolds) {
  const LoadCase& c = GetParam();
  write_file("hiscores.bin", c.contents);
  EXPECT_EQ(load_high_scores(path("hiscores.bin").c_str()), -1);
  EXPECT_EQ(table_rows(), c.expected);
  const std::size_t rows_held = c.contents.size() / HIGH_SCORE_RECORD_BYTES;
  for (std::size_t i = 0; i < HIGH_SCORE_ROWS; ++i)
    EXPECT_EQ(g_high_scores[i].empty, i >= rows_held) << "row " << i;
  // Saved again, the table is the same file: empty rows stay left out.
  EXPECT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  EXPECT_EQ(read_file("hiscores.bin"), c.contents);
}

// Any score takes an empty row, 0 too, and the file then holds one row more.
TEST_F(HighScoreFiles, AnEmptyRowIsBelowEveryScoreAndTheSaveAddsTheRowThatTakesIt) {
  write_file("hiscores.bin", take(file_of(SAMPLE_ROWS), 3 * HIGH_SCORE_RECORD_BYTES));
  ASSERT_EQ(load_high_scores(path("hiscores.bin").c_str()), -1);
  insert_high_score("ZERO", 0);
  EXPECT_EQ(
      table_rows(),
      (std::vector<Row>{SAMPLE_ROWS[0], SAMPLE_ROWS[1], SAMPLE_ROWS[2], {"ZERO", 0}, EMPTY_ROW}));
  EXPECT_FALSE(g_high_scores[3].empty);
  EXPECT_TRUE(g_high_scores[4].empty);
  ASSERT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  EXPECT_EQ(read_file("hiscores.bin"),
            file_of({SAMPLE_ROWS[0], SAMPLE_ROWS[1], SAMPLE_ROWS[2], {"ZERO", 0}}));
}

INSTANTIATE_TEST_SUITE_P(Files, HighScoreLoad, ::testing::ValuesIn(LOAD_CASES),
                         [](const auto& test) { return test.param.name; });

// Files that are no score table: each is named in one line on stderr, kept
// aside byte for byte under a name that says so, never cut or written over,
// and the game goes on with the default table, which the next save starts from.
struct DamagedCase {
  std::string name;
  Bytes contents;
};

Bytes with(Bytes b, std::size_t at, unsigned char byte) {
  b.at(at) = byte;
  return b;
}

Bytes random_bytes(std::size_t n) {
  std::mt19937 draw(90);
  Bytes b(n);
  for (unsigned char& c : b) c = static_cast<unsigned char>(draw());
  return b;
}

Bytes padded(Bytes b, std::size_t n) {
  b.resize(n, 0);
  return b;
}

const DamagedCase DAMAGED_CASES[] = {
    {"RandomBytes", random_bytes(HIGH_SCORE_FILE_BYTES)},
    {"FortyFiveBytes", take(file_of(SAMPLE_ROWS), 45)},
    {"ShortByOneByte", take(file_of(SAMPLE_ROWS), HIGH_SCORE_FILE_BYTES - 1)},
    {"LongerByOneByte", padded(file_of(SAMPLE_ROWS), HIGH_SCORE_FILE_BYTES + 1)},
    {"OneMegabyte", padded(file_of(SAMPLE_ROWS), std::size_t{1} << 20)},
    {"ControlByteInAName", with(file_of(SAMPLE_ROWS), HIGH_SCORE_RECORD_BYTES + 2, 0x07)},
    {"ByteAboveTextInAName", with(file_of(SAMPLE_ROWS), 0, 0xe9)},
    {"ControlByteBehindANamesZero", with(file_of(SAMPLE_ROWS), 4 * HIGH_SCORE_RECORD_BYTES + 9, 1)},
    {"DeleteByteInTheLastNamesByte", with(file_of(SAMPLE_ROWS), HIGH_SCORE_NAME_BYTES - 1, 0x7f)},
    {"ScoresFromLowToHigh", file_of({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}})},
    {"OneRowAboveTheRowBeforeIt", file_of({{"A", 50}, {"B", 40}, {"C", 41}, {"D", 20}, {"E", 10}})},
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class HighScoreDamaged : public HighScoreFiles, public ::testing::WithParamInterface<DamagedCase> {
 protected:
  // The one "hiscores.bin.damaged-<time>" of the folder, or "".
  std::string kept_aside() const {
    std::string found;
    for (const std::string& name : entries())
      if (name.rfind("hiscores.bin.damaged-", 0) == 0) found = name;
    return found;
  }
};

TEST_P(HighScoreDamaged, IsNamedKeptAsideAndTheDefaultTableHolds) {
  const DamagedCase& c = GetParam();
  write_file("hiscores.bin", c.contents);
  {
    CapturedStderr err;
    EXPECT_EQ(load_high_scores(path("hiscores.bin").c_str()), 0);
    const std::vector<std::string> lines = err.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path("hiscores.bin")), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("kept aside"), std::string::npos) << lines[0];
  }
  EXPECT_EQ(table_rows(), DEFAULT_ROWS);
  const std::string aside = kept_aside();
  ASSERT_NE(aside, "");
  EXPECT_EQ(read_file(aside), c.contents);
  EXPECT_EQ(entries(), std::vector<std::string>{aside});

  insert_high_score("NEW", 999);
  EXPECT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  EXPECT_EQ(read_file("hiscores.bin"),
            file_of({{"NEW", 999}, {"Gamer", 10}, {"Gamer", 10}, {"Gamer", 10}, {"Gamer", 10}}));
  EXPECT_EQ(read_file(aside), c.contents);
}

INSTANTIATE_TEST_SUITE_P(Files, HighScoreDamaged, ::testing::ValuesIn(DAMAGED_CASES),
                         [](const auto& test) { return test.param.name; });

// Damage that came after the start is met by the save: kept aside the same
// way, and the new row goes on the default table.
TEST_F(HighScoreFiles, ASaveKeepsAsideATableDamagedSinceTheStart) {
  write_file("hiscores.bin", file_of(SAMPLE_ROWS));
  ASSERT_EQ(load_high_scores(path("hiscores.bin").c_str()), -1);
  insert_high_score("NEW", 999);
  const Bytes junk = random_bytes(45);
  write_file("hiscores.bin", junk);
  CapturedStderr err;
  EXPECT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  EXPECT_EQ(err.lines().size(), 1u);
  EXPECT_EQ(read_file("hiscores.bin"),
            file_of({{"NEW", 999}, {"Gamer", 10}, {"Gamer", 10}, {"Gamer", 10}, {"Gamer", 10}}));
  const std::vector<std::string> names = entries();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(read_file(names[1]), junk) << names[1];
}

// A damaged file that cannot be moved is left as it is, and no save goes over it.
TEST_F(HighScoreFiles, ADamagedFileThatCannotBeMovedIsNeverWrittenOver) {
  const Bytes junk = random_bytes(45);
  write_file("hiscores.bin", junk);
  g_file_calls.rename = [](const char*, const char*) {
    errno = EROFS;
    return -1;
  };
  std::string reason;
  {
    CapturedStderr err;
    EXPECT_EQ(load_high_scores(path("hiscores.bin").c_str()), 0);
    insert_high_score("NEW", 999);
    const ScoreSave saved = save_high_scores(path("hiscores.bin").c_str());
    EXPECT_FALSE(saved.saved);
    reason = saved.why;
    // The save's own failure is told with its reason, as any failed save.
    const std::vector<std::string> lines = err.lines();
    ASSERT_EQ(lines.size(), 1u) << "the load's";
    EXPECT_NE(lines[0].find("could not be kept aside"), std::string::npos) << lines[0];
  }
  g_file_calls = REAL_FILE_CALLS;
  EXPECT_NE(reason.find("could not be kept aside"), std::string::npos) << reason;
  EXPECT_EQ(table_rows()[0], (Row{"NEW", 999})) << "the row waits for the next save";
  EXPECT_EQ(read_file("hiscores.bin"), junk);
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});
}

// The name tells when, and never takes the place of an older copy.
TEST_F(HighScoreFiles, AKeptAsideCopyNeverReplacesAnother) {
  const std::time_t when = 1700000000;  // 2023-11-14 22:13:20 UTC
  write_file("hiscores.bin.damaged-20231114T221320Z", Bytes{1});
  write_file("hiscores.bin.damaged-20231114T221320Z-2", Bytes{2});
  write_file("hiscores.bin", Bytes{3});
  const FolderLock folder(dir_.string());
  std::string kept_as;
  ASSERT_TRUE(keep_aside_damaged(path("hiscores.bin"), when, folder, &kept_as)) << kept_as;
  EXPECT_EQ(kept_as, path("hiscores.bin.damaged-20231114T221320Z-3"));
  EXPECT_EQ(read_file("hiscores.bin.damaged-20231114T221320Z"), Bytes{1});
  EXPECT_EQ(read_file("hiscores.bin.damaged-20231114T221320Z-2"), Bytes{2});
  EXPECT_EQ(read_file("hiscores.bin.damaged-20231114T221320Z-3"), Bytes{3});
  EXPECT_FALSE(fs::exists(dir_ / "hiscores.bin"));
}

// Whatever name is typed, the file written is one the load takes.
TEST_F(HighScoreFiles, ANameOfAnyBytesIsSavedAsATableTheLoadTakes) {
  insert_high_score("A\x01\x7f\xe9\tB", 500);
  ASSERT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  reset_high_scores("x", 0);
  ASSERT_EQ(load_high_scores(path("hiscores.bin").c_str()), -1);
  EXPECT_EQ(table_rows()[0], (Row{"A????B", 500}));
}

TEST_F(HighScoreFiles, ALinkToAFileReadsTheFile) {
  fs::create_directory(dir_ / "kept");
  write_file("kept/scores", file_of(SAMPLE_ROWS));
  fs::create_symlink("kept/scores", dir_ / "hiscores.bin");
  EXPECT_EQ(load_high_scores(path("hiscores.bin").c_str()), -1);
  EXPECT_EQ(table_rows(), SAMPLE_ROWS);
}

// Whatever stands at the name, if it is not a regular file the table keeps its
// defaults, and nothing waits on it.
struct NotAFileCase {
  std::string name;
  std::function<void(const fs::path& at)> make;
};

const NotAFileCase NOT_A_FILE_CASES[] = {
    {"Missing", [](const fs::path&) {}},
    {"Directory",
     [](const fs::path& at) {
       fs::create_directory(at);
       std::ofstream(at / "inside") << std::string(HIGH_SCORE_FILE_BYTES, 'x');
     }},
    {"DanglingLink", [](const fs::path& at) { fs::create_symlink("nowhere/scores", at); }},
    // Reading it would give 90 zero bytes: five empty names scoring 0.
    {"LinkToADevice", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
    {"LinkToItself", [](const fs::path& at) { fs::create_symlink(at.filename(), at); }},
};

void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.name; }

class HighScoreNotAFile : public HighScoreFiles,
                          public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(HighScoreNotAFile, CountsAsMissing) {
  GetParam().make(dir_ / "hiscores.bin");
  EXPECT_EQ(load_high_scores(path("hiscores.bin").c_str()), 0);
  EXPECT_EQ(table_rows(), DEFAULT_ROWS);
}

INSTANTIATE_TEST_SUITE_P(Names, HighScoreNotAFile, ::testing::ValuesIn(NOT_A_FILE_CASES),
                         [](const auto& test) { return test.param.name; });

// The FIFO holds a whole table, so a loader that opened it would take those
// rows instead of hanging the test.
TEST_F(HighScoreFiles, AFifoCountsAsMissingAndIsNotOpened) {
  const Bytes table = file_of(SAMPLE_ROWS);
  PrimedFifo fifo(path("hiscores.bin"), std::string(table.begin(), table.end()));
  ASSERT_TRUE(fifo.made());
  EXPECT_EQ(load_high_scores(path("hiscores.bin").c_str()), 0);
  EXPECT_EQ(table_rows(), DEFAULT_ROWS);
}

// ---- saving -----------------------------------------------------------------

TEST_F(HighScoreFiles, SaveWritesTheExactBytesAndReadsBack) {
  write_file("hiscores.bin", file_of({{"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}, {"E", 10}}));
  ASSERT_EQ(load_high_scores(path("hiscores.bin").c_str()), -1);
  // Too low to stay, so row 5 keeps it; the next name is stored over it, and
  // what the longer name left behind the zero goes to the file as it stands.
  insert_high_score("LONGERNAME", 5);
  insert_high_score("AB", 45);
  insert_high_score("abcdefghijklmnopqrst", 35);

  EXPECT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  const std::vector<Row> written = {{"A", 50},
                                    {std::string("AB\0GERNAME", 10), 45},
                                    {"B", 40},
                                    {"abcdefghijklmnop", 35},
                                    {"C", 30}};
  EXPECT_EQ(read_file("hiscores.bin"), file_of(written));
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});

  reset_high_scores("x", 0);
  EXPECT_EQ(load_high_scores(path("hiscores.bin").c_str()), -1);
  EXPECT_EQ(
      table_rows(),
      (std::vector<Row>{{"A", 50}, {"AB", 45}, {"B", 40}, {"abcdefghijklmnop", 35}, {"C", 30}}));
}

TEST(HighScoreEncoding, SaturatesScoresToAWord) {
  const struct {
    int score;
    unsigned char low, high;
  } cases[] = {{0, 0, 0},           {1, 1, 0},           {256, 0, 1},           {65535, 0xff, 0xff},
               {65536, 0xff, 0xff}, {70000, 0xff, 0xff}, {INT_MAX, 0xff, 0xff}, {-1, 0, 0},
               {INT_MIN, 0, 0}};
  for (const auto& c : cases) {
    HighScoreEntry rows[HIGH_SCORE_ROWS] = {};
    rows[3].score = c.score;
    unsigned char out[HIGH_SCORE_FILE_BYTES];
    encode_high_scores(rows, out);
    EXPECT_EQ(out[3 * HIGH_SCORE_RECORD_BYTES + 16], c.low) << c.score;
    EXPECT_EQ(out[3 * HIGH_SCORE_RECORD_BYTES + 17], c.high) << c.score;
  }
}

// A game that started without a file adds NEW 999 to the defaults; on disk
// stands an old table (SAMPLE_ROWS), into which the save merges that row.
class HighScoreSave : public HighScoreFiles {
 protected:
  void SetUp() override {
    HighScoreFiles::SetUp();
    ASSERT_TRUE(outside_.made());
    insert_high_score("NEW", 999);
  }
  const Bytes old_ = file_of(SAMPLE_ROWS);
  const std::vector<Row> merged_ = {
      {"Z Z", 65535}, {"NEW", 999}, {"ABCDEFGHIJKLMNOP", 300}, {"QQ7", 20}, {"ANNA", 5}};
  const Bytes new_ = file_of(merged_);
  // What the save writes where no file stood.
  const Bytes new_on_defaults_ =
      file_of({{"NEW", 999}, {"Gamer", 10}, {"Gamer", 10}, {"Gamer", 10}, {"Gamer", 10}});
  // A folder away from the score file's, for what must stay untouched.
  ScratchDir outside_;
};

TEST_F(HighScoreSave, ReplacesAPlainFileAndLeavesNothingElse) {
  write_file("hiscores.bin", old_);
  EXPECT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  EXPECT_EQ(read_file("hiscores.bin"), new_);
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});
  EXPECT_EQ(table_rows(), merged_) << "the game's own table is the one saved";
}

TEST_F(HighScoreSave, WithNoFileTheNewRowGoesOnTheDefaults) {
  EXPECT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  EXPECT_EQ(read_file("hiscores.bin"), new_on_defaults_);
}

TEST_F(HighScoreSave, KeepsThePermissionsOfTheFileItReplaces) {
  write_file("hiscores.bin", old_);
  fs::permissions(dir_ / "hiscores.bin",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  EXPECT_EQ(fs::status(dir_ / "hiscores.bin").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Things an older version or anybody else left at "hiscores.bin.tmp", the name
// older versions wrote through: none redirects the save or stops it.
struct StaleTempCase {
  std::string name;
  std::function<void(const fs::path& at, const fs::path& outside)> make;
  std::vector<std::string> left;  // the folder afterwards
};

const StaleTempCase STALE_TEMP_CASES[] = {
    {"PlainFile",
     [](const fs::path& at, const fs::path&) { std::ofstream(at) << "half a table"; },
     {"hiscores.bin"}},
    {"LinkOutOfTheFolder",
     [](const fs::path& at, const fs::path& outside) {
       fs::create_symlink(outside / "precious", at);
     },
     {"hiscores.bin"}},
    {"DanglingLink",
     [](const fs::path& at, const fs::path& outside) {
       fs::create_symlink(outside / "absent", at);
     },
     {"hiscores.bin"}},
    // Not the save's to remove, nor in its way.
    {"Directory",
     [](const fs::path& at, const fs::path&) {
       fs::create_directory(at);
       std::ofstream(at / "inside") << "keep";
     },
     {"hiscores.bin", "hiscores.bin.tmp"}},
};

void PrintTo(const StaleTempCase& c, std::ostream* os) { *os << c.name; }

class HighScoreStaleTemp : public HighScoreSave,
                           public ::testing::WithParamInterface<StaleTempCase> {};

TEST_P(HighScoreStaleTemp, NeitherRedirectsNorJamsTheSave) {
  const StaleTempCase& c = GetParam();
  write_file("hiscores.bin", old_);
  std::ofstream(outside_.path() / "precious") << "precious";
  c.make(dir_ / "hiscores.bin.tmp", outside_.path());

  EXPECT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  EXPECT_EQ(read_file("hiscores.bin"), new_);
  EXPECT_EQ(entries(), c.left);
  std::ifstream precious(outside_.path() / "precious");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(precious), {}), "precious");
  std::vector<std::string> outside_names;
  for (const auto& e : fs::directory_iterator(outside_.path()))
    outside_names.push_back(e.path().filename());
  EXPECT_EQ(outside_names, std::vector<std::string>{"precious"});
  if (fs::is_directory(fs::symlink_status(dir_ / "hiscores.bin.tmp"))) {
    EXPECT_EQ(entries("hiscores.bin.tmp"), std::vector<std::string>{"inside"});
  }
}

INSTANTIATE_TEST_SUITE_P(Left, HighScoreStaleTemp, ::testing::ValuesIn(STALE_TEMP_CASES),
                         [](const auto& test) { return test.param.name; });

// A linked score file stays linked: the file at the end of the links takes the
// new table, through a temporary file in its own folder.
struct LinkedCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
  std::string table_file;  // where the table lives, relative to the scratch folder
  bool table_there_before;
};

const LinkedCase LINKED_CASES[] = {
    {"ToAFileInAnotherFolder", {{"hiscores.bin", "real/scores"}}, "real/scores", true},
    {"ThroughAChainOfLinks",
     {{"hiscores.bin", "real/hop"}, {"real/hop", "scores"}},
     "real/scores",
     true},
    // The link names where the table is to live: the save makes it there.
    {"ToAFileNotYetThere", {{"hiscores.bin", "real/scores"}}, "real/scores", false},
};

void PrintTo(const LinkedCase& c, std::ostream* os) { *os << c.name; }

class HighScoreLinked : public HighScoreSave, public ::testing::WithParamInterface<LinkedCase> {};

TEST_P(HighScoreLinked, ReplacesTheFileAtTheEndAndKeepsTheLinks) {
  const LinkedCase& c = GetParam();
  fs::create_directory(dir_ / "real");
  if (c.table_there_before) write_file(c.table_file, old_);
  for (const auto& [name, target] : c.links) fs::create_symlink(target, dir_ / name);

  EXPECT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  EXPECT_EQ(read_file(c.table_file), c.table_there_before ? new_ : new_on_defaults_);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / c.table_file)));
  for (const auto& [name, target] : c.links) {
    ASSERT_TRUE(fs::is_symlink(dir_ / name)) << name;
    EXPECT_EQ(fs::read_symlink(dir_ / name), target) << name;
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"hiscores.bin", "real"}));
  EXPECT_EQ(entries("real").size(), c.links.size());
}

INSTANTIATE_TEST_SUITE_P(Links, HighScoreLinked, ::testing::ValuesIn(LINKED_CASES),
                         [](const auto& test) { return test.param.name; });

// A save that cannot be made reports 0 and changes nothing: what stands at the
// name is left as it was, and no temporary file is left beside it.
struct UnsavableCase {
  std::string name;
  std::string target;  // relative to the scratch folder
  std::function<void(const fs::path& dir)> make;
  std::vector<std::string> left;
};

const UnsavableCase UNSAVABLE_CASES[] = {
    {"NoSuchFolder", "missing/hiscores.bin", [](const fs::path&) {}, {"hiscores.bin"}},
    {"FolderIsAFile", "hiscores.bin/hiscores.bin", [](const fs::path&) {}, {"hiscores.bin"}},
    {"TargetIsADirectory",
     "a_directory",
     [](const fs::path& dir) {
       fs::create_directory(dir / "a_directory");
       std::ofstream(dir / "a_directory" / "inside") << "keep";
     },
     {"a_directory", "hiscores.bin"}},
    {"LinkToADirectory",
     "link",
     [](const fs::path& dir) {
       fs::create_directory(dir / "a_directory");
       std::ofstream(dir / "a_directory" / "inside") << "keep";
       fs::create_symlink("a_directory", dir / "link");
     },
     {"a_directory", "hiscores.bin", "link"}},
    {"LinkToItself",
     "link",
     [](const fs::path& dir) { fs::create_symlink("link", dir / "link"); },
     {"hiscores.bin", "link"}},
};

void PrintTo(const UnsavableCase& c, std::ostream* os) { *os << c.name; }

class HighScoreUnsavable : public HighScoreSave,
                           public ::testing::WithParamInterface<UnsavableCase> {};

TEST_P(HighScoreUnsavable, ReportsItAndChangesNothing) {
  const UnsavableCase& c = GetParam();
  write_file("hiscores.bin", old_);
  c.make(dir_);
  EXPECT_FALSE(save_high_scores(path(c.target).c_str()).saved);
  EXPECT_EQ(read_file("hiscores.bin"), old_);
  EXPECT_EQ(entries(), c.left);
  if (fs::exists(dir_ / "a_directory")) {
    EXPECT_EQ(entries("a_directory"), std::vector<std::string>{"inside"});
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, HighScoreUnsavable, ::testing::ValuesIn(UNSAVABLE_CASES),
                         [](const auto& test) { return test.param.name; });

// A save killed before its rename leaves "<file>.tmp-<pid>-<letters>" behind,
// of the score file or of a recording; the next save clears those, links too
// (never followed), and leaves alone one whose writer still holds its lock,
// half way through its own save.
TEST_F(HighScoreSave, ClearsWhatKilledSavesLeftButNotASaveInProgress) {
  write_file("hiscores.bin", old_);
  write_file("hiscores.bin.tmp-12345-k1lled00", Bytes(40, 1));
  fs::create_symlink(outside_.path() / "precious", dir_ / "hiscores.bin.tmp-12345-k1lled01");
  write_file("hiscores.bin.tmp-12345-runn1ng0", Bytes(40, 1));
  write_file("other.bin.tmp-12345-k1lled00", Bytes(40, 1));
  write_file("hiscores.bin.tmp-mine", Bytes(40, 1));
  // A recording's write killed the same way, and a name no recording has.
  write_file("hiscores.bin.replay-0123456789abcdef.tmp-12345-k1lled02", Bytes(40, 1));
  write_file("hiscores.bin.replay-notarecording.tmp-12345-k1lled03", Bytes(40, 1));
  std::ofstream(outside_.path() / "precious") << "precious";
  // Another open of the file holds the lock, as another game's writer would.
  const int writer = open(path("hiscores.bin.tmp-12345-runn1ng0").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);

  EXPECT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  close(writer);
  EXPECT_EQ(read_file("hiscores.bin"), new_);
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           "hiscores.bin", "hiscores.bin.replay-notarecording.tmp-12345-k1lled03",
                           "hiscores.bin.tmp-12345-runn1ng0", "hiscores.bin.tmp-mine",
                           "other.bin.tmp-12345-k1lled00"}));
  EXPECT_TRUE(fs::exists(outside_.path() / "precious"));
}

TEST_F(HighScoreSave, AFifoAtTheNameIsLeftAloneAndNotWaitedOn) {
  PrimedFifo fifo(path("hiscores.bin"), "x");
  ASSERT_TRUE(fifo.made());
  EXPECT_FALSE(save_high_scores(path("hiscores.bin").c_str()).saved);
  EXPECT_TRUE(fs::is_fifo(dir_ / "hiscores.bin"));
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});
}

// The folder is made read-only, and the save runs in a child process: as
// root, the child first gives up the right to write anywhere. No immutable
// flag is needed, so nothing can be left behind that cannot be removed, and a
// crash of the save cannot take the test run down.
enum ChildOutcome {
  CHILD_SAVE_FAILED = 0,
  CHILD_SAVED = 1,
  CHILD_CANNOT_DROP_ROOT = 2,
  CHILD_CANNOT_SEE = 3
};
constexpr uid_t NOBODY = 65534;

TEST_F(HighScoreSave, ReadOnlyFolderReportsItAndKeepsTheOldTable) {
  write_file("hiscores.bin", old_);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
      _exit(CHILD_CANNOT_DROP_ROOT);
    if (access(path("hiscores.bin").c_str(), R_OK) != 0) _exit(CHILD_CANNOT_SEE);
    _exit(save_high_scores(path("hiscores.bin").c_str()).saved ? CHILD_SAVED : CHILD_SAVE_FAILED);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);

  ASSERT_TRUE(WIFEXITED(status)) << "the save crashed";
  if (WEXITSTATUS(status) == CHILD_CANNOT_DROP_ROOT) GTEST_SKIP() << "cannot give up root here";
  ASSERT_NE(WEXITSTATUS(status), CHILD_CANNOT_SEE)
      << "the unprivileged child cannot reach " << dir_;
  EXPECT_EQ(WEXITSTATUS(status), CHILD_SAVE_FAILED);
  EXPECT_EQ(read_file("hiscores.bin"), old_);
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});
}

// A full device, as the process sees it: writes stop part way through.
TEST_F(HighScoreSave, DeviceFullMidWrite) {
  write_file("hiscores.bin", old_);
  rlimit saved_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  rlimit small = saved_limit;
  small.rlim_cur = HIGH_SCORE_FILE_BYTES / 2;
  auto* old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const ScoreSave result = save_high_scores(path("hiscores.bin").c_str());
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(result.saved);
  EXPECT_EQ(read_file("hiscores.bin"), old_);
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});
}

// ---- the table --------------------------------------------------------------

class HighScoreTable : public ::testing::Test {
 protected:
  void SetUp() override {
    const Row rows[] = {{"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}, {"E", 10}};
    for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
      std::memset(g_high_scores[i].name, 0, HIGH_SCORE_NAME_BYTES);
      store_high_score_name(g_high_scores[i], rows[i].name.c_str());
      g_high_scores[i].score = rows[i].score;
    }
  }
};

struct InsertCase {
  std::string name;
  std::string player;
  int score;
  std::vector<Row> table;
  int dropped;
};

const InsertCase INSERT_CASES[] = {
    {"OneMoreThanLast", "NEW", 11, {{"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}, {"NEW", 11}}, 10},
    {"Top", "NEW", 60, {{"NEW", 60}, {"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}}, 10},
    {"SixteenCharacters",
     "ABCDEFGHIJKLMNOP",
     35,
     {{"A", 50}, {"B", 40}, {"ABCDEFGHIJKLMNOP", 35}, {"C", 30}, {"D", 20}},
     10},
    {"TwentyCharactersKeepSixteen",
     "ABCDEFGHIJKLMNOPQRST",
     35,
     {{"A", 50}, {"B", 40}, {"ABCDEFGHIJKLMNOP", 35}, {"C", 30}, {"D", 20}},
     10},
    {"FormatLikeNameIsPlainText",
     "%s%n%x",
     45,
     {{"A", 50}, {"%s%n%x", 45}, {"B", 40}, {"C", 30}, {"D", 20}},
     10},
    {"EmptyName", "", 25, {{"A", 50}, {"B", 40}, {"C", 30}, {"", 25}, {"D", 20}}, 10},
    {"BelowEveryRowDropsItself",
     "LOW",
     3,
     {{"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}, {"E", 10}},
     3},
};

void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class HighScoreInsert : public HighScoreTable, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(HighScoreInsert, SortsTheNewRowIn) {
  const InsertCase& c = GetParam();
  insert_high_score(c.player.c_str(), c.score);
  EXPECT_EQ(table_rows(), c.table);
  EXPECT_EQ(g_high_scores[HIGH_SCORE_ROWS].score, c.dropped);
}

INSTANTIATE_TEST_SUITE_P(Cases, HighScoreInsert, ::testing::ValuesIn(INSERT_CASES),
                         [](const auto& test) { return test.param.name; });

TEST_F(HighScoreTable, EqualToLastKeepsTheScores) {
  insert_high_score("TIE", 10);
  std::vector<int> scores;
  for (const HighScoreEntry& row : g_high_scores) scores.push_back(row.score);
  EXPECT_EQ(scores, (std::vector<int>{50, 40, 30, 20, 10, 10}));
}

// A name stored over another: the new one ends at its own zero, and the bytes
// behind that zero keep what the old name left.
TEST(HighScoreNames, AStoredNameEndsWhereItEndsWhateverStoodBefore) {
  const struct {
    const char* before;
    const char* stored;
    const char* read_back;
    const char* field;  // all 16 bytes afterwards
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQ", "XY", "XY", "XY\0DEFGHIJKLMNOP"},
      // The last byte of the field is the only room for the zero.
      {"ABCDEFGHIJKLMNOP", "123456789012345", "123456789012345", "123456789012345\0"},
      {"ABCDEFGHIJKLMNOP", "1234567890123456", "1234567890123456", "1234567890123456"},
      {"ABCDEFGHIJKLMNOP", "", "", "\0BCDEFGHIJKLMNOP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    HighScoreEntry row{};
    store_high_score_name(row, c.before);
    store_high_score_name(row, c.stored);
    EXPECT_EQ(high_score_name(row), c.read_back);
    EXPECT_EQ(std::string(row.name, 16), std::string(c.field, 16));
  }
}

TEST(HighScoreCompare, OrdersHighToLowWithoutOverflow) {
  HighScoreEntry low{}, high{};
  low.score = INT_MIN;
  high.score = INT_MAX;
  EXPECT_GT(compare_high_scores(&low, &high), 0);
  EXPECT_LT(compare_high_scores(&high, &low), 0);
  low.score = 7;
  high.score = 10;
  EXPECT_EQ(compare_high_scores(&low, &high), 3);
  EXPECT_EQ(compare_high_scores(&high, &high), 0);
}

}  // namespace
