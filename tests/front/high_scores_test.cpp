// The score table, its insertions, and its 90-byte file read and written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "front/high_scores.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// One table line as the tests compare it: the name cut at its zero or at sixteen letters, and the
// score as an int, so that the -1 of a row without a score can be told from 65535.
struct Row {
  std::string name;
  int score;
};

// Builds one file record by hand, independently of the code under test: sixteen name bytes padded
// with zeros, then the score as a word, low byte first. A score of 300 becomes 44 and 1, since 300
// = 1 * 256 + 44.
Bytes record(const std::string& name, int word) {
  Bytes r(HIGH_SCORE_RECORD_BYTES, 0);
  // A name of sixteen letters fills its field and leaves no zero behind it, so readers must stop
  // at the field's width.
  std::memcpy(r.data(), name.data(), std::min<std::size_t>(name.size(), HIGH_SCORE_NAME_BYTES));
  r[16] = static_cast<unsigned char>(word & 0xff);
  r[17] = static_cast<unsigned char>(word >> 8);
  return r;
}

Bytes file_of(const std::vector<Row>& rows) {
  Bytes out;
  for (const Row& row : rows) {
    const Bytes r = record(row.name, row.score);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

// Leaves out the spare entry behind the visible rows. Insertion tests look at
// g_high_scores[HIGH_SCORE_ROWS] themselves.
std::vector<Row> table_rows() {
  std::vector<Row> rows;
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) rows.push_back({high_score_name(g_high_scores[i]), g_high_scores[i].score});
  return rows;
}

// EXPECT_EQ on whole tables needs this comparison, and the stream operator below makes a mismatch
// readable.
bool operator==(const Row& a, const Row& b) { return a.name == b.name && a.score == b.score; }
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << '"' << r.name << "\" " << r.score; }

// Deliberately out of order, because loading must keep the file's order and not sort. The rows
// also cover a name without a closing zero, a space inside a name, and both ends of the score
// word. LOAD_CASES copies from this table while it is initialised, so it has to stay defined above
// it.
const std::vector<Row> SAMPLE_ROWS = {
    {"ANNA", 5}, {"ABCDEFGHIJKLMNOP", 300}, {"QQ7", 20}, {"Z Z", 65535}, {"BERT", 0}};

class HighScoreFiles : public ::testing::Test {
 protected:
  // mkdtemp writes the final name over the X's, so the pattern must be a writable array and not a
  // string literal. Each test starts from five "Gamer" rows with score 10; a 10 still there after
  // a load shows that the load left the row alone.
  void SetUp() override {
    char pattern[] = "/tmp/zirk_scores_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    reset_high_scores("Gamer", 10);
  }
  // A test may have taken the write permission away, and without it an ordinary user could not
  // delete the directory's entries.
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Replaces whatever the file held. The stream closes on return, so the bytes are in place before
  // the code under test opens the file.
  void write_file(const std::string& file, const Bytes& bytes) const {
    std::ofstream out(path(file), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // A file that cannot be opened reads as no bytes, so a lost file fails a comparison with its old
  // contents.
  Bytes read_file(const std::string& file) const {
    std::ifstream in(path(file), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Directory order is unspecified: sort the result before comparing it with more than one name.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir_;
};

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

Bytes with_tail(Bytes b) {
  b.insert(b.end(), 10, 0xAB);
  return b;
}

// A row whose score is not wholly in the file gets -1, while name bytes the file lacks keep what
// the table held. With one byte cut off, 89 of 90 remain: BERT's name is complete, but only the
// low half of the score is there, so the row shows -1 and not the 0 that half would suggest. An
// empty file therefore leaves five "Gamer" rows at -1.
const LoadCase LOAD_CASES[] = {
    {"ZeroLength", {}, {{"Gamer", -1}, {"Gamer", -1}, {"Gamer", -1}, {"Gamer", -1}, {"Gamer", -1}}},
    {"Whole", file_of(SAMPLE_ROWS), SAMPLE_ROWS},
    {"LongerIgnoresTheTail", with_tail(file_of(SAMPLE_ROWS)), SAMPLE_ROWS},
    {"ShortByOneByte",
     take(file_of(SAMPLE_ROWS), HIGH_SCORE_FILE_BYTES - 1),
     {SAMPLE_ROWS[0], SAMPLE_ROWS[1], SAMPLE_ROWS[2], SAMPLE_ROWS[3], {"BERT", -1}}},
    // Two bytes of the third name: the rest of that name is still the default.
    {"ShortInsideAName",
     take(file_of(SAMPLE_ROWS), 2 * HIGH_SCORE_RECORD_BYTES + 2),
     {SAMPLE_ROWS[0], SAMPLE_ROWS[1], {"QQmer", -1}, {"Gamer", -1}, {"Gamer", -1}}},
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class HighScoreLoad : public HighScoreFiles, public ::testing::WithParamInterface<LoadCase> {};

// Short and even empty files count as loaded and return -1. Only the missing file in the test
// below returns 0 and leaves the scores at 10.
TEST_P(HighScoreLoad, TakesWhatTheFileHolds) {
  const LoadCase& c = GetParam();
  write_file("hiscores.bin", c.contents);
  EXPECT_EQ(load_high_scores(path("hiscores.bin").c_str()), -1);
  EXPECT_EQ(table_rows(), c.expected);
}

// GoogleTest builds the test names from these strings, so each must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, HighScoreLoad, ::testing::ValuesIn(LOAD_CASES),
                         [](const auto& info) { return info.param.name; });

TEST_F(HighScoreFiles, MissingFileKeepsTheDefaults) {
  EXPECT_EQ(load_high_scores(path("nothing.bin").c_str()), 0);
  EXPECT_EQ(table_rows(), std::vector<Row>(5, Row{"Gamer", 10}));
}

// ---- saving -----------------------------------------------------------------

TEST_F(HighScoreFiles, SaveWritesTheExactBytesAndReadsBack) {
  // What a longer name left behind the zero is kept and written as it stands.
  insert_high_score("LONGERNAME", 500);
  // Both inserted scores beat the 10s of the reset table, so the 500 is in row 0 here. Storing
  // "AB" overwrites L, O and N with A, B and the zero; "GERNAME" stays behind them.
  store_high_score_name(g_high_scores[0], "AB");
  insert_high_score("abcdefghijklmnopqrst", 400);

  // Seven bytes of junk stand in the target first, so the save has to replace an existing file and
  // leave nothing of it.
  write_file("hiscores.bin", Bytes(7, 0xEE));
  EXPECT_EQ(save_high_scores(path("hiscores.bin").c_str()), -1);
  const Bytes saved = read_file("hiscores.bin");
  ASSERT_EQ(saved.size(), static_cast<std::size_t>(HIGH_SCORE_FILE_BYTES));
  Bytes expected;
  // The expected bytes come from the raw name fields. record() would not do here, because it puts
  // zeros behind a short name where the table still has old letters.
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    const unsigned char* name = reinterpret_cast<const unsigned char*>(g_high_scores[i].name);
    expected.insert(expected.end(), name, name + HIGH_SCORE_NAME_BYTES);
    expected.push_back(static_cast<unsigned char>(g_high_scores[i].score & 0xff));
    expected.push_back(static_cast<unsigned char>(g_high_scores[i].score >> 8));
  }
  EXPECT_EQ(saved, expected);
  // The length has to be given: without it the string would end at the embedded zero and compare
  // only "AB".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data()), 10), std::string("AB\0GERNAME", 10));
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});

  const std::vector<Row> before = table_rows();
  // Overwrites the rows in memory, so the names and scores compared next can only have come from
  // the file.
  reset_high_scores("x", 0);
  EXPECT_EQ(load_high_scores(path("hiscores.bin").c_str()), -1);
  EXPECT_EQ(table_rows(), before);
  EXPECT_EQ(before[1], (Row{"abcdefghijklmnop", 400}));
}

// Scores outside 0 to 65535 are held at the nearer end and not cut to their low sixteen bits. Cut
// that way, 65536 would be stored as 0, 70000 as 4464 and -1 as 65535.
TEST(HighScoreEncoding, SaturatesScoresToAWord) {
  const struct {
    int score;
    unsigned char low, high;
  } cases[] = {{0, 0, 0},          {1, 1, 0},         {256, 0, 1},       {65535, 0xff, 0xff},
               {65536, 0xff, 0xff}, {70000, 0xff, 0xff}, {INT_MAX, 0xff, 0xff}, {-1, 0, 0},
               {INT_MIN, 0, 0}};
  for (const auto& c : cases) {
    HighScoreEntry rows[HIGH_SCORE_ROWS] = {};
    // Using the fourth row checks the record offset as well: its score lies at bytes 3 * 18 + 16 =
    // 70 and 71.
    rows[3].score = c.score;
    unsigned char out[HIGH_SCORE_FILE_BYTES];
    encode_high_scores(rows, out);
    EXPECT_EQ(out[3 * HIGH_SCORE_RECORD_BYTES + 16], c.low) << c.score;
    EXPECT_EQ(out[3 * HIGH_SCORE_RECORD_BYTES + 17], c.high) << c.score;
  }
}

// A failed save reports 0, leaves the old file as it was and no litter.
class HighScoreSaveFailure : public HighScoreFiles {
 protected:
  // The new row makes the table differ from the file, so a save that got through by mistake would
  // show as changed bytes.
  void SetUp() override {
    HighScoreFiles::SetUp();
    old_ = file_of(SAMPLE_ROWS);
    write_file("hiscores.bin", old_);
    insert_high_score("NEW", 999);
  }
  void expect_old_file_intact() {
    EXPECT_EQ(read_file("hiscores.bin"), old_);
  }
  Bytes old_;
};

TEST_F(HighScoreSaveFailure, UnwritablePlaces) {
  fs::create_directory(dir_ / "a_directory");
  const std::string cases[] = {
      path("missing_dir/hiscores.bin"),  // no such directory
      path("hiscores.bin/hiscores.bin"),  // the directory is a file
      path("a_directory"),                // the target is a directory
  };
  for (const std::string& target : cases) {
    EXPECT_EQ(save_high_scores(target.c_str()), 0) << target;
  }
  expect_old_file_intact();
  EXPECT_TRUE(fs::is_directory(dir_ / "a_directory"));
  // A default-constructed directory_iterator is the end iterator, so equality means that the
  // directory is still empty.
  EXPECT_EQ(fs::directory_iterator(dir_ / "a_directory"), fs::directory_iterator());
  std::vector<std::string> left = entries();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a_directory", "hiscores.bin"}));
}

// Root writes into a read-only directory all the same; an immutable one stops
// even root.
bool set_immutable(const fs::path& dir, bool on) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  // The present flags are read first so that only the immutable bit changes. If reading fails,
  // nothing is written, as flags would not hold the directory's real settings.
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

TEST_F(HighScoreSaveFailure, ReadOnlyDirectory) {
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  // Write access that survives the removed permission means a privileged user, and only then is
  // the immutable flag tried. If that fails too, the test skips, since the save could succeed.
  const bool immutable = access(dir_.c_str(), W_OK) == 0 && set_immutable(dir_, true);
  if (access(dir_.c_str(), W_OK) == 0 && !immutable)
    GTEST_SKIP() << "this user can write to a read-only directory and cannot make it immutable";
  const int result = save_high_scores(path("hiscores.bin").c_str());
  // Has to be undone before the checks and TearDown, which restores permissions only and could not
  // empty an immutable directory.
  if (immutable) set_immutable(dir_, false);
  EXPECT_EQ(result, 0);
  expect_old_file_intact();
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});
}

// A full device, as the process sees it: writes stop part way through.
TEST_F(HighScoreSaveFailure, DeviceFullMidWrite) {
  rlimit saved_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  rlimit small = saved_limit;
  // Half of 90 is 45, so a write can get through 45 bytes before the limit stops it. Only the soft
  // limit is lowered; the hard one stays, which lets the process raise it again afterwards.
  small.rlim_cur = HIGH_SCORE_FILE_BYTES / 2;
  // The signal's default action would end the test process. Ignored, it lets the write fail with
  // an error the save can report.
  auto* old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = save_high_scores(path("hiscores.bin").c_str());
  // Limit and handler are put back before any check, because the limit applies to every file this
  // process writes.
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(result, 0);
  expect_old_file_intact();
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});
}

// ---- the table --------------------------------------------------------------

class HighScoreTable : public ::testing::Test {
 protected:
  void SetUp() override {
    const Row rows[] = {{"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}, {"E", 10}};
    for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
      // Storing a name keeps the bytes behind its zero, so the field is cleared first to remove
      // what earlier tests left there.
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
  // Score expected in the spare entry after the insertion: the row that fell out of the table, or
  // the new one if it was too low.
  int dropped;
};

// An 11 pushes out the 10, so "E" drops and the spare entry holds 10. A 3 is below every row, so
// the table stays as it was and the 3 itself ends up in the spare entry.
const InsertCase INSERT_CASES[] = {
    {"OneMoreThanLast", "NEW", 11, {{"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}, {"NEW", 11}}, 10},
    {"Top", "NEW", 60, {{"NEW", 60}, {"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}}, 10},
    {"SixteenCharacters", "ABCDEFGHIJKLMNOP", 35,
     {{"A", 50}, {"B", 40}, {"ABCDEFGHIJKLMNOP", 35}, {"C", 30}, {"D", 20}}, 10},
    {"TwentyCharactersKeepSixteen", "ABCDEFGHIJKLMNOPQRST", 35,
     {{"A", 50}, {"B", 40}, {"ABCDEFGHIJKLMNOP", 35}, {"C", 30}, {"D", 20}}, 10},
    {"FormatLikeNameIsPlainText", "%s%n%x", 45, {{"A", 50}, {"%s%n%x", 45}, {"B", 40}, {"C", 30}, {"D", 20}}, 10},
    {"EmptyName", "", 25, {{"A", 50}, {"B", 40}, {"C", 30}, {"", 25}, {"D", 20}}, 10},
    {"BelowEveryRowDropsItself", "LOW", 3, {{"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}, {"E", 10}}, 3},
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
                         [](const auto& info) { return info.param.name; });

// Only scores are compared, which leaves open whether "TIE" or "E" takes the fifth row. The loop
// covers the spare entry too, hence six numbers.
TEST_F(HighScoreTable, EqualToLastKeepsTheScores) {
  insert_high_score("TIE", 10);
  std::vector<int> scores;
  for (const HighScoreEntry& row : g_high_scores) scores.push_back(row.score);
  EXPECT_EQ(scores, (std::vector<int>{50, 40, 30, 20, 10, 10}));
}

// Seventeen letters are cut to sixteen and fill the field without a zero. "XY" then replaces A, B
// and C with X, Y and the zero, and D to P remain.
TEST(HighScoreNames, ShorterNameKeepsTheBytesBehindItsZero) {
  HighScoreEntry row{};
  store_high_score_name(row, "ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(high_score_name(row), "ABCDEFGHIJKLMNOP");
  store_high_score_name(row, "XY");
  EXPECT_EQ(high_score_name(row), "XY");
  EXPECT_EQ(std::string(row.name, 16), std::string("XY\0DEFGHIJKLMNOP", 16));
}

// The result is positive when the first row belongs after the second. For the extremes only the
// sign is checked: INT_MAX - INT_MIN does not fit an int, and cut to 32 bits it would be -1, the
// wrong way round. For 7 and 10 the exact difference, 3, is expected.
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
