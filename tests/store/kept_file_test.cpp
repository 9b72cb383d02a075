// The careful reader and writer every kept file goes through; the score
// file's own tests fail its calls one by one.
#include "store/kept_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "store/file_calls.h"
#include "support/file_fixtures.h"

namespace {

// A file that cannot be opened gives an empty string, so an empty result does not tell a missing
// file from an empty one.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The iterator skips "." and ".." but counts folders as well as files, so one kept file with a
// stray temporary beside it gives 2.
long entries_in(const std::filesystem::path& folder) {
  return std::distance(std::filesystem::directory_iterator(folder),
                       std::filesystem::directory_iterator());
}

// A whole new file over whatever stood there, through the one locked write.
class WholeFile : public KeptMerge {
 public:
  // Only a reference is kept, so the string must outlive this object; in write_kept_file the
  // caller's bytes do.
  explicit WholeFile(const std::string& bytes) : bytes_(bytes) {}
  std::size_t read_limit() const override { return 0; }
  // The old text goes unused, which is why a read limit of 0 is enough; the new bytes replace it
  // whatever it held.
  bool merge(const std::string&, const std::string*, const FolderLock&, std::string* bytes,
             std::string*) override {
    *bytes = bytes_;
    return true;
  }

 private:
  const std::string& bytes_;
};

bool write_kept_file(const std::string& path, const std::string& bytes) {
  WholeFile whole(bytes);
  return update_kept_file(path, whole).saved;
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class KeptFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch.made()); }
  // The table of calls is global. Putting it back here keeps a failing stub out of the next test,
  // even when an ASSERT leaves the body early.
  void TearDown() override { g_file_calls = REAL_FILE_CALLS; }
  std::string at(const std::string& name) const { return scratch / name; }
  ScratchDir scratch;
};

TEST_F(KeptFile, ReadsUpToTheLimitAndTellsMissingFromUnreadable) {
  put(at("f"), "0123456789");
  std::string bytes;
  // A file longer than the limit is cut, not refused: ten bytes under a limit of 4 give "0123" and
  // still READ.
  EXPECT_EQ(read_kept_file(at("f").c_str(), 0, 4, &bytes), KeptRead::READ);
  EXPECT_EQ(bytes, "0123");
  EXPECT_EQ(read_kept_file(at("f").c_str(), 0, 100, &bytes), KeptRead::READ);
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_EQ(read_kept_file(at("none").c_str(), 0, 100, &bytes), KeptRead::MISSING);
  std::filesystem::create_directory(at("dir"));
  // A folder at the name exists but holds no file to read, and counts as MISSING rather than
  // UNREADABLE.
  EXPECT_EQ(read_kept_file(at("dir").c_str(), 0, 100, &bytes), KeptRead::MISSING);
  // The file is there and was read a moment ago, so the failing read call alone must turn the
  // answer into UNREADABLE.
  g_file_calls.read = [](int, void*, size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(read_kept_file(at("f").c_str(), 0, 100, &bytes), KeptRead::UNREADABLE);
}

TEST_F(KeptFile, AWriteReplacesTheWholeFileKeepsItsModeAndLeavesNothingBeside) {
  // The old text is longer on purpose: new bytes laid over it without cutting the rest would leave
  // a tail that the comparison below catches.
  put(at("settings.ini"), "a much longer old text than the new one\n");
  ASSERT_EQ(chmod(at("settings.ini").c_str(), 0640), 0);
  ASSERT_TRUE(write_kept_file(at("settings.ini"), "new\n"));
  EXPECT_EQ(contents(at("settings.ini")), "new\n");
  struct stat info;
  ASSERT_EQ(stat(at("settings.ini").c_str(), &info), 0);
  // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Count before "fresh" is written, since that adds a second entry of its own.
  EXPECT_EQ(entries_in(scratch.path()), 1);
  ASSERT_TRUE(write_kept_file(at("fresh"), "x"));
  EXPECT_EQ(contents(at("fresh")), "x");
}

TEST_F(KeptFile, AWriteThroughThePlayersOwnLinkReplacesTheFileItLeadsTo) {
  put(at("real"), "old");
  // The target is relative and resolves from the link's own folder, so the test does not depend on
  // the working directory.
  ASSERT_EQ(symlink("real", at("link").c_str()), 0);
  ASSERT_TRUE(write_kept_file(at("link"), "new"));
  EXPECT_EQ(contents(at("real")), "new");
  // Renaming the new file onto the link's own name would leave a plain file here and "old" in the
  // real one.
  EXPECT_TRUE(std::filesystem::is_symlink(at("link")));
}

TEST_F(KeptFile, AFolderAtTheNameIsLeftAlone) {
  std::filesystem::create_directory(at("taken"));
  EXPECT_FALSE(write_kept_file(at("taken"), "x"));
  EXPECT_TRUE(std::filesystem::is_directory(at("taken")));
}

// Each step that fails leaves the old file as it was, and no temporary file.
TEST_F(KeptFile, AFailedStepKeepsTheOldFile) {
  struct Case {
    const char* step;
    void (*fail)();
  };
  // Each entry swaps out a single call and leaves the others real, so the trace names the step
  // that broke.
  const Case cases[] = {
      {"write",
       [] { g_file_calls.write = [](int, const void*, size_t) -> ssize_t { return -1; }; }},
      {"fsync", [] { g_file_calls.fsync = [](int) { return -1; }; }},
      {"rename", [] { g_file_calls.rename = [](const char*, const char*) { return -1; }; }},
      {"open", [] { g_file_calls.open = [](const char*, int, mode_t) { return -1; }; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    put(at("kept"), "old");
    c.fail();
    EXPECT_FALSE(write_kept_file(at("kept"), "new"));
    // Restored inside the loop, so the next round fails at its own step and not at this one's.
    g_file_calls = REAL_FILE_CALLS;
    EXPECT_EQ(contents(at("kept")), "old");
    // All rounds share one folder, so a temporary left by one would also spoil the count in those
    // after it.
    EXPECT_EQ(entries_in(scratch.path()), 1);
  }
}

}  // namespace
