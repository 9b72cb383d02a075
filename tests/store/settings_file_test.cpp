// The settings file: its text read and written as a table of cases, and the
// file kept the careful way, where nothing about it stops the game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/file_calls.h"
#include "store/settings_file.h"
#include "store/settings_text.h"
#include "support/file_fixtures.h"

inline std::ostream& operator<<(std::ostream& os, const PlayerSettings& s) {
  return os << "{scale " << s.window_scale << ", full " << s.full_screen << ", sound " << s.sound_on
            << ", volume " << s.volume << ", symbols " << s.symbols << "}";
}

namespace {

PlayerSettings settings(int scale, bool full, bool sound, int volume = MAX_SOUND_VOLUME,
                        bool symbols = false) {
  PlayerSettings s;
  s.window_scale = scale;
  s.full_screen = full;
  s.sound_on = sound;
  s.volume = volume;
  s.symbols = symbols;
  return s;
}

const PlayerSettings DEFAULTS = settings(0, false, true);

TEST(SettingsText, ReadsEachKeyAtItsEdgesAndIgnoresTheRestWithOneComplaintPerLine) {
  struct Case {
    const char* text;
    PlayerSettings expected;
    std::size_t complaints;
  };
  const Case cases[] = {
      {"", DEFAULTS, 0},
      {"\n\n   \n", DEFAULTS, 0},
      {"# a comment\n; another\n", DEFAULTS, 0},
      {"scale = 1\n", settings(1, false, true), 0},
      {"scale = 16\n", settings(16, false, true), 0},
      {"scale=7", settings(7, false, true), 0},
      {"  scale\t=\t02  \r\n", settings(2, false, true), 0},
      {"scale = 0\n", DEFAULTS, 1},
      {"scale = 17\n", DEFAULTS, 1},
      {"scale = 999999999999\n", DEFAULTS, 1},
      {"scale = -1\n", DEFAULTS, 1},
      {"scale = 2x\n", DEFAULTS, 1},
      {"scale =\n", DEFAULTS, 1},
      {"fullscreen = on\n", settings(0, true, true), 0},
      {"fullscreen = yes\nsound = false\n", settings(0, true, false), 0},
      {"fullscreen = off\n", DEFAULTS, 0},
      {"fullscreen = maybe\n", DEFAULTS, 1},
      {"sound = off\r\n", settings(0, false, false), 0},
      {"sound = OFF\n", DEFAULTS, 1},
      {"volume = 0\n", settings(0, false, true, 0), 0},
      {"volume = 7\n", settings(0, false, true, 7), 0},
      {"volume=10\r\n", DEFAULTS, 0},
      {"volume = 3\nsound = off\n", settings(0, false, false, 3), 0},
      {"volume = -1\n", DEFAULTS, 1},
      {"volume = 11\n", DEFAULTS, 1},
      {"volume = 100\n", DEFAULTS, 1},
      {"volume = loud\n", DEFAULTS, 1},
      {"volume = 5.5\n", DEFAULTS, 1},
      {"volume =\n", DEFAULTS, 1},
      {"symbols = on\n", settings(0, false, true, MAX_SOUND_VOLUME, true), 0},
      {"symbols = no\n", DEFAULTS, 0},
      {"symbols = shapes\n", DEFAULTS, 1},
      {"colour = 3\n", DEFAULTS, 1},
      {"Scale = 3\n", DEFAULTS, 1},
      {"just words\n", DEFAULTS, 1},
      {"= on\n", DEFAULTS, 1},
      // The last good line of a key wins; a bad one does not undo a good one.
      {"scale = 2\nscale = 3\n", settings(3, false, true), 0},
      {"scale = 2\nscale = 99\n", settings(2, false, true), 1},
      {"sound = off\ncolour = 3\nfullscreen = on\nscale = 4", settings(4, true, false), 1},
      {"volume = 4\nvolume = 11\nsymbols = on\nsymbols = ?\n", settings(0, false, true, 4, true),
       2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> complaints;
    EXPECT_EQ(parse_settings(c.text, DEFAULTS, &complaints), c.expected) << c.text;
    EXPECT_EQ(complaints.size(), c.complaints) << c.text;
  }
}

TEST(SettingsText, ADamagedFileIsReadWithoutHarmAndItsComplaintsArePlainText) {
  std::string junk = std::string("scale") + '\0' + "= 2\n\xff\xfe=\x01\x02\nsound = off\n";
  junk += std::string(5000, '=');
  std::vector<std::string> complaints;
  const PlayerSettings s = parse_settings(junk, DEFAULTS, &complaints);
  EXPECT_FALSE(s.sound_on);
  ASSERT_EQ(complaints.size(), 3u);
  for (const std::string& c : complaints) {
    EXPECT_LT(c.size(), 200u);
    for (char ch : c) EXPECT_TRUE(ch >= ' ' && ch <= '~') << c;
  }
  EXPECT_EQ(complaints[0].rfind("line 1 ", 0), 0u) << complaints[0];
}

TEST(SettingsText, WritesTheValuesIntoTheOldTextAndKeepsEveryOtherLineAsItStands) {
  const std::string header =
      "# Zirkulon's settings, rewritten by the game when one changes.\n"
      "# scale = 1 to 16, fullscreen = on or off, sound = on or off\n"
      "# volume = 0 to 10, symbols = on or off\n";
  const std::string tail = "volume = 10\nsymbols = off\n";
  struct Case {
    const char* old_text;
    PlayerSettings values;
    std::string expected;
  };
  const Case cases[] = {
      {"", settings(0, false, true), header + "fullscreen = off\nsound = on\n" + tail},
      {"", settings(3, true, false), header + "scale = 3\nfullscreen = on\nsound = off\n" + tail},
      {"sound=on", settings(0, false, false), "sound = off\nfullscreen = off\n" + tail},
      {"# mine\ncolour = 7\nsound = on\nscale = 99\n\n", settings(2, false, false),
       "# mine\ncolour = 7\nsound = off\nscale = 99\n\nscale = 2\nfullscreen = off\n" + tail},
      {"scale = 2\r\nfullscreen = on\n", settings(1, false, true),
       "scale = 1\nfullscreen = off\nsound = on\n" + tail},
      // A scale the player wrote by hand stays while none has been chosen.
      {"scale = 4\n", settings(0, true, true), "scale = 4\nfullscreen = on\nsound = on\n" + tail},
      // Volume and symbols take their lines where they stand, a bad one too.
      {"symbols = maybe\nvolume=3\nsound = off\n", settings(0, false, true, 0, true),
       "symbols = maybe\nvolume = 0\nsound = on\nfullscreen = off\nsymbols = on\n"},
      {"volume = 12\n", settings(0, false, true, 7),
       "volume = 12\nfullscreen = off\nsound = on\nvolume = 7\nsymbols = off\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_settings(c.old_text, c.values), c.expected) << c.old_text;
    // What the game writes it reads back as written, without a complaint
    // beyond the lines it kept.
    std::vector<std::string> complaints;
    const PlayerSettings back = parse_settings(c.expected, DEFAULTS, &complaints);
    EXPECT_EQ(back.full_screen, c.values.full_screen);
    EXPECT_EQ(back.sound_on, c.values.sound_on);
    EXPECT_EQ(back.volume, c.values.volume);
    EXPECT_EQ(back.symbols, c.values.symbols);
    if (c.values.window_scale != 0) {
      EXPECT_EQ(back.window_scale, c.values.window_scale);
    }
  }
}

TEST(SettingsPath, FollowsXdgConfigHomeElseHomeAndIgnoresRelativeOnes) {
  struct Case {
    const char* config_home;
    const char* home;
    const char* path;
  };
  const Case cases[] = {
      {"/x/conf", "/h", "/x/conf/zirkulon/settings.ini"},
      {nullptr, "/h", "/h/.config/zirkulon/settings.ini"},
      {"", "/h", "/h/.config/zirkulon/settings.ini"},
      {"rel/conf", "/h", "/h/.config/zirkulon/settings.ini"},
      {"/x", "rel", "/x/zirkulon/settings.ini"},
      {nullptr, "rel", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(settings_path(c.config_home, c.home), c.path)
        << (c.config_home ? c.config_home : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

mode_t mode_of(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A config home of the test's own, with the game's folder not yet in it.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.made());
    base = scratch / "config";
    path = settings_path(base.c_str(), nullptr);
    folder = base + "/zirkulon";
  }
  void TearDown() override { g_file_calls = REAL_FILE_CALLS; }
  void make_folder() {
    std::filesystem::create_directories(folder);
    chmod(base.c_str(), 0700);
    chmod(folder.c_str(), 0700);
  }
  ScratchDir scratch;
  std::string base, path, folder;
};

TEST_F(SettingsFile, AMissingFileGivesTheDefaultsAndTheFirstSaveMakesPrivateFolders) {
  EXPECT_EQ(load_settings(path, DEFAULTS), DEFAULTS);
  EXPECT_FALSE(std::filesystem::exists(base));
  ASSERT_TRUE(save_settings(base, path, settings(2, true, false)));
  EXPECT_EQ(mode_of(base), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(load_settings(path, DEFAULTS), settings(2, true, false));
  // Nothing but the file is left beside it.
  long entries = std::distance(std::filesystem::directory_iterator(folder),
                               std::filesystem::directory_iterator());
  EXPECT_EQ(entries, 1);
}

TEST_F(SettingsFile, LinesTheGameDoesNotKnowSurviveASaveAsTheyStand) {
  make_folder();
  put(path, "# my own notes\ncolour = 7\nscale = 99\nsound = on\n");
  EXPECT_EQ(load_settings(path, DEFAULTS), DEFAULTS);
  ASSERT_TRUE(save_settings(base, path, settings(2, false, false)));
  EXPECT_EQ(contents(path),
            "# my own notes\ncolour = 7\nscale = 99\nsound = off\nscale = 2\nfullscreen = off\n"
            "volume = 10\nsymbols = off\n");
  EXPECT_EQ(load_settings(path, DEFAULTS), settings(2, false, false));
}

TEST_F(SettingsFile, AFileThatCannotBeReadWholeIsNeverReplaced) {
  make_folder();
  struct Case {
    const char* what;
    std::string old_text;
    bool fail_reads;
  };
  const Case cases[] = {
      {"a read error", "sound = off\nmine = 1\n", true},
      {"a file too large to be settings", std::string(70 * 1024, '#'), false},
  };
  for (const Case& c : cases) {
    put(path, c.old_text);
    if (c.fail_reads)
      g_file_calls.read = [](int, void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
      };
    EXPECT_EQ(load_settings(path, DEFAULTS), DEFAULTS) << c.what;
    EXPECT_FALSE(save_settings(base, path, settings(3, true, true))) << c.what;
    g_file_calls = REAL_FILE_CALLS;
    EXPECT_EQ(contents(path), c.old_text) << c.what;
  }
}

TEST_F(SettingsFile, AFailedWriteKeepsTheOldFile) {
  make_folder();
  const std::string old_text = "sound = off\nscale = 3\n";
  const char* const calls[] = {"open", "write", "fsync", "close", "rename"};
  for (const char* call : calls) {
    put(path, old_text);
    g_file_calls = REAL_FILE_CALLS;
    const std::string name = call;
    // The reads go through; the write's calls fail.
    if (name == "open")
      g_file_calls.open = [](const char* p, int flags, mode_t mode) {
        if (flags & O_CREAT) {
          errno = ENOSPC;
          return -1;
        }
        return REAL_FILE_CALLS.open(p, flags, mode);
      };
    if (name == "write")
      g_file_calls.write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
      };
    if (name == "fsync")
      g_file_calls.fsync = [](int) {
        errno = EIO;
        return -1;
      };
    if (name == "close")
      g_file_calls.close = [](int fd) {
        REAL_FILE_CALLS.close(fd);
        errno = EIO;
        return -1;
      };
    if (name == "rename")
      g_file_calls.rename = [](const char*, const char*) {
        errno = EIO;
        return -1;
      };
    EXPECT_FALSE(save_settings(base, path, settings(1, true, true))) << call;
    g_file_calls = REAL_FILE_CALLS;
    EXPECT_EQ(contents(path), old_text) << call;
    long entries = std::distance(std::filesystem::directory_iterator(folder),
                                 std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1) << call;
  }
}

TEST_F(SettingsFile, FoldersOthersCanChangeAreRefusedAndNothingIsMade) {
  struct Case {
    const char* what;
    mode_t base_mode;
    bool make_game_folder;
    mode_t folder_mode;
  };
  const Case cases[] = {
      {"a base anyone can write", 0777, false, 0},
      {"a game folder anyone can write", 0700, true, 0777},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(base);
    std::filesystem::create_directory(base);
    chmod(base.c_str(), c.base_mode);
    if (c.make_game_folder) {
      std::filesystem::create_directory(folder);
      chmod(folder.c_str(), c.folder_mode);
    }
    EXPECT_FALSE(save_settings(base, path, settings(2, false, true))) << c.what;
    EXPECT_EQ(std::filesystem::exists(folder), c.make_game_folder) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
  }
  // A sticky base is shared safely, as /tmp is.
  chmod(base.c_str(), 01777);
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(save_settings(base, path, settings(2, false, true)));
}

TEST_F(SettingsFile, SomethingElseAtTheNameIsLeftAlone) {
  make_folder();
  std::filesystem::create_directory(path);
  EXPECT_EQ(load_settings(path, DEFAULTS), DEFAULTS);
  EXPECT_FALSE(save_settings(base, path, settings(2, false, true)));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(load_settings("", DEFAULTS), DEFAULTS);
  EXPECT_FALSE(save_settings("", "", settings(2, false, true)));
}

}  // namespace
