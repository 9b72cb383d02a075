// The score file shared by games that run at once, and saved through file
// calls that fail: no row a game entered is ever lost, and nothing the save
// could not read is replaced.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "score_file_support.h"
#include "store/file_calls.h"
#include "store/high_scores.h"
#include "support/file_fixtures.h"

namespace {

using namespace score_files;

const std::vector<Row> OLD_ROWS = {
    {"AMY", 900}, {"BOB", 700}, {"CAT", 500}, {"DAN", 300}, {"EVE", 100}};

// The calls of the save as the tests see them: "fsync temp", "rename temp"...
// Each descriptor is named by what it was opened for.
struct CallWatch {
  std::vector<std::string> log;
  std::map<int, std::string> names;
  // The one call to fail, and how.
  std::string fail;
  int fail_errno = EIO;
  std::vector<int> temp_open_flags;
  std::function<void(const char* path)> before_temp_open;
};
CallWatch g_watch;

std::string kind_of(const char* path, int flags) {
  if (flags & O_DIRECTORY) return "folder";
  if (std::strstr(path, ".tmp-")) return "temp";
  return "table";
}

bool failing(const std::string& call) {
  g_watch.log.push_back(call);
  if (call != g_watch.fail) return false;
  errno = g_watch.fail_errno;
  return true;
}

std::string named(const char* call, int fd) {
  const auto it = g_watch.names.find(fd);
  return std::string(call) + " " + (it == g_watch.names.end() ? "other" : it->second);
}

int watched_open(const char* path, int flags, mode_t mode) {
  const std::string kind = kind_of(path, flags);
  if (kind == "temp" && (flags & O_CREAT)) {
    g_watch.temp_open_flags.push_back(flags);
    if (g_watch.before_temp_open) g_watch.before_temp_open(path);
  }
  if (failing("open " + kind)) return -1;
  const int fd = REAL_FILE_CALLS.open(path, flags, mode);
  if (fd >= 0) g_watch.names[fd] = kind;
  return fd;
}
ssize_t watched_read(int fd, void* bytes, size_t count) {
  return failing(named("read", fd)) ? -1 : REAL_FILE_CALLS.read(fd, bytes, count);
}
ssize_t watched_write(int fd, const void* bytes, size_t count) {
  return failing(named("write", fd)) ? -1 : REAL_FILE_CALLS.write(fd, bytes, count);
}
int watched_fsync(int fd) { return failing(named("fsync", fd)) ? -1 : REAL_FILE_CALLS.fsync(fd); }
// A failed close has closed the descriptor all the same.
int watched_close(int fd) {
  const std::string call = named("close", fd);
  g_watch.names.erase(fd);
  const int result = REAL_FILE_CALLS.close(fd);
  return failing(call) ? -1 : result;
}
int watched_rename(const char* from, const char* to) {
  return failing(std::string("rename ") + kind_of(from, 0)) ? -1 : REAL_FILE_CALLS.rename(from, to);
}
int watched_flock(int fd, int operation) {
  return failing(named("flock", fd)) ? -1 : REAL_FILE_CALLS.flock(fd, operation);
}
void no_pause() {}

const FileCalls WATCHED_CALLS = {watched_open,
                                 watched_read,
                                 watched_write,
                                 watched_fsync,
                                 watched_close,
                                 watched_rename,
                                 watched_flock,
                                 no_pause,
                                 REAL_FILE_CALLS.lstat,
                                 REAL_FILE_CALLS.readlink,
                                 REAL_FILE_CALLS.fchmod,
                                 REAL_FILE_CALLS.unlink,
                                 REAL_FILE_CALLS.opendir,
                                 REAL_FILE_CALLS.readdir,
                                 REAL_FILE_CALLS.mkdir,
                                 REAL_FILE_CALLS.fstat};

// A game that loaded OLD_ROWS from its file.
class ScoreFileFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.made());
    g_watch = CallWatch{};
    std::memset(g_high_scores, 0, sizeof g_high_scores);
    reset_high_scores("Gamer", 10);
    write_file(OLD_ROWS);
    ASSERT_EQ(load_high_scores(file().c_str()), -1);
  }
  void TearDown() override { g_file_calls = REAL_FILE_CALLS; }

  std::string file() const { return scratch_ / "hiscores.bin"; }
  void write_file(const std::vector<Row>& rows) const { write_bytes(file_of(rows)); }
  void write_bytes(const Bytes& bytes) const {
    std::ofstream out(file(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  Bytes on_disk() const {
    std::ifstream in(file(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(scratch_.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool save() const { return save_high_scores(file().c_str()).saved; }

  ScratchDir scratch_;
};

// ---- merging ----------------------------------------------------------------

// Another game, run beside this one since it loaded, saved its own new row.
TEST_F(ScoreFileFaults, TwoGamesThatEachAddARowKeepBoth) {
  write_file({{"AMY", 900}, {"OTHER", 800}, {"BOB", 700}, {"CAT", 500}, {"DAN", 300}});
  insert_high_score("MINE", 600);
  EXPECT_TRUE(save());
  const std::vector<Row> both = {
      {"AMY", 900}, {"OTHER", 800}, {"BOB", 700}, {"MINE", 600}, {"CAT", 500}};
  EXPECT_EQ(on_disk(), file_of(both));
  EXPECT_EQ(table_rows(), both) << "the score table shown next must hold both";
}

TEST_F(ScoreFileFaults, AGameThatAddedNothingRemovesNothing) {
  const std::vector<Row> theirs = {
      {"AMY", 900}, {"OTHER", 800}, {"BOB", 700}, {"CAT", 500}, {"DAN", 300}};
  write_file(theirs);
  EXPECT_TRUE(save());
  EXPECT_EQ(on_disk(), file_of(theirs));
  EXPECT_EQ(table_rows(), theirs);
}

// Saved after the name entry and again at quit: the row is on disk once.
TEST_F(ScoreFileFaults, ARowSavedTwiceIsAddedOnce) {
  insert_high_score("MINE", 600);
  EXPECT_TRUE(save());
  EXPECT_TRUE(save());
  const std::vector<Row> once = {
      {"AMY", 900}, {"BOB", 700}, {"MINE", 600}, {"CAT", 500}, {"DAN", 300}};
  EXPECT_EQ(on_disk(), file_of(once));
  EXPECT_EQ(table_rows(), once);
}

// A table of tied scores: which of the tied rows drops out is the sort's
// choice, as it is for an insertion, but the new rows always stay.
TEST_F(ScoreFileFaults, NewRowsBeatingTiedRowsStay) {
  write_file({{"T1", 50}, {"T2", 50}, {"T3", 50}, {"T4", 50}, {"T5", 50}});
  insert_high_score("NEW1", 60);
  insert_high_score("NEW2", 51);
  EXPECT_TRUE(save());
  const std::vector<Row> rows = table_rows();
  EXPECT_EQ(rows[0], (Row{"NEW1", 60}));
  EXPECT_EQ(rows[1], (Row{"NEW2", 51}));
  for (int i = 2; i < HIGH_SCORE_ROWS; ++i) EXPECT_EQ(rows[i].score, 50);
}

// ---- calls that fail --------------------------------------------------------

TEST_F(ScoreFileFaults, TheNewTableIsFlushedAndClosedBeforeTheRenameAndTheFolderAfter) {
  insert_high_score("MINE", 600);
  g_file_calls = WATCHED_CALLS;
  EXPECT_TRUE(save());
  // The second read finds the end: a table is never longer than it reads.
  EXPECT_EQ(g_watch.log, (std::vector<std::string>{
                             "open folder", "flock folder", "open table", "read table",
                             "read table", "open temp", "flock temp", "write temp", "fsync temp",
                             "close temp", "rename temp", "fsync folder", "close folder"}));
}

struct FailedCall {
  const char* call;
  int error;
};

void PrintTo(const FailedCall& c, std::ostream* os) { *os << c.call; }

class FailingCall : public ScoreFileFaults, public ::testing::WithParamInterface<FailedCall> {};

// The save reports the failure, the old file stands as it was with nothing
// beside it, the game keeps showing its row, and the next save still adds it.
TEST_P(FailingCall, IsReportedAndLeavesTheOldFile) {
  insert_high_score("MINE", 600);
  const std::vector<Row> with_mine = {
      {"AMY", 900}, {"BOB", 700}, {"MINE", 600}, {"CAT", 500}, {"DAN", 300}};
  g_file_calls = WATCHED_CALLS;
  g_watch.fail = GetParam().call;
  g_watch.fail_errno = GetParam().error;
  EXPECT_FALSE(save());
  EXPECT_GE(std::count(g_watch.log.begin(), g_watch.log.end(), GetParam().call), 1)
      << "the call was never made";
  EXPECT_EQ(on_disk(), file_of(OLD_ROWS));
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});
  EXPECT_EQ(table_rows(), with_mine);

  g_file_calls = REAL_FILE_CALLS;
  EXPECT_TRUE(save());
  EXPECT_EQ(on_disk(), file_of(with_mine));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FailingCall,
    ::testing::Values(FailedCall{"open folder", EACCES},
                      // Held by a game that never lets go.
                      FailedCall{"flock folder", EWOULDBLOCK}, FailedCall{"open table", EIO},
                      FailedCall{"read table", EIO}, FailedCall{"open temp", EACCES},
                      FailedCall{"write temp", ENOSPC}, FailedCall{"fsync temp", EIO},
                      FailedCall{"close temp", EIO}, FailedCall{"rename temp", EXDEV}),
    [](const auto& test) {
      std::string name = test.param.call;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// After the rename the new table is in place whatever the folder's flush
// says; the save says it may not last, and the row is not added twice.
TEST_F(ScoreFileFaults, AFailedFlushOfTheFolderIsAFailedSave) {
  insert_high_score("MINE", 600);
  const std::vector<Row> with_mine = {
      {"AMY", 900}, {"BOB", 700}, {"MINE", 600}, {"CAT", 500}, {"DAN", 300}};
  g_file_calls = WATCHED_CALLS;
  g_watch.fail = "fsync folder";
  EXPECT_FALSE(save());
  EXPECT_EQ(on_disk(), file_of(with_mine));
  EXPECT_EQ(table_rows(), with_mine);
  g_file_calls = REAL_FILE_CALLS;
  EXPECT_TRUE(save());
  EXPECT_EQ(on_disk(), file_of(with_mine));
}

// A file system without locks: nobody can hold one, so the save goes on.
TEST_F(ScoreFileFaults, AFolderThatCannotBeLockedAtAllIsSavedTo) {
  insert_high_score("MINE", 600);
  g_file_calls = WATCHED_CALLS;
  g_watch.fail = "flock folder";
  g_watch.fail_errno = ENOLCK;
  EXPECT_TRUE(save());
  EXPECT_EQ(on_disk(),
            file_of({{"AMY", 900}, {"BOB", 700}, {"MINE", 600}, {"CAT", 500}, {"DAN", 300}}));
}

// Something planted at the very name the temporary file is about to take is
// never opened: the save takes another name.
TEST_F(ScoreFileFaults, TheTemporaryFileIsNeverOneThatWasThere) {
  ScratchDir outside;
  ASSERT_TRUE(outside.made());
  const std::string precious = outside / "precious";
  std::ofstream(precious) << "precious";
  const struct {
    const char* what;
    std::function<void(const char* at)> plant;
  } plants[] = {
      {"a file", [](const char* at) { std::ofstream(at) << "planted"; }},
      {"a link", [&](const char* at) { ASSERT_EQ(symlink(precious.c_str(), at), 0); }},
  };
  for (const auto& plant : plants) {
    SCOPED_TRACE(plant.what);
    std::vector<std::string> planted;
    g_watch = CallWatch{};
    g_watch.before_temp_open = [&](const char* at) {
      if (!planted.empty()) return;
      planted.push_back(at);
      plant.plant(at);
    };
    insert_high_score("MINE", 600);
    g_file_calls = WATCHED_CALLS;
    EXPECT_TRUE(save());
    g_file_calls = REAL_FILE_CALLS;

    ASSERT_EQ(planted.size(), 1u);
    ASSERT_EQ(g_watch.temp_open_flags.size(), 2u) << "a second name after the first was taken";
    for (int flags : g_watch.temp_open_flags) {
      EXPECT_EQ(flags & (O_CREAT | O_EXCL | O_NOFOLLOW), O_CREAT | O_EXCL | O_NOFOLLOW);
    }
    std::ifstream left(precious);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(left), {}), "precious");
    // Left as it was, or cleared afterwards as what a dead save left behind;
    // never written through.
    std::error_code error;
    if (!fs::exists(fs::symlink_status(planted[0]))) {
    } else if (fs::is_symlink(fs::symlink_status(planted[0]))) {
      EXPECT_EQ(fs::read_symlink(planted[0]), precious);
    } else {
      std::ifstream in(planted[0]);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "planted");
    }
    EXPECT_EQ(table_rows()[2], (Row{"MINE", 600}));
    fs::remove(planted[0], error);
  }
}

// Temporary files left by saves of other games are judged by the lock their
// writer holds, never by the process number in their name: in another PID
// namespace that number may be any process here, this one included. One held
// by a writer in another process stays, whatever its number; the others go.
TEST_F(ScoreFileFaults, OnlyATemporaryFileNoWriterHoldsIsCleared) {
  const std::string mine = std::to_string(getpid());
  const std::string held = scratch_ / "hiscores.bin.tmp-999999-abcdefgh";
  for (const std::string& name :
       {std::string("hiscores.bin.tmp-1-abcdefgh"), "hiscores.bin.tmp-" + mine + "-abcdefgh",
        std::string("hiscores.bin.tmp-999999-abcdefgh")})
    std::ofstream(scratch_ / name) << "half";

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    const int fd = open(held.c_str(), O_RDONLY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ready[1], "x", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);

  EXPECT_TRUE(save());
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"hiscores.bin", "hiscores.bin.tmp-999999-abcdefgh"}));

  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  // Its writer gone, the next save clears it.
  EXPECT_TRUE(save());
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});
}

// A save clears only names of exactly the temporary files' own pattern: a
// process number in plain digits and the whole of the random part. Whatever
// else stands at a like name was not left by a save.
TEST_F(ScoreFileFaults, OnlyNamesOfTheTemporaryFilesOwnPatternAreCleared) {
  const std::vector<std::string> ours = {
      "hiscores.bin.tmp-5-abcdefgh",
      "hiscores.bin.tmp-4194304-a1b2c3d4",
      "hiscores.bin.replay-0123456789abcdef.tmp-77-zz00zz00",
  };
  const std::vector<std::string> not_ours = {
      "hiscores.bin.tmp- 5-abcdefgh",
      "hiscores.bin.tmp-+5-abcdefgh",
      "hiscores.bin.tmp--5-abcdefgh",
      "hiscores.bin.tmp-05-abcdefgh",
      "hiscores.bin.tmp-5x-abcdefgh",
      "hiscores.bin.tmp--abcdefgh",
      "hiscores.bin.tmp-5-",
      "hiscores.bin.tmp-5-abc",
      "hiscores.bin.tmp-5-abcdefghi",
      "hiscores.bin.tmp-5-ABCDEFGH",
      "hiscores.bin.tmp-5-abcd.fgh",
      "hiscores.bin.tmp-12345678901-abcdefgh",
      "hiscores.bin.replay-0123456789abcdef.tmp-+77-zz00zz00",
      "hiscores.bin.replay-0123456789abcdef.tmp-77-",
  };
  for (const std::string& name : ours) std::ofstream(scratch_ / name) << "half";
  for (const std::string& name : not_ours) std::ofstream(scratch_ / name) << "theirs";
  EXPECT_TRUE(save());
  std::vector<std::string> expected = not_ours;
  expected.push_back("hiscores.bin");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(), expected);
}

// ---- files that cannot be read ----------------------------------------------

TEST_F(ScoreFileFaults, AFileThatCannotBeReadIsNeverReplaced) {
  g_file_calls = WATCHED_CALLS;
  g_watch.fail = "read table";
  reset_high_scores("Gamer", 10);
  EXPECT_EQ(load_high_scores(file().c_str()), 0);
  EXPECT_EQ(table_rows(), DEFAULT_ROWS) << "a file half read is not half shown";
  insert_high_score("MINE", 600);
  g_watch.log.clear();
  EXPECT_FALSE(save());
  EXPECT_EQ(on_disk(), file_of(OLD_ROWS));
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});
}

// ---- other processes --------------------------------------------------------

constexpr uid_t NOBODY = 65534;
constexpr uid_t SOMEBODY_ELSE = 4242;
// What a child reports by its exit status.
enum ChildOutcome { CHILD_AS_EXPECTED = 0, CHILD_NOT_AS_EXPECTED = 1, CHILD_CANNOT_DROP_ROOT = 2 };
// A child that hangs is ended long before the test's own time limit.
constexpr unsigned CHILD_SECONDS = 20;

// The player: nobody when the tests run as root, else whoever runs them.
uid_t player() { return geteuid() == 0 ? NOBODY : geteuid(); }

int setgroups_none() { return setgroups(0, nullptr); }

// Runs `body` in a child as the player and gives back its outcome.
int as_player(const std::function<bool()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    alarm(CHILD_SECONDS);
    if (geteuid() == 0 && (setgroups_none() != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
      _exit(CHILD_CANNOT_DROP_ROOT);
    _exit(body() ? CHILD_AS_EXPECTED : CHILD_NOT_AS_EXPECTED);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void pause_a_little() {
  const timespec pause = {0, 200 * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

// Reads the table, then dawdles: without the lock, a second save started at
// the same moment would read the same old table meanwhile.
ssize_t slow_read(int fd, void* bytes, size_t count) {
  const ssize_t got = REAL_FILE_CALLS.read(fd, bytes, count);
  pause_a_little();
  return got;
}

// Two games that loaded the same table save at the same moment, each with a
// row of its own: both rows end on disk.
TEST_F(ScoreFileFaults, TwoSavesAtOnceFromOneOldTableKeepBothRows) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const Row rows[] = {{"ANN", 800}, {"BEN", 600}};
  std::vector<pid_t> children;
  for (const Row& row : rows) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(CHILD_SECONDS);
      close(go[1]);
      insert_high_score(row.name.c_str(), row.score);
      g_file_calls.read = slow_read;
      char start;
      if (read(go[0], &start, 1) != 0) _exit(CHILD_NOT_AS_EXPECTED);
      _exit(save() ? CHILD_AS_EXPECTED : CHILD_NOT_AS_EXPECTED);
    }
    children.push_back(child);
  }
  close(go[0]);
  close(go[1]);  // both start now
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), CHILD_AS_EXPECTED) << "a save failed";
  }
  EXPECT_EQ(on_disk(),
            file_of({{"AMY", 900}, {"ANN", 800}, {"BOB", 700}, {"BEN", 600}, {"CAT", 500}}));
}

// Another process holds the folder's lock until told to let go.
class LockHolder {
 public:
  explicit LockHolder(const std::string& folder) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      alarm(CHILD_SECONDS);
      const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(CHILD_NOT_AS_EXPECTED);
      if (write(ready[1], "L", 1) != 1) _exit(CHILD_NOT_AS_EXPECTED);
      char go;
      close(release_[1]);
      // Ends when the test writes or closes its end, or dies.
      if (read(release_[0], &go, 1) < 0) _exit(CHILD_NOT_AS_EXPECTED);
      _exit(CHILD_AS_EXPECTED);
    }
    close(release_[0]);
    char locked = 0;
    holding_ = pid_ > 0 && read(ready[0], &locked, 1) == 1 && locked == 'L';
    close(ready[0]);
    close(ready[1]);
  }
  ~LockHolder() { let_go(); }

  bool holding() const { return holding_; }
  void let_go() {
    if (pid_ <= 0) return;
    close(release_[1]);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool holding_ = false;
};

int g_pauses = 0;
LockHolder* g_holder = nullptr;
int g_let_go_after = 0;

void counted_pause() {
  ++g_pauses;
  if (g_holder && g_pauses == g_let_go_after) g_holder->let_go();
  REAL_FILE_CALLS.pause();
}

TEST_F(ScoreFileFaults, ASaveWaitsForTheLockThenGivesUpWithoutAChange) {
  LockHolder holder(scratch_.path());
  ASSERT_TRUE(holder.holding());
  insert_high_score("MINE", 600);
  g_pauses = 0;
  g_holder = nullptr;
  g_file_calls.pause = counted_pause;
  EXPECT_FALSE(save());
  // About two seconds of tries.
  EXPECT_GE(g_pauses, 100);
  EXPECT_EQ(on_disk(), file_of(OLD_ROWS));
  EXPECT_EQ(entries(), std::vector<std::string>{"hiscores.bin"});
}

TEST_F(ScoreFileFaults, ASaveWaitingForTheLockSavesOnceItIsFree) {
  LockHolder holder(scratch_.path());
  ASSERT_TRUE(holder.holding());
  insert_high_score("MINE", 600);
  g_pauses = 0;
  g_holder = &holder;
  g_let_go_after = 5;
  g_file_calls.pause = counted_pause;
  EXPECT_TRUE(save());
  g_holder = nullptr;
  EXPECT_EQ(g_pauses, 5) << "taken at the first try after it was let go";
  EXPECT_EQ(on_disk(),
            file_of({{"AMY", 900}, {"BOB", 700}, {"MINE", 600}, {"CAT", 500}, {"DAN", 300}}));
}

// Root reads every file, so the game runs in a child that gives root up. The
// file is the player's own, in the player's own folder, and mode 000.
TEST_F(ScoreFileFaults, AnUnreadableFileIsLeftByteForByte) {
  const std::string folder = scratch_ / "player";
  ASSERT_EQ(chmod(scratch_.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string scores = folder + "/hiscores.bin";
  ASSERT_EQ(rename(file().c_str(), scores.c_str()), 0);
  ASSERT_EQ(chown(folder.c_str(), player(), player()), 0);
  ASSERT_EQ(chown(scores.c_str(), player(), player()), 0);
  ASSERT_EQ(chmod(scores.c_str(), 0), 0);

  const int outcome = as_player([&] {
    reset_high_scores("Gamer", 10);
    if (load_high_scores(scores.c_str()) != 0 || table_rows() != DEFAULT_ROWS) return false;
    insert_high_score("MINE", 600);
    return !save_high_scores(scores.c_str()).saved && !save_high_scores(scores.c_str()).saved;
  });
  if (outcome == CHILD_CANNOT_DROP_ROOT) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(outcome, CHILD_AS_EXPECTED);

  struct stat info;
  ASSERT_EQ(stat(scores.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0u);
  ASSERT_EQ(chmod(scores.c_str(), 0600), 0);
  std::ifstream in(scores, std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), file_of(OLD_ROWS));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"hiscores.bin"});
}

// A folder everybody may write to, as a shared XDG_DATA_HOME can be: a link
// at the score file's name is followed only when it is the player's own.
// Making a link another user's takes root.
TEST_F(ScoreFileFaults, ALinkOfAnotherUserIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "making a link of another user's takes root";
  ASSERT_EQ(chmod(scratch_.path().c_str(), 0755), 0);
  const std::string shared = scratch_ / "shared";
  const std::string own = scratch_ / "own";
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
  ASSERT_EQ(chown(own.c_str(), NOBODY, NOBODY), 0);
  // Another table of the player's, say.
  const std::string notes = own + "/notes";
  const std::string link = shared + "/hiscores.bin";

  const struct {
    const char* whose;
    uid_t owner;
    bool followed;
  } cases[] = {{"another user's", SOMEBODY_ELSE, false}, {"the player's", NOBODY, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.whose);
    {
      std::ofstream out(notes, std::ios::binary | std::ios::trunc);
      const Bytes table = file_of(OLD_ROWS);
      out.write(reinterpret_cast<const char*>(table.data()),
                static_cast<std::streamsize>(table.size()));
    }
    ASSERT_EQ(chown(notes.c_str(), NOBODY, NOBODY), 0);
    fs::remove(link);
    ASSERT_EQ(symlink(notes.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.owner, c.owner), 0);

    const int outcome = as_player([&] {
      reset_high_scores("Gamer", 10);
      insert_high_score("MINE", 600);
      return save_high_scores(link.c_str()).saved == c.followed;
    });
    if (outcome == CHILD_CANNOT_DROP_ROOT) GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(outcome, CHILD_AS_EXPECTED);
    EXPECT_TRUE(fs::is_symlink(link));
    std::ifstream in(notes, std::ios::binary);
    const Bytes after(std::istreambuf_iterator<char>(in), {});
    if (c.followed) {
      EXPECT_EQ(after,
                file_of({{"AMY", 900}, {"BOB", 700}, {"MINE", 600}, {"CAT", 500}, {"DAN", 300}}));
    } else {
      EXPECT_EQ(after, file_of(OLD_ROWS));
    }
  }
}

}  // namespace
