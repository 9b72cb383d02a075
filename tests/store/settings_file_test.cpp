// The settings file: its text read and written as a table of cases, and the
// file kept the careful way, where nothing about it stops the game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "store/file_calls.h"
#include "store/settings_file.h"
#include "store/settings_text.h"
#include "support/captured_stderr.h"
#include "support/file_fixtures.h"

// Checks the settings code in two layers. The text tests pass strings through parse_settings and
// format_settings and look at both the values and the number of complaints, while the path test
// covers settings_path alone. The SettingsFile tests then run load_settings and save_settings on
// real files in a scratch folder, swapping entries of the global g_file_calls to make chosen
// system calls fail. That table is shared by the whole process, so a test that changes it must put
// REAL_FILE_CALLS back. The printer stands outside the unnamed namespace so that gtest can find it
// when a comparison of settings fails.
inline std::ostream& operator<<(std::ostream& os, const PlayerSettings& s) {
  return os << "{scale " << s.window_scale << ", full " << s.full_screen << ", sound " << s.sound_on
            << ", volume " << s.volume << ", symbols " << s.symbols << ", demo " << s.title_demo
            << ", keys " << s.keys.scancode[0] << " " << s.keys.scancode[1] << " "
            << s.keys.scancode[2] << " " << s.keys.scancode[3] << " " << s.keys.scancode[4] << "}";
}

namespace {

// The keys, the pad's buttons and the title demo keep the values PlayerSettings starts with. A
// scale of 0 means none has been chosen: the parser refuses 0 from a file, and format_settings
// adds no scale line for it.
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

// Serves both as the fallback handed to the parser and as the expected result wherever a line is
// refused. Its volume is MAX_SOUND_VOLUME, so "volume = 10" reads back equal to it.
const PlayerSettings DEFAULTS = settings(0, false, true);

// The order of the arguments is the order of the scancode array: left, right, fire, next row,
// pause. Swapping two here would shift the expected values of each key test.
PlayKeys keys(int left, int right, int fire, int next_row, int pause) {
  PlayKeys k;
  k.scancode = {left, right, fire, next_row, pause};
  return k;
}

// The demo defaults to true because DEFAULTS has it on; a case that only binds keys need not
// mention it.
PlayerSettings with_keys(const PlayKeys& k, bool demo = true) {
  PlayerSettings s = DEFAULTS;
  s.keys = k;
  s.title_demo = demo;
  return s;
}

// The order is fire, next row, pause, and the defaults are 0, 3 and 7, so with_pad(2, 3, 9)
// changes fire and pause alone.
PlayerSettings with_pad(int fire, int next_row, int pause) {
  PlayerSettings s = DEFAULTS;
  s.pad.button = {fire, next_row, pause};
  return s;
}

// Each of the five actions gets a key other than its default and the demo is off, so a value that
// was not written shows up as a difference.
PlayerSettings rebound() {
  return with_keys(keys(KEY_A, KEY_D, KEY_LCONTROL, KEY_ENTER, KEY_PAUSE), false);
}

TEST(SettingsText, ReadsEachKeyAtItsEdgesAndIgnoresTheRestWithOneComplaintPerLine) {
  struct Case {
    const char* text;
    PlayerSettings expected;
    std::size_t complaints;
  };
  // Each text is laid over DEFAULTS, and a refused line leaves the value as it was. In "scale = 2"
  // then "scale = 99" the 2 is taken, 99 falls outside 1 to 16 and costs one complaint, and the
  // result stays 2. Blanks, tabs and a carriage return around a value are dropped, and leading
  // zeros are allowed, so "02" is 2. Names and on/off words must match in case: "Scale" and "OFF"
  // are refused.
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
  // The list of complaints is new for each case, so the counts do not add up from one to the next.
  for (const Case& c : cases) {
    std::vector<std::string> complaints;
    EXPECT_EQ(parse_settings(c.text, DEFAULTS, &complaints), c.expected) << c.text;
    EXPECT_EQ(complaints.size(), c.complaints) << c.text;
  }
}

// The keys by name, in any case; a key of every screen, a name no key has or
// a key another line gave already is ignored with one complaint. A key a
// default holds swaps with it, so no key serves two actions.
TEST(SettingsText, ReadsThePlayKeysByNameAndNeverGivesOneKeyTwoActions) {
  // The untouched bindings, Left, Right, Space, 0 and P, expected wherever a line is refused.
  const PlayKeys d;
  struct Case {
    const char* text;
    PlayerSettings expected;
    std::size_t complaints;
  };
  // A swap traced: "key_left = Space" takes the key fire holds by default, so fire receives Left,
  // the key that left gives up. A following "key_fire = Left" then asks for what is already so and
  // draws no complaint. With "key_left = A" and "key_right = A" the second line is refused
  // instead, because a line and not a default gave A away. Pad buttons follow the same rule:
  // "pad_fire = 7" moves pause to 0, while 5 given twice leaves pause at 7 with one complaint.
  const Case cases[] = {
      {"key_left = A\n", with_keys(keys(KEY_A, KEY_RIGHT, KEY_SPACE, KEY_0, KEY_P)), 0},
      {"key_right = d\nkey_fire=lctrl\n",
       with_keys(keys(KEY_LEFT, KEY_D, KEY_LCONTROL, KEY_0, KEY_P)), 0},
      {"key_next_row = ENTER\n", with_keys(keys(KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_ENTER, KEY_P)),
       0},
      {"key_fire = Pad5\nkey_next_row = 9\n",
       with_keys(keys(KEY_LEFT, KEY_RIGHT, KEY_5_PAD, KEY_9, KEY_P)), 0},
      {"key_pause = Pause\n", with_keys(keys(KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_0, KEY_PAUSE)), 0},
      {"key_left = Space\n", with_keys(keys(KEY_SPACE, KEY_RIGHT, KEY_LEFT, KEY_0, KEY_P)), 0},
      {"key_left = Space\nkey_fire = Left\n",
       with_keys(keys(KEY_SPACE, KEY_RIGHT, KEY_LEFT, KEY_0, KEY_P)), 0},
      {"key_left = A\nkey_right = A\n", with_keys(keys(KEY_A, KEY_RIGHT, KEY_SPACE, KEY_0, KEY_P)),
       1},
      {"key_fire = Pause\n", with_keys(d), 1},
      {"key_left = F11\n", with_keys(d), 1},
      {"key_left = M\n", with_keys(d), 1},
      {"key_fire = Esc\n", with_keys(d), 1},
      {"key_fire = Minus\nkey_fire = Equals\nkey_fire = PadPlus\nkey_fire = PadMinus\n",
       with_keys(d), 4},
      {"key_left = Bogus\n", with_keys(d), 1},
      {"key_left =\n", with_keys(d), 1},
      {"key_up = W\n", with_keys(d), 1},
      {"demo = off\n", with_keys(d, false), 0},
      {"pad_fire = 2\npad_pause = 9\n", with_pad(2, 3, 9), 0},
      {"pad_fire = 31\n", with_pad(31, 3, 7), 0},
      {"pad_fire = 7\n", with_pad(7, 3, 0), 0},
      {"pad_fire = 5\npad_pause = 5\n", with_pad(5, 3, 7), 1},
      {"pad_fire = 1\n", DEFAULTS, 1},
      {"pad_fire = 32\n", DEFAULTS, 1},
      {"pad_next_row = -1\n", DEFAULTS, 1},
      {"pad_pause = start\n", DEFAULTS, 1},
      {"demo = sometimes\n", with_keys(d), 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> complaints;
    EXPECT_EQ(parse_settings(c.text, DEFAULTS, &complaints), c.expected) << c.text;
    EXPECT_EQ(complaints.size(), c.complaints) << c.text;
  }
}

TEST(SettingsText, ADamagedFileIsReadWithoutHarmAndItsComplaintsArePlainText) {
  // The zero byte is added as a char because a string literal converted to std::string would end
  // at it. The text makes four lines: a key name with a zero byte in it, a line of unprintable
  // bytes, a good "sound = off", and 5000 equals signs without a newline. The good one takes
  // effect and the other three are complained about.
  std::string junk = std::string("scale") + '\0' + "= 2\n\xff\xfe=\x01\x02\nsound = off\n";
  junk += std::string(5000, '=');
  std::vector<std::string> complaints;
  const PlayerSettings s = parse_settings(junk, DEFAULTS, &complaints);
  EXPECT_FALSE(s.sound_on);
  // This must stop the test when it fails, since complaints[0] is read below.
  ASSERT_EQ(complaints.size(), 3u);
  for (const std::string& c : complaints) {
    // The last line is 5000 characters long, so a complaint that quoted it whole would break this
    // bound; quotes have to be cut short.
    EXPECT_LT(c.size(), 200u);
    for (char ch : c) EXPECT_TRUE(ch >= ' ' && ch <= '~') << c;
  }
  EXPECT_EQ(complaints[0].rfind("line 1 ", 0), 0u) << complaints[0];
}

TEST(SettingsText, WritesTheValuesIntoTheOldTextAndKeepsEveryOtherLineAsItStands) {
  // Expected only where the old text is empty. A file that already has text gets no header, even
  // if it held a single line.
  const std::string header =
      "# Zirkulon's settings, rewritten by the game when one changes.\n"
      "# scale = 1 to 16, fullscreen = on or off, sound = on or off\n"
      "# volume = 0 to 10, symbols = on or off, demo = on or off\n"
      "# key_left, key_right, key_fire, key_next_row, key_pause = a key's name\n"
      "# pad_fire, pad_next_row, pad_pause = a pad's button, 0 to 31 but 1\n";
  const std::string pad_tail = "pad_fire = 0\npad_next_row = 3\npad_pause = 7\n";
  // The tails nest in the order in which missing keys are appended: volume and symbols, then demo
  // and the keys, then the pad. A case whose old text already holds some of these must spell out
  // the rest itself or start from a shorter tail.
  const std::string keys_tail =
      "demo = on\nkey_left = Left\nkey_right = Right\nkey_fire = Space\nkey_next_row = 0\n"
      "key_pause = P\n" +
      pad_tail;
  const std::string tail = "volume = 10\nsymbols = off\n" + keys_tail;
  struct Case {
    const char* old_text;
    PlayerSettings values;
    std::string expected;
  };
  // A good line is rewritten where it stands, a refused or unknown one is kept, and keys without a
  // good line are added at the end. In the "# mine" case sound changes in place, "scale = 99"
  // stays, and "scale = 2" is appended; as the last good line wins, reading gives 2. An old text
  // without a final newline gets one before anything is added, and a rewritten line ends in a
  // plain newline even if it had a carriage return.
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
       "symbols = maybe\nvolume = 0\nsound = on\nfullscreen = off\nsymbols = on\n" + keys_tail},
      {"volume = 12\n", settings(0, false, true, 7),
       "volume = 12\nfullscreen = off\nsound = on\nvolume = 7\nsymbols = off\n" + keys_tail},
      // The keys by name where they stand; a name the game does not know
      // stays, and the key's line is added.
      {"key_fire = enter\nkey_left = Nowhere\ndemo = off\n", rebound(),
       "key_fire = LCtrl\nkey_left = Nowhere\ndemo = off\nfullscreen = off\nsound = on\n"
       "volume = 10\nsymbols = off\nkey_left = A\nkey_right = D\nkey_next_row = Enter\n"
       "key_pause = Pause\n" +
           pad_tail},
      // A pad's buttons by number, where they stand.
      {"pad_pause = 9\n", with_pad(0, 3, 6),
       "pad_pause = 6\nfullscreen = off\nsound = on\nvolume = 10\nsymbols = off\ndemo = on\n"
       "key_left = Left\nkey_right = Right\nkey_fire = Space\nkey_next_row = 0\nkey_pause = P\n"
       "pad_fire = 0\npad_next_row = 3\n"},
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
    EXPECT_EQ(back.title_demo, c.values.title_demo);
    EXPECT_EQ(back.keys, c.values.keys);
    EXPECT_EQ(back.pad, c.values.pad);
    // With scale 0 a scale line written by hand survives, so "scale = 4" reads back as 4 although
    // the values hold 0. Comparing would fail there for a result that is right.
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
  // A config home that is unset, empty or relative falls back to the home folder with .config
  // added. An absolute one is enough by itself, so a relative home beside "/x" does no harm. When
  // neither can be used the path is empty, which the load and the save must cope with.
  const Case cases[] = {
      {"/x/conf", "/h", "/x/conf/zirkulon/settings.ini"},
      {nullptr, "/h", "/h/.config/zirkulon/settings.ini"},
      {"", "/h", "/h/.config/zirkulon/settings.ini"},
      {"rel/conf", "/h", "/h/.config/zirkulon/settings.ini"},
      {"/x", "rel", "/x/zirkulon/settings.ini"},
      {nullptr, "rel", ""},
      {nullptr, nullptr, ""},
  };
  // Unset variables are null pointers here, and a null char pointer must not be streamed, so the
  // message puts a word in its place.
  for (const Case& c : cases)
    EXPECT_EQ(settings_path(c.config_home, c.home), c.path)
        << (c.config_home ? c.config_home : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

// Gives an empty string when the file cannot be opened. It reads through the standard library and
// not through g_file_calls, so injected failures do not reach it.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the next call looks at it.
void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The mask drops the file type but keeps the sticky and set-id bits. A path that cannot be
// examined gives 0, which matches no mode expected here.
mode_t mode_of(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A config home of the test's own, with the game's folder not yet in it.
class SettingsFile : public ::testing::Test {
 protected:
  // The base is only named, not created, so that a test can see whether the load or the save makes
  // it. folder must stay the parent of what settings_path returns, or the checks on folders and
  // files would look in different places.
  void SetUp() override {
    ASSERT_TRUE(scratch.made());
    base = scratch / "config";
    path = settings_path(base.c_str(), nullptr);
    folder = base + "/zirkulon";
  }
  // Runs even when an ASSERT ends a test early, so a failing call put in by one test cannot leak
  // into the next.
  void TearDown() override { g_file_calls = REAL_FILE_CALLS; }
  // The modes are set afterwards because create_directories is subject to the umask; with a umask
  // of 002 the folders would come out as 0775 and be open to their group.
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
  // Loading must have no side effects: a missing file does not cause its folders to be made.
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
            "volume = 10\nsymbols = off\ndemo = on\nkey_left = Left\nkey_right = Right\n"
            "key_fire = Space\nkey_next_row = 0\nkey_pause = P\npad_fire = 0\npad_next_row = 3\n"
            "pad_pause = 7\n");
  // The kept "scale = 99" stands above the added "scale = 2" and is refused again on this read, so
  // the 2 counts.
  EXPECT_EQ(load_settings(path, DEFAULTS), settings(2, false, false));
}

// A save merges the new values into the old text, so it needs all of that text first. Writing
// after a failed or refused read would lose the player's own lines.
TEST_F(SettingsFile, AFileThatCannotBeReadWholeIsNeverReplaced) {
  make_folder();
  struct Case {
    const char* what;
    std::string old_text;
    bool fail_reads;
  };
  // The second file is 71680 bytes, above the 65536 the load accepts, and fails by size alone with
  // the real calls in place.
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
    // Put back inside the loop so that the next case meets real reads and can fail only for its
    // own reason.
    g_file_calls = REAL_FILE_CALLS;
    EXPECT_EQ(contents(path), c.old_text) << c.what;
  }
}

TEST_F(SettingsFile, AFailedWriteKeepsTheOldFile) {
  make_folder();
  // Differs from the values saved below in scale, screen and sound, so a write that slipped
  // through would show in the contents.
  const std::string old_text = "sound = off\nscale = 3\n";
  const char* const calls[] = {"open", "write", "fsync", "close", "rename"};
  for (const char* call : calls) {
    put(path, old_text);
    g_file_calls = REAL_FILE_CALLS;
    const std::string name = call;
    // The reads go through; the write's calls fail.
    if (name == "open")
      g_file_calls.open = [](const char* p, int flags, mode_t mode) {
        // Only an open that may create a file fails. Others go to the real call, so the save can
        // still read the old text and gets as far as writing.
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
        // The descriptor is really closed before the error is reported; otherwise each faked close
        // would leave one open in the test process.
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
    // One entry means that only the old settings file is there and no half-written file was left
    // beside it, whichever call failed.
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
  // The first case has no game folder, to show that none is created inside a base that others can
  // write. The second has a private base, so the refusal must come from the game folder's own
  // mode.
  const Case cases[] = {
      {"a base anyone can write", 0777, false, 0},
      {"a game folder anyone can write", 0700, true, 0777},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(base);
    std::filesystem::create_directory(base);
    // Set after creation because the umask would otherwise take away the very write bits the case
    // is about.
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
  // The last case left a game folder of mode 0777, which would be refused by itself. In a sticky
  // folder only an entry's owner, the folder's owner or root may rename or remove the entry.
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(save_settings(base, path, settings(2, false, true)));
}

// An access list as the kernel keeps it, written straight into its
// attribute, so the test needs neither libacl nor setfacl: a 32-bit version,
// then per entry a 16-bit tag, 16-bit permissions and a 32-bit id, all
// little-endian, in the order of the tags.
struct ListEntry {
  unsigned tag, permissions, id;
};
constexpr unsigned LIST_OWNER = 0x01, LIST_USER = 0x02, LIST_OWNING_GROUP = 0x04, LIST_GROUP = 0x08,
                   LIST_MASK = 0x10, LIST_OTHERS = 0x20;
// Fills the id of entries that name nobody in particular: the owner, the owning group, the mask
// and the others.
constexpr unsigned NO_ID = 0xffffffff;
// Need not belong to an existing account, since the kernel stores the bare number; it only has to
// differ from the ids of the player running the test.
constexpr unsigned ANOTHER_ID = 4321;

// Returns 0 or the errno of the call, so the caller can tell a file system without access lists
// from a real failure.
int set_access_list(const std::string& path, const std::vector<ListEntry>& entries) {
  std::string bytes;
  // Appends the lowest byte first, whatever the machine's own byte order: 4321, which is 0x10E1,
  // becomes E1 10 00 00 in four bytes.
  auto put_number = [&bytes](unsigned value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  put_number(2, 4);
  for (const ListEntry& e : entries) {
    put_number(e.tag, 2);
    put_number(e.permissions, 2);
    put_number(e.id, 4);
  }
  return setxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0
             ? 0
             : errno;
}

// A list on a folder of mode 0700 that names one user or group beside the
// owner, with the mask given.
std::vector<ListEntry> naming(unsigned tag, unsigned id, unsigned permissions, unsigned mask) {
  std::vector<ListEntry> list = {{LIST_OWNER, 07, NO_ID}};
  if (tag == LIST_USER) list.push_back({LIST_USER, permissions, id});
  list.push_back({LIST_OWNING_GROUP, 0, NO_ID});
  if (tag == LIST_GROUP) list.push_back({LIST_GROUP, permissions, id});
  list.push_back({LIST_MASK, mask, NO_ID});
  list.push_back({LIST_OTHERS, 0, NO_ID});
  return list;
}

// The mode shows an access list's mask in the group's place, which a group
// of the player's own name may own: whom the list names is what counts.
TEST_F(SettingsFile, FoldersAnAccessListLetsOthersWriteAreRefused) {
  struct Case {
    const char* what;
    bool on_the_base;
    std::vector<ListEntry> list;
    bool kept;
  };
  // What a named user or group may really do is its permissions cut down by the mask. 07 under a
  // mask of 05 leaves 05, without the write bit 02, so the save goes ahead; 03 or 06 under 07
  // keeps that bit and is refused. The player's own id may write, as it adds nobody new.
  const Case cases[] = {
      {"another user may write", false, naming(LIST_USER, ANOTHER_ID, 07, 07), false},
      {"another group may write", false, naming(LIST_GROUP, ANOTHER_ID, 06, 07), false},
      {"another user may write in the base", true, naming(LIST_USER, ANOTHER_ID, 03, 07), false},
      {"the mask keeps another user from writing", false, naming(LIST_USER, ANOTHER_ID, 07, 05),
       true},
      {"another user may only read", false, naming(LIST_USER, ANOTHER_ID, 05, 07), true},
      {"the player is named", false, naming(LIST_USER, getuid(), 07, 07), true},
  };
  for (const Case& c : cases) {
    // Starting from new folders matters, because the list set by the case before would otherwise
    // still be on them.
    std::filesystem::remove_all(base);
    make_folder();
    const int failed = set_access_list(c.on_the_base ? base : folder, c.list);
    if (failed == ENOTSUP) GTEST_SKIP() << "the file system keeps no access lists";
    ASSERT_EQ(failed, 0) << c.what << ": " << std::strerror(failed);
    EXPECT_EQ(save_settings(base, path, settings(2, false, true)), c.kept) << c.what;
    EXPECT_EQ(std::filesystem::exists(path), c.kept) << c.what;
  }
}

TEST_F(SettingsFile, SomethingElseAtTheNameIsLeftAlone) {
  make_folder();
  std::filesystem::create_directory(path);
  EXPECT_EQ(load_settings(path, DEFAULTS), DEFAULTS);
  EXPECT_FALSE(save_settings(base, path, settings(2, false, true)));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // The empty path is what settings_path gives when no usable home is known. It means defaults on
  // loading and false on saving.
  EXPECT_EQ(load_settings("", DEFAULTS), DEFAULTS);
  EXPECT_FALSE(save_settings("", "", settings(2, false, true)));
}

// The largest file the load reads, and so the largest the save may write.
constexpr std::size_t READ_LIMIT = std::size_t{64} * 1024;

// A file whose lines fill it to `size` bytes: a comment of the right length,
// then the keys.
std::string file_of_size(std::size_t size, const std::string& keys) {
  const std::size_t comment = size - keys.size() - 1;
  return "#" + std::string(comment - 1, 'x') + "\n" + keys;
}

// A save never writes what the load refuses: at the load's limit the change
// is kept, one byte past it the file is left as it was and says why; either
// way the load then reads the file, never the defaults of a refused one.
TEST_F(SettingsFile, ASaveNeverGrowsTheFilePastWhatTheLoadReads) {
  make_folder();
  // Holds a line for each key the game writes, so a save appends nothing and the file's length
  // changes only by the length of the values.
  const std::string keys =
      "scale = 9\nfullscreen = off\nsound = off\nvolume = 10\nsymbols = off\ndemo = on\n"
      "key_left = Left\nkey_right = Right\nkey_fire = Space\nkey_next_row = 0\nkey_pause = P\n"
      "pad_fire = 0\npad_next_row = 3\npad_pause = 7\n";
  const std::string blank_lines_then_keys = std::string(READ_LIMIT - keys.size(), '\n') + keys;
  struct Case {
    const char* what;
    std::string old_text;
    PlayerSettings values;
    bool kept;
  };
  // From a full file, scale 9 to 8 keeps the length, "off" to "on" saves a byte, and 9 to 16 or 10
  // adds one, making 65537. The file ten bytes short of the limit lacks most keys, and "fullscreen
  // = off" with its newline already needs 17.
  const Case cases[] = {
      {"the same length at the limit", file_of_size(READ_LIMIT, keys), settings(8, false, false),
       true},
      {"a shorter value at the limit", file_of_size(READ_LIMIT, keys), settings(9, true, false),
       true},
      {"a scale of two digits one byte past it", file_of_size(READ_LIMIT, keys),
       settings(16, false, false), false},
      {"a missing key past it", file_of_size(READ_LIMIT - 10, "scale = 9\nsound = off\n"),
       settings(9, false, false), false},
      {"every line blank but the keys", blank_lines_then_keys, settings(1, true, false), true},
      {"a line that grows at the very end of many", blank_lines_then_keys,
       settings(10, false, false), false},
  };
  for (const Case& c : cases) {
    put(path, c.old_text);
    // An old file over the limit would make the save fail for being unreadable, and the case would
    // prove nothing about growth.
    ASSERT_LE(c.old_text.size(), READ_LIMIT) << c.what;
    CapturedStderr err;
    EXPECT_EQ(save_settings(base, path, c.values), c.kept) << c.what;
    const std::string now = contents(path);
    EXPECT_LE(now.size(), READ_LIMIT) << c.what;
    if (!c.kept) {
      EXPECT_EQ(now, c.old_text) << c.what;
      // Taken before the load below, so that only what the save said is counted.
      const std::vector<std::string> lines = err.lines();
      ASSERT_EQ(lines.size(), 1u) << c.what;
      EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    }
    const PlayerSettings read = load_settings(path, DEFAULTS);
    EXPECT_EQ(read, c.kept ? c.values : parse_settings(c.old_text, DEFAULTS, nullptr)) << c.what;
  }
}

// However many lines are bad, the load says so in a few lines: 32768 is as
// many as the largest file it reads holds.
TEST_F(SettingsFile, ABadFileCostsAFewLinesOnStderrInAll) {
  make_folder();
  struct Case {
    std::size_t bad_lines;
    std::vector<std::string> expected;  // how each line on stderr ends
  };
  // Up to four bad lines are each named. From five on, the first three are named and the rest
  // counted, so four lines is the most there can be: 32768 bad lines give three and "and 32765
  // more". At two bytes each, those lines come to exactly 65536 bytes.
  const Case cases[] = {
      {1, {"line 1 ignored: no \"key = value\" in \"x\""}},
      {4,
       {"line 1 ignored: no \"key = value\" in \"x\"",
        "line 2 ignored: no \"key = value\" in \"x\"",
        "line 3 ignored: no \"key = value\" in \"x\"",
        "line 4 ignored: no \"key = value\" in \"x\""}},
      {5,
       {"line 1 ignored: no \"key = value\" in \"x\"",
        "line 2 ignored: no \"key = value\" in \"x\"",
        "line 3 ignored: no \"key = value\" in \"x\"", "and 2 more lines ignored"}},
      {32768,
       {"line 1 ignored: no \"key = value\" in \"x\"",
        "line 2 ignored: no \"key = value\" in \"x\"",
        "line 3 ignored: no \"key = value\" in \"x\"", "and 32765 more lines ignored"}},
  };
  for (const Case& c : cases) {
    std::string text;
    for (std::size_t i = 0; i < c.bad_lines; ++i) text += "x\n";
    put(path, text);
    CapturedStderr err;
    EXPECT_EQ(load_settings(path, DEFAULTS), DEFAULTS);
    const std::vector<std::string> lines = err.lines();
    ASSERT_EQ(lines.size(), c.expected.size()) << c.bad_lines;
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i], "zirkulon: " + path + ": " + c.expected[i]);
  }
}

// What stops a change being kept is said once at the start and once for every
// change lost, each time in one line that names the file; nothing is changed.
TEST_F(SettingsFile, WhatStopsAChangeIsNamedAtTheStartAndAtEachLostChange) {
  struct Case {
    const char* what;
    // Puts the obstacle at the settings path, or swaps the file calls when the obstacle is not a
    // file.
    std::function<void(const std::string& at)> make;
    const char* said;
  };
  // A plain open of a FIFO for reading waits for a writer, so code that opened it that way would
  // hang here. The loop is a link to its own name, which resolves in the link's own folder.
  const Case cases[] = {
      {"a folder", [](const std::string& at) { std::filesystem::create_directory(at); },
       "a folder stands at its name"},
      {"a FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
       "a FIFO stands at its name"},
      {"a dangling link",
       [](const std::string& at) { std::filesystem::create_symlink("/nowhere/at/all/x", at); },
       "link"},
      {"a loop of links",
       [](const std::string& at) { std::filesystem::create_symlink("settings.ini", at); }, "loop"},
      {"a folder that cannot be locked",
       [](const std::string&) {
         // Acts as if another process held the lock for good. With pause doing nothing, any
         // waiting done through it takes no time.
         g_file_calls.flock = [](int, int) {
           errno = EWOULDBLOCK;
           return -1;
         };
         g_file_calls.pause = [] {};
       },
       "lock"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(base);
    make_folder();
    c.make(path);
    // Looks at the entry itself and not at a link's target, so a dangling link counts as a link
    // and can be checked again after the saves.
    const auto before = std::filesystem::symlink_status(path).type();
    CapturedStderr err;
    EXPECT_EQ(load_settings(path, DEFAULTS), DEFAULTS) << c.what;
    EXPECT_FALSE(save_settings(base, path, settings(2, true, false))) << c.what;
    EXPECT_FALSE(save_settings(base, path, settings(3, true, false))) << c.what;
    g_file_calls = REAL_FILE_CALLS;
    const std::vector<std::string> lines = err.lines();
    // One line from the load and one from each of the two saves. The second save shows that the
    // reason is repeated for each lost change and not only the first time.
    ASSERT_EQ(lines.size(), 3u) << c.what;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.rfind("zirkulon: " + path + ": ", 0), 0u) << line;
      EXPECT_NE(line.find(c.said), std::string::npos) << line;
    }
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), before) << c.what;
  }
}

// A folder the player cannot write, as a player who is not root meets it.
TEST_F(SettingsFile, AFolderThatCannotBeWrittenIsNamedAtTheStartAndAtAChange) {
  make_folder();
  put(path, "sound = off\n");
  // Leaves reading and searching but no writing, so the file can still be loaded while nothing can
  // be created beside it.
  chmod(folder.c_str(), 0500);
  std::string err_file = scratch / "child_stderr";
  // Root is not held back by permission bits, so it has to be given up, and setuid cannot be
  // undone by the process that did it. A child does that and reports by exit status: 0 for the
  // expected results, 1 for others, 2 if root could not be given up, 3 if stderr could not be
  // redirected.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t NOBODY = 65534;
    // Opened while the child still has the rights it started with; as nobody it might not be able
    // to create a file in the scratch folder.
    if (!std::freopen(err_file.c_str(), "w", stderr)) _exit(3);
    // The folders become nobody's, so that giving up root changes nothing else.
    if (geteuid() == 0 &&
        (chown(base.c_str(), NOBODY, NOBODY) != 0 || chown(folder.c_str(), NOBODY, NOBODY) != 0 ||
         chmod(scratch.path().c_str(), 0755) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
      _exit(2);
    const bool read = load_settings(path, DEFAULTS) == settings(0, false, false);
    const bool saved = save_settings(base, path, settings(2, true, false));
    // _exit does not flush the standard streams, so anything still buffered would be missing from
    // the file the parent reads. It also skips destructors and exit handlers, which belong to the
    // parent.
    std::fflush(stderr);
    _exit(read && !saved ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Done before the assertions, which may leave the test early: without write permission the files
  // in this folder could not be removed by a player who is not root.
  chmod(folder.c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(err_file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One line from the load and one from the save, both written by the child.
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) EXPECT_NE(line.find(path), std::string::npos) << line;
  EXPECT_EQ(contents(path), "sound = off\n");
}

}  // namespace
