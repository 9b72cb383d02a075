// The score table and the settings go the one locked way to the disk: the
// same answer to a folder that cannot be flushed, and the same clearing of
// what a killed save left beside them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "store/file_calls.h"
#include "store/high_scores.h"
#include "store/settings_file.h"
#include "support/captured_stderr.h"
#include "support/file_fixtures.h"

namespace {

namespace fs = std::filesystem;

// Stands in for fsync: a folder's descriptor fails with EIO, while a file's is really flushed. A
// save therefore gets past its file and fails only at the folder.
int fsync_but_folders(int fd) {
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EIO;
    return -1;
  }
  // Goes to the real table, because g_file_calls.fsync is this very function during the test and
  // would call itself without end.
  return REAL_FILE_CALLS.fsync(fd);
}

struct KeptKind {
  const char* what;
  const char* name;
  // Saves something new; true when the save says it is kept.
  std::function<bool(const ScratchDir&)> save;
};

const KeptKind KINDS[] = {
    {"the score table", "hiscores.bin",
     [](const ScratchDir& dir) {
       // The table lives outside this function and the save takes only a path, so it is reset
       // first to start each run from the same scores.
       reset_high_scores("Gamer", 10);
       insert_high_score("NEW", 500);
       return save_high_scores((dir / "hiscores.bin").c_str()).saved;
     }},
    {"the settings", "settings.ini",
     [](const ScratchDir& dir) {
       PlayerSettings values;
       values.volume = 3;
       return save_settings(dir.path().string(), dir / "settings.ini", values);
     }},
};

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(KeptSaves, AFolderThatCannotBeFlushedIsAFailedSaveOfEither) {
  for (const KeptKind& kind : KINDS) {
    ScratchDir dir;
    ASSERT_TRUE(dir.made());
    // Mode 0700 replaces whatever the umask gave, so the folder's rights are the same on every
    // machine.
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::replace);
    g_file_calls.fsync = fsync_but_folders;
    CapturedStderr err;
    const bool saved = kind.save(dir);
    // Put back before the checks; these tests have no fixture to do it for them.
    g_file_calls = REAL_FILE_CALLS;
    EXPECT_FALSE(saved) << kind.what << ": the new file may be lost at a crash";
    // The folder began empty, so bytes under the name can only come from this save: false here
    // does not mean that nothing was replaced.
    EXPECT_FALSE(contents(dir / kind.name).empty()) << kind.what << ": yet it stands in place";
  }
}

TEST(KeptSaves, EitherSaveClearsWhatAKilledSaveLeftAndNothingElse) {
  for (const KeptKind& kind : KINDS) {
    ScratchDir dir;
    ASSERT_TRUE(dir.made());
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::replace);
    // The two names differ only in the case of the last eight characters: abcd0123 is taken for a
    // save's leftover, ABCD0123 is not and must stay.
    const std::string left = dir / (std::string(kind.name) + ".tmp-4242-abcd0123");
    const std::string someone_elses = dir / (std::string(kind.name) + ".tmp-4242-ABCD0123");
    // The unnamed stream closes at the end of its statement, so both files are complete before the
    // save looks at the folder.
    std::ofstream(left) << "half";
    std::ofstream(someone_elses) << "not ours";
    EXPECT_TRUE(kind.save(dir)) << kind.what;
    EXPECT_FALSE(fs::exists(left)) << kind.what;
    EXPECT_TRUE(fs::exists(someone_elses)) << kind.what;
  }
}

}  // namespace
