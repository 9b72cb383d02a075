// A recorded game: the seed of its board and the command each logic tick
// took, which replay it exactly, with the score it ended on and the name of
// its row in the score table. Kept run-length coded: a player holds most
// commands for many ticks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/high_scores.h"

// The bits of one tick's command, as the play screen packs them.
enum RecordedBit : std::uint8_t {
  REC_LEFT = 1,
  REC_RIGHT = 2,
  REC_FIRE = 4,
  REC_FIRE_PRESSED = 8,
  REC_NEXT_ROW = 16,
  REC_NEXT_ROW_PRESSED = 32,
  REC_QUIT = 64,
  REC_PAUSE = 128,
};

struct CommandRun {
  std::uint8_t command;
  std::uint16_t ticks;  // 1 or more
};

struct Recording {
  std::uint32_t seed = 0;
  std::int32_t score = 0;
  std::uint32_t ticks = 0;
  char name[HIGH_SCORE_NAME_BYTES] = {};
  std::vector<CommandRun> runs;

  // One more tick that took `command`.
  void add_tick(std::uint8_t command);
  // The command of every tick, in order.
  std::vector<std::uint8_t> tick_commands() const;
};

// The file: a name and a version, the fields little-endian, the runs, and a
// CRC-32 of everything before it.
//   0  10  "ZIRKREPLAY"
//  10   2  version (1)
//  12   4  seed
//  16   4  final score (0 or more)
//  20   4  ticks (1 to RECORDING_MAX_TICKS), the sum of the runs' ticks
//  24  16  the row's name, zero-padded
//  40   4  number of runs
//  44  3n  runs: the command byte, then its ticks (1 to 65535) as a word
//  ..   4  CRC-32
constexpr char RECORDING_NAME[] = "ZIRKREPLAY";
constexpr std::size_t RECORDING_NAME_BYTES = sizeof RECORDING_NAME - 1;
constexpr std::uint16_t RECORDING_VERSION = 1;
constexpr std::size_t RECORDING_HEADER_BYTES = 44;
constexpr std::size_t RECORDING_RUN_BYTES = 3;
constexpr std::size_t RECORDING_CHECK_BYTES = 4;
// Four hours of play; a longer game is not kept.
constexpr std::uint32_t RECORDING_MAX_TICKS = 4 * 60 * 60 * 60;
// No file of a valid recording is longer: the reader reads one byte more.
constexpr std::size_t RECORDING_MAX_BYTES = 1 << 20;
constexpr std::size_t RECORDING_MAX_RUNS =
    (RECORDING_MAX_BYTES - RECORDING_HEADER_BYTES - RECORDING_CHECK_BYTES) / RECORDING_RUN_BYTES;

// The file's bytes; empty when the recording is not one a reader would take
// (too long, or not a whole game).
std::string encode_recording(const Recording& recording);
// Checks everything before it fills `out`: an empty answer means it took the
// file; otherwise one line says what is wrong, and `out` is untouched.
std::string decode_recording(const std::string& bytes, Recording* out);

// Whether `bytes` begin as a recording of a later version than this game
// reads: whatever else they hold, a newer game wrote them, and they are its
// to judge.
bool is_newer_recording(const std::string& bytes);

// The same check on fields already in memory.
std::string check_recording(const Recording& recording);

// CRC-32 (the one of zip and PNG).
std::uint32_t crc32_of(const unsigned char* bytes, std::size_t count);
