// What a kept file's save must refuse or leave alone at the edges no other
// case reaches: a name that stops being a file once the folder is locked,
// names that nearly are the recordings', what killed settings saves left,
// and a settings folder of root's to a player who is not root.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/base/unique_fd.h"
#include "score_file_support.h"
#include "store/file_calls.h"
#include "store/high_scores.h"
#include "store/kept_file.h"
#include "store/recording.h"
#include "store/recording_file.h"
#include "store/settings_file.h"
#include "support/file_fixtures.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every name in a folder with what stands there, and a file's bytes.
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const fs::path at = e.path();
    std::string line = at.filename().string() + " ";
    switch (fs::symlink_status(at).type()) {
      case fs::file_type::regular: line += "file " + contents(at.string()); break;
      case fs::file_type::directory: line += "folder"; break;
      case fs::file_type::fifo: line += "fifo"; break;
      case fs::file_type::symlink: line += "link to " + fs::read_symlink(at).string(); break;
      default: line += "other"; break;
    }
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// ---- a name that stops being a file once the folder is locked ---------------

// A merge that would write, and says how often it was asked.
class CountedMerge : public KeptMerge {
 public:
  std::size_t read_limit() const override { return 1024; }
  bool merge(const std::string&, const std::string*, const FolderLock&, std::string* bytes,
             std::string*) override {
    ++merges;
    *bytes = "new";
    return true;
  }
  int merges = 0;
};

// Runs once, right after the folder's lock is taken.
std::function<void()> g_once_locked;
int flock_then_swap(int fd, int operation) {
  const int result = REAL_FILE_CALLS.flock(fd, operation);
  struct stat info;
  if (g_once_locked && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    const std::function<void()> swap = std::move(g_once_locked);
    g_once_locked = nullptr;
    swap();
  }
  return result;
}

class KeptFileSwapped : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.made());
    // What a killed save left: a save that goes on would clear it.
    put(scratch / "kept.tmp-12345-abcdefgh", "half");
    put(scratch / "other", "other");
    fs::create_directory(scratch / "elsewhere");
  }
  void TearDown() override {
    g_file_calls = REAL_FILE_CALLS;
    g_once_locked = nullptr;
  }
  ScratchDir scratch;
};

TEST_F(KeptFileSwapped, SomethingElseAtTheNameUnderTheLockIsRefusedAndNothingChanges) {
  const struct {
    const char* what;
    void (*make)(const std::string& at);
    std::string why;
  } cases[] = {
      {"a folder", [](const std::string& at) { fs::create_directory(at); },
       "a folder stands at its name"},
      {"a FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
       "a FIFO stands at its name"},
      {"a link that leads nowhere", [](const std::string& at) { fs::create_symlink("gone", at); },
       "something that is no file stands at its name"},
      {"a link to a folder", [](const std::string& at) { fs::create_symlink("elsewhere", at); },
       "something that is no file stands at its name"},
      // Not followed: the locked read opens no link.
      {"a link to a file", [](const std::string& at) { fs::create_symlink("other", at); },
       failure("the file there cannot be read, so it is left as it is", ELOOP)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string kept = scratch / "kept";
    fs::remove_all(kept);
    put(kept, "old");
    std::vector<std::string> after_the_swap;
    g_once_locked = [&] {
      fs::remove(kept);
      c.make(kept);
      after_the_swap = listing(scratch.path());
    };
    g_file_calls.flock = flock_then_swap;
    CountedMerge merge;
    const KeptSave saved = update_kept_file(kept, merge);
    g_file_calls = REAL_FILE_CALLS;
    ASSERT_FALSE(after_the_swap.empty()) << "the name was not swapped under the lock";
    EXPECT_FALSE(saved.saved);
    EXPECT_EQ(saved.why, c.why);
    EXPECT_EQ(merge.merges, 0) << "merged over something that is no file";
    EXPECT_EQ(listing(scratch.path()), after_the_swap);
  }
}

// ---- the recordings' names ---------------------------------------------------

using score_files::HighScoreFiles;

class RecordingNames : public HighScoreFiles {
 protected:
  void SetUp() override {
    HighScoreFiles::SetUp();
    write_file("hiscores.bin",
               score_files::file_of(
                   {{"AMY", 900}, {"BOB", 700}, {"CAT", 500}, {"DAN", 300}, {"EVE", 100}}));
    ASSERT_EQ(load_high_scores(path("hiscores.bin").c_str()), -1);
  }
};

// Every file holds a recording of a row the table does not have, so
// the save removes each one it takes as the table's and leaves the rest.
TEST_F(RecordingNames, OnlyTheTablesNameWithSixteenLowerCaseHexDigitsIsTaken) {
  const struct {
    const char* name;
    bool taken;
  } cases[] = {
      {"hiscores.bin.replay-0123456789abcdef", true},
      {"hiscores.bin.replay-0000000000000000", true},
      {"hiscores.bin.replay-ffffffffffffffff", true},
      {"hiscores.bin.replay-0123456789abcde", false},
      {"hiscores.bin.replay-0123456789abcdef0", false},
      {"hiscores.bin.replay-0123456789ABCDEF", false},
      {"hiscores.bin.replay-0123456789abcdeF", false},
      {"hiscores.bin.replay-0123456789abcdeg", false},
      {"hiscores.bin.replay-0x23456789abcdef", false},
      {"hiscores.bin.replay- 123456789abcdef", false},
      {"hiscores.bin.replay-0123456789abcdef~", false},
      {"hiscores.bin.replay-0123456789abcdef.bak", false},
      {"old.hiscores.bin.replay-0123456789abcdef", false},
      {"xhiscores.bin.replay-0123456789abcdef", false},
      // As long as a good name.
      {"xhiscores.bin.replay-123456789abcdef", false},
      {"scores.bin.replay-0123456789abcdef", false},
      {"hiscores.bin.replay+0123456789abcdef", false},
      {"hiscores.bin-replay-0123456789abcdef", false},
  };
  Recording stray;
  stray.seed = 7;
  stray.score = 444;
  std::strcpy(stray.name, "GONE");
  for (int i = 0; i < 40; ++i) stray.add_tick(i % 5 == 0 ? REC_LEFT : 0);
  const std::string bytes = encode_recording(stray);
  for (const auto& c : cases) write_file(c.name, score_files::Bytes(bytes.begin(), bytes.end()));

  std::vector<std::string> found;
  for (const KeptReplay& k : find_kept_replays(path("hiscores.bin")))
    found.push_back(fs::path(k.path).filename().string());
  std::vector<std::string> expected;
  for (const auto& c : cases)
    if (c.taken) expected.push_back(c.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);

  ASSERT_TRUE(save_high_scores(path("hiscores.bin").c_str()).saved);
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(fs::symlink_status(path(c.name))), !c.taken) << c.name;
    if (!c.taken) {
      EXPECT_EQ(contents(path(c.name)), bytes) << c.name;
    }
  }
}

// ---- what killed settings saves left -----------------------------------------

struct LeftBehind {
  const char* name;
  enum { PLAIN, LINK, FOLDER, HELD } kind;
  bool cleared;
};

// A save of the settings clears the temporary files of settings.ini alone,
// of exactly the pattern its writes name them by, and only those whose
// writer died: a link is never a writer's, a folder never ours.
TEST(SettingsTemps, ASaveClearsOnlyItsOwnTemporaryFilesThatNoWriterHolds) {
  ScratchDir scratch;
  ScratchDir outside;
  ASSERT_TRUE(scratch.made());
  ASSERT_TRUE(outside.made());
  const std::string base = scratch / "config";
  const std::string path = settings_path(base.c_str(), nullptr);
  const fs::path folder = fs::path(path).parent_path();
  fs::create_directories(folder);
  chmod(base.c_str(), 0700);
  chmod(folder.c_str(), 0700);
  const std::string precious = outside / "precious";
  put(precious, "precious");

  const LeftBehind cases[] = {
      {"settings.ini.tmp-12345-abcdefgh", LeftBehind::PLAIN, true},
      {"settings.ini.tmp-4194304-a1b2c3d4", LeftBehind::PLAIN, true},
      {"settings.ini.tmp-77-zz00zz00", LeftBehind::LINK, true},
      // What older versions wrote through.
      {"settings.ini.tmp", LeftBehind::PLAIN, true},
      {"settings.ini.tmp-999-runn1ng0", LeftBehind::HELD, false},
      {"settings.ini.tmp-6-abcdefgh", LeftBehind::FOLDER, false},
      {"settings.ini.tmp-05-abcdefgh", LeftBehind::PLAIN, false},
      {"settings.ini.tmp-5x-abcdefgh", LeftBehind::PLAIN, false},
      {"settings.ini.tmp-5-abcdefg", LeftBehind::PLAIN, false},
      {"settings.ini.tmp-5-abcdefghi", LeftBehind::PLAIN, false},
      {"settings.ini.tmp-5-ABCDEFGH", LeftBehind::PLAIN, false},
      {"settings.ini.tmp--abcdefgh", LeftBehind::PLAIN, false},
      // Other files' temporary files, the score table's recordings' too.
      {"other.ini.tmp-5-abcdefgh", LeftBehind::PLAIN, false},
      {"settings.ini~.tmp-5-abcdefgh", LeftBehind::PLAIN, false},
      {"settings.ini.replay-0123456789abcdef.tmp-5-abcdefgh", LeftBehind::PLAIN, false},
  };
  UniqueFd writer;
  for (const LeftBehind& c : cases) {
    const std::string at = (folder / c.name).string();
    switch (c.kind) {
      case LeftBehind::PLAIN: put(at, "half"); break;
      case LeftBehind::LINK: fs::create_symlink(precious, at); break;
      case LeftBehind::FOLDER: fs::create_directory(at); break;
      case LeftBehind::HELD:
        put(at, "half");
        // Another open of it holds the lock, as a writer of another game does.
        writer.reset(open(at.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(writer.valid());
        ASSERT_EQ(flock(writer.get(), LOCK_EX), 0);
        break;
    }
  }

  PlayerSettings values;
  values.window_scale = 2;
  ASSERT_TRUE(save_settings(base, path, values));
  for (const LeftBehind& c : cases)
    EXPECT_EQ(fs::exists(fs::symlink_status(folder / c.name)), !c.cleared) << c.name;
  EXPECT_EQ(contents(precious), "precious");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
}

// ---- a settings folder of root's ---------------------------------------------

constexpr uid_t NOBODY = 65534;
constexpr uid_t ROOT = 0;
constexpr uid_t ANOTHER_PLAYER = 4321;
constexpr int CHILD_SAVED = 10;
constexpr int CHILD_NOT_SAVED = 11;
constexpr int CHILD_CANNOT_DROP_ROOT = 2;

struct OwnerCase {
  const char* what;
  uid_t base_owner;
  mode_t base_mode;
  bool folder_there;
  uid_t folder_owner;
  mode_t folder_mode;
  bool saved;
};

// Above the game's folder root's folders are everyone's, as /home is; the
// game's folder itself must be the player's, whatever its mode, or it is
// refused as someone else's and nothing is made or written.
TEST(SettingsOwner, TheGamesFolderMustBeThePlayersOwnWhileItsBaseMayBeRoots) {
  if (geteuid() != ROOT) GTEST_SKIP() << "folders of root's and of others take root to make";
  const OwnerCase cases[] = {
      {"the game's folder is root's", NOBODY, 0700, true, ROOT, 0755, false},
      {"the game's folder is root's and shared as /tmp is", NOBODY, 0700, true, ROOT, 01777, false},
      {"the game's folder is another player's", NOBODY, 0700, true, ANOTHER_PLAYER, 0755, false},
      {"the base is root's", ROOT, 0755, true, NOBODY, 0700, true},
      {"the base is root's and shared as /tmp is", ROOT, 01777, false, 0, 0, true},
  };
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    ASSERT_TRUE(scratch.made());
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    const std::string base = scratch / "config";
    const std::string folder = base + "/zirkulon";
    const std::string path = settings_path(base.c_str(), nullptr);
    ASSERT_TRUE(fs::create_directory(base));
    ASSERT_EQ(chown(base.c_str(), c.base_owner, c.base_owner), 0);
    ASSERT_EQ(chmod(base.c_str(), c.base_mode), 0);
    if (c.folder_there) {
      ASSERT_TRUE(fs::create_directory(folder));
      ASSERT_EQ(chown(folder.c_str(), c.folder_owner, c.folder_owner), 0);
      ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    }
    const std::string err_file = scratch / "stderr";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!std::freopen(err_file.c_str(), "w", stderr)) _exit(3);
      if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)
        _exit(CHILD_CANNOT_DROP_ROOT);
      PlayerSettings values;
      values.window_scale = 2;
      load_settings(path, values);
      const bool saved = save_settings(base, path, values);
      std::fflush(stderr);
      _exit(saved ? CHILD_SAVED : CHILD_NOT_SAVED);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == CHILD_CANNOT_DROP_ROOT) GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(WEXITSTATUS(status), c.saved ? CHILD_SAVED : CHILD_NOT_SAVED);
    std::ifstream in(err_file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (c.saved) {
      EXPECT_EQ(lines, std::vector<std::string>{});
      struct stat info;
      EXPECT_EQ(lstat(path.c_str(), &info) == 0 ? info.st_uid : ROOT, NOBODY)
          << "no settings file of the player's";
      continue;
    }
    // Said at the start and at the change, and nothing made in the folder.
    EXPECT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
      EXPECT_NE(line.find(folder + " belongs to someone else or can be written by others"),
                std::string::npos)
          << line;
    EXPECT_EQ(listing(folder), std::vector<std::string>{});
    EXPECT_EQ(listing(base), std::vector<std::string>{"zirkulon folder"});
  }
}

}  // namespace
