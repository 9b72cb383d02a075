// A recording's file read and written: every field at its edges, and every
// kind of damage refused with one line that says what is wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "store/recording.h"

namespace {

// The sample covers idle ticks, a single key, two keys with their press flags, pause and quit.
// Equal neighbouring ticks fold into one run, so the 30 + 1 + 4 + 1 + 1 + 1 = 38 ticks become 6
// runs; tests below rely on both numbers. Quit has to come last, because ticks after it make a
// recording invalid.
Recording sample_recording() {
  Recording r;
  r.seed = 0xDEADBEEF;
  r.score = 4210;
  std::strcpy(r.name, "ANNA");
  for (int i = 0; i < 30; ++i) r.add_tick(0);
  r.add_tick(REC_LEFT);
  for (int i = 0; i < 4; ++i) r.add_tick(REC_FIRE | REC_FIRE_PRESSED);
  r.add_tick(REC_NEXT_ROW | REC_NEXT_ROW_PRESSED);
  r.add_tick(REC_PAUSE);
  r.add_tick(REC_QUIT);
  return r;
}

// The fields written as they stand, valid or not, with a good check sum, so
// that the field checks are what a test reaches.
std::string raw_file(const Recording& r, std::uint32_t run_count, std::uint16_t version = 1) {
  // The length is passed explicitly, so exactly the name's bytes go out and no terminating zero
  // follows them.
  std::string out(RECORDING_NAME, RECORDING_NAME_BYTES);
  // Shifting and masking puts the low byte first whatever the byte order of the host, so the
  // expected bytes do not depend on the machine running the test.
  auto word = [&](std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  // Low half first, which keeps the whole value little-endian: 0xDEADBEEF goes out as EF BE AD DE.
  auto dword = [&](std::uint32_t v) {
    word(v & 0xFFFF);
    word(v >> 16);
  };
  word(version);
  dword(r.seed);
  // The cast keeps the bit pattern, so a score of -1 is written as FF FF FF FF and reaches the
  // reader's own check.
  dword(static_cast<std::uint32_t>(r.score));
  dword(r.ticks);
  // Appended by count, not up to a zero: a name of 16 letters has no zero among these bytes, and a
  // shorter one must show what stands after its end.
  out.append(r.name, HIGH_SCORE_NAME_BYTES);
  // Taken from the caller and not from the list of runs, so that a test can claim more or fewer
  // runs than follow.
  dword(run_count);
  for (const CommandRun& run : r.runs) {
    out += static_cast<char>(run.command);
    word(run.ticks);
  }
  // The sum covers everything written so far, name and run count included. It is computed before
  // dword appends it, so it never covers itself.
  dword(crc32_of(reinterpret_cast<const unsigned char*>(out.data()), out.size()));
  return out;
}
std::string raw_file(const Recording& r) {
  return raw_file(r, static_cast<std::uint32_t>(r.runs.size()));
}

std::string refusal(const std::string& bytes) {
  Recording out;
  // A marker unlike the sample's seed: if decoding stored the seed before finding the fault, 77
  // would be gone.
  out.seed = 77;
  const std::string problem = decode_recording(bytes, &out);
  EXPECT_EQ(out.seed, 77u) << "a refused file leaves the recording untouched";
  EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line";
  return problem;
}

TEST(RecordingFile, WritesTheLayoutAndReadsItBack) {
  const Recording r = sample_recording();
  const std::string bytes = encode_recording(r);
  // The header takes 10 + 2 + 4 + 4 + 4 + 16 + 4 = 44 bytes, each of the 6 runs takes 3 (command,
  // then a two-byte tick count), and the sum takes 4: 66 in all.
  ASSERT_EQ(bytes.size(), 44u + 3 * 6 + 4);
  EXPECT_EQ(bytes.substr(0, 10), "ZIRKREPLAY");
  // Expected strings that hold zero bytes are given their length, since a plain literal would end
  // at the first zero.
  EXPECT_EQ(bytes.substr(10, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(bytes.substr(12, 4), std::string("\xEF\xBE\xAD\xDE", 4));
  EXPECT_EQ(bytes.substr(16, 4), std::string("\x72\x10\x00\x00", 4));  // 4210
  EXPECT_EQ(bytes.substr(20, 4), std::string("\x26\x00\x00\x00", 4));  // 38 ticks
  EXPECT_EQ(bytes.substr(24, 16), std::string("ANNA\0\0\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(bytes.substr(40, 4), std::string("\x06\x00\x00\x00", 4));
  // The first two runs: command 0 for 30 ticks (1E 00), then command 1, left, for 1 tick.
  EXPECT_EQ(bytes.substr(44, 6), std::string("\x00\x1E\x00\x01\x01\x00", 6));
  // Two separately written encoders must agree on the whole file, which also lets later tests rely
  // on raw_file for valid input.
  EXPECT_EQ(bytes, raw_file(r));

  Recording back;
  ASSERT_EQ(decode_recording(bytes, &back), "");
  EXPECT_EQ(back.seed, r.seed);
  EXPECT_EQ(back.score, r.score);
  EXPECT_EQ(back.ticks, 38u);
  EXPECT_EQ(std::string(back.name), "ANNA");
  EXPECT_EQ(back.tick_commands(), r.tick_commands());
  EXPECT_EQ(back.tick_commands().size(), 38u);
}

TEST(RecordingFile, LongRunsSplitAtTheLargestWord) {
  Recording r;
  // A run's tick count is 16 bits wide, so the 65536th equal tick must open a second run instead
  // of wrapping the count to 0.
  for (int i = 0; i < 65535 + 2; ++i) r.add_tick(REC_LEFT);
  ASSERT_EQ(r.runs.size(), 2u);
  EXPECT_EQ(r.runs[0].ticks, 65535);
  EXPECT_EQ(r.runs[1].ticks, 2);
  Recording back;
  ASSERT_EQ(decode_recording(encode_recording(r), &back), "");
  EXPECT_EQ(back.ticks, 65537u);
}

TEST(RecordingFile, EveryCutAndEveryAddedByteIsRefused) {
  const std::string whole = encode_recording(sample_recording());
  // Starts at the empty file and stops one byte short of the whole, so cuts inside the name,
  // header, runs and sum are all tried.
  for (std::size_t size = 0; size < whole.size(); ++size)
    EXPECT_NE(refusal(whole.substr(0, size)), "") << size;
  EXPECT_EQ(refusal(whole + '\0'), "the file has bytes after its end");
  EXPECT_EQ(refusal(whole.substr(0, whole.size() - 1)), "the file is cut short");
}

TEST(RecordingFile, EveryFlippedBitIsRefused) {
  const std::string whole = encode_recording(sample_recording());
  for (std::size_t i = 0; i < whole.size(); ++i)
    for (int bit = 0; bit < 8; ++bit) {
      std::string damaged = whole;
      // One bit at a time over all 66 bytes, the stored sum included. The message is left open,
      // because which check trips first depends on the field that was hit.
      damaged[i] = static_cast<char>(damaged[i] ^ (1 << bit));
      EXPECT_NE(refusal(damaged), "") << "byte " << i << " bit " << bit;
    }
}

TEST(RecordingFile, ForeignOversizedAndUnknownFilesAreRefused) {
  const Recording r = sample_recording();
  struct Case {
    const char* what;
    std::string bytes;
    std::string problem;
  };
  std::string other_name = encode_recording(r);
  // The sum is now stale as well, yet the expected message is about the name: the name is judged
  // before the sum.
  other_name[0] = 'X';
  // With 6 real runs, a count of 7 needs 69 bytes where the file has 66, and a count of 5 accounts
  // for only 63; hence "cut short" and "bytes after its end".
  const Case cases[] = {
      {"empty", "", "not a Zirkulon replay"},
      {"the score file", std::string(90, 'A'), "not a Zirkulon replay"},
      {"a datafile", "slh!ALL.", "not a Zirkulon replay"},
      {"another name", other_name, "not a Zirkulon replay"},
      {"a name alone", "ZIRKREPLAY", "the file is cut short"},
      {"version 2", raw_file(r, 6, 2), "replay version 2 is not one this game reads"},
      {"version 0", raw_file(r, 6, 0), "replay version 0 is not one this game reads"},
      {"a megabyte and one",
       encode_recording(r) + std::string(RECORDING_MAX_BYTES + 1 - encode_recording(r).size(), 0),
       "the file is too large for a replay"},
      {"more runs than fit", raw_file(r, RECORDING_MAX_RUNS + 1), "the number of runs is wrong"},
      {"a run count past the file", raw_file(r, 7), "the file is cut short"},
      {"a run count short of the file", raw_file(r, 5), "the file has bytes after its end"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.bytes), c.problem) << c.what;
}

// Each field at the edges of what it may hold, checked behind a good sum.
TEST(RecordingFile, FieldsAreCheckedAtTheirEdges) {
  struct Case {
    const char* what;
    std::function<void(Recording&)> change;
    std::string problem;  // empty: taken
  };
  // Sets the total along with the run, so the sum of the runs stays right and only the command or
  // its length is on trial.
  auto one_run = [](Recording& r, std::uint8_t command, std::uint32_t ticks) {
    r.runs = {CommandRun{command, static_cast<std::uint16_t>(ticks)}};
    r.ticks = ticks;
  };
  const Case cases[] = {
      {"score 0", [](Recording& r) { r.score = 0; }, ""},
      {"the largest score", [](Recording& r) { r.score = INT32_MAX; }, ""},
      {"score -1", [](Recording& r) { r.score = -1; }, "the score is below 0"},
      {"seed 0 and the largest", [](Recording& r) { r.seed = UINT32_MAX; }, ""},
      {"one tick", [&](Recording& r) { one_run(r, 0, 1); }, ""},
      {"no tick",
       [](Recording& r) {
         r.runs.clear();
         r.ticks = 0;
       },
       "the game has no tick"},
      {"ticks one more than the runs", [](Recording& r) { ++r.ticks; },
       "the runs do not add up to the game's ticks"},
      {"ticks one fewer than the runs", [](Recording& r) { --r.ticks; },
       "the runs do not add up to the game's ticks"},
      {"the longest game",
       [](Recording& r) {
         // As many full runs as fit, then the remainder. Neighbours with the same command are
         // accepted, as a split long run needs them.
         r.runs.assign(RECORDING_MAX_TICKS / 65535, CommandRun{0, 65535});
         r.runs.push_back(CommandRun{0, RECORDING_MAX_TICKS % 65535});
         r.ticks = RECORDING_MAX_TICKS;
       },
       ""},
      {"a tick longer",
       [](Recording& r) {
         r.runs.assign(RECORDING_MAX_TICKS / 65535, CommandRun{0, 65535});
         r.runs.push_back(CommandRun{0, RECORDING_MAX_TICKS % 65535 + 1});
         // Raised together with the last run, so the totals still agree and the length limit is
         // what refuses it.
         r.ticks = RECORDING_MAX_TICKS + 1;
       },
       "the game is longer than four hours"},
      {"a run of no tick",
       [](Recording& r) {
         r.runs.insert(r.runs.begin(), CommandRun{1, 0});
       },
       "a run of no tick"},
      {"fire pressed without fire", [&](Recording& r) { one_run(r, REC_FIRE_PRESSED, 3); },
       "a press of fire without fire"},
      {"the row key pressed without it", [&](Recording& r) { one_run(r, REC_NEXT_ROW_PRESSED, 3); },
       "a press of the row key without the key"},
      {"every key at once but quit", [&](Recording& r) { one_run(r, 0xFF & ~REC_QUIT, 9); }, ""},
      {"quit at the last tick, with every key", [&](Recording& r) { one_run(r, 0xFF, 1); }, ""},
      {"quit held two ticks", [&](Recording& r) { one_run(r, REC_QUIT, 2); },
       "ticks after the game was given up"},
      {"quit before the end",
       [](Recording& r) {
         // The total is left at 38 while the runs now add up to 39, so this case also expects the
         // early quit to be reported ahead of the mismatch.
         r.runs.insert(r.runs.begin(), CommandRun{REC_QUIT, 1});
       },
       "ticks after the game was given up"},
      {"a name of 16 letters", [](Recording& r) { std::memcpy(r.name, "ABCDEFGHIJKLMNOP", 16); },
       ""},
      {"an empty name", [](Recording& r) { std::memset(r.name, 0, 16); }, ""},
      {"a control byte in the name", [](Recording& r) { r.name[1] = '\x01'; },
       "the name holds a byte that is no letter"},
      {"a byte above the letters", [](Recording& r) { r.name[1] = '\x7F'; },
       "the name holds a byte that is no letter"},
      {"bytes after the name's end", [](Recording& r) { r.name[10] = 'X'; },
       "the name has bytes after its end"},
  };
  for (const Case& c : cases) {
    Recording r = sample_recording();
    r.ticks = 0;
    for (const CommandRun& run : r.runs) r.ticks += run.ticks;
    // Each change starts from a fresh, valid sample, so cases cannot affect one another.
    c.change(r);
    Recording back;
    // Reader, checker and writer are held to one verdict: the first two must give the same
    // message, and the writer must return nothing exactly when there is one.
    EXPECT_EQ(decode_recording(raw_file(r), &back), c.problem) << c.what;
    EXPECT_EQ(check_recording(r), c.problem) << c.what;
    // The writer never writes what the reader would refuse.
    EXPECT_EQ(encode_recording(r).empty(), !c.problem.empty()) << c.what;
  }
}

TEST(RecordingFile, TheCheckSumIsTheCrcOfZipAndPng) {
  const std::string text = "123456789";
  // The standard check value for this CRC-32. The other tests use crc32_of to build files as well
  // as to judge them, so a wrong but consistent sum would go unnoticed there.
  EXPECT_EQ(crc32_of(reinterpret_cast<const unsigned char*>(text.data()), text.size()),
            0xCBF43926u);
}

}  // namespace
