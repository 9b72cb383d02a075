/*
 * Turns a recorded game into the bytes of its file and back, and holds both directions to the same
 * rules. Encoding checks the fields first, then appends header, runs and CRC in file order.
 * Decoding tests the raw bytes from the outside in (size, name, version, run count, exact length,
 * CRC) and only then builds a Recording, which must still pass the field check. Problems travel as
 * text, and an empty string means there is none.
 */
#include "store/recording.h"

#include <array>
#include <cstring>

namespace {

constexpr std::uint16_t RUN_TICKS_MAX = 0xFFFF;
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char LAST_PRINTABLE = 0x7E;
constexpr std::uint32_t CRC_POLYNOMIAL = 0xEDB88320U;
constexpr int BYTE_BITS = 8;
// These must follow the order in which encode_recording appends the fields; each is the one before
// plus that field's width, so 24 + 16 name bytes gives 40, and 4 more end the header at 44.
constexpr std::size_t OFFSET_VERSION = 10;
constexpr std::size_t VERSION_BYTES = 2;
constexpr std::size_t OFFSET_SEED = 12;
constexpr std::size_t OFFSET_SCORE = 16;
constexpr std::size_t OFFSET_TICKS = 20;
constexpr std::size_t OFFSET_NAME = 24;
constexpr std::size_t OFFSET_RUN_COUNT = 40;

// Low byte first whatever the machine's own order: 0x1234 goes out as 34 12.
void put_word(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFFU);
  out += static_cast<char>((value >> 8U) & 0xFFU);
}
void put_long(std::string& out, std::uint32_t value) {
  put_word(out, value & 0xFFFFU);
  put_word(out, value >> 16U);
}
// No bounds check here or in get_long: the caller has to know that the bytes exist.
std::uint32_t get_word(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8U;
}
std::uint32_t get_long(const unsigned char* at) { return get_word(at) | get_word(at + 2) << 16U; }

// A name may fill its whole field with no zero at the end. After the first zero only zeros may
// follow, so each name has one spelling in the file.
std::string check_name(const char* name) {
  std::size_t i = 0;
  while (i < HIGH_SCORE_NAME_BYTES && name[i] != '\0') {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < FIRST_PRINTABLE || c > LAST_PRINTABLE) return "the name holds a byte that is no letter";
    ++i;
  }
  for (; i < HIGH_SCORE_NAME_BYTES; ++i)
    if (name[i] != '\0') return "the name has bytes after its end";
  return "";
}

}  // namespace

void Recording::add_tick(std::uint8_t command) {
  ++ticks;
  // A full run is closed because its count must fit the file's 16-bit word: 65536 equal ticks
  // become runs of 65535 and 1.
  if (!runs.empty() && runs.back().command == command && runs.back().ticks < RUN_TICKS_MAX) {
    ++runs.back().ticks;
    return;
  }
  runs.push_back(CommandRun{command, 1});
}

std::vector<std::uint8_t> Recording::tick_commands() const {
  std::vector<std::uint8_t> out;
  // One byte a tick, so a recording that passed its check expands to at most 864000 bytes.
  for (const CommandRun& run : runs) out.insert(out.end(), run.ticks, run.command);
  return out;
}

std::uint32_t crc32_of(const unsigned char* bytes, std::size_t count) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < t.size(); ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < BYTE_BITS; ++k) c = (c & 1U) ? CRC_POLYNOMIAL ^ (c >> 1U) : c >> 1U;
      t[n] = c;
    }
    return t;
  }();
  // Starting from all ones makes leading zero bytes count; with no bytes at all the two inversions
  // cancel and the result is 0.
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFFU] ^ (crc >> 8U);
  return crc ^ 0xFFFFFFFFU;
}

std::string check_recording(const Recording& r) {
  if (r.score < 0) return "the score is below 0";
  if (r.ticks == 0) return "the game has no tick";
  if (r.ticks > RECORDING_MAX_TICKS) return "the game is longer than four hours";
  if (r.runs.empty() || r.runs.size() > RECORDING_MAX_RUNS) return "the number of runs is wrong";
  // 64 bits wide because 349509 runs of 65535 ticks come to about 22.9 billion, which would wrap
  // in 32 bits and might then match a false total.
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < r.runs.size(); ++i) {
    const CommandRun& run = r.runs[i];
    if (run.ticks == 0) return "a run of no tick";
    // A press bit needs its held bit: command 8 is refused, 12 passes.
    if ((run.command & REC_FIRE_PRESSED) && !(run.command & REC_FIRE))
      return "a press of fire without fire";
    if ((run.command & REC_NEXT_ROW_PRESSED) && !(run.command & REC_NEXT_ROW))
      return "a press of the row key without the key";
    // The game ends at the tick that gives it up.
    if ((run.command & REC_QUIT) && (i + 1 != r.runs.size() || run.ticks != 1))
      return "ticks after the game was given up";
    sum += run.ticks;
  }
  if (sum != r.ticks) return "the runs do not add up to the game's ticks";
  return check_name(r.name);
}

std::string encode_recording(const Recording& r) {
  if (!check_recording(r).empty()) return "";
  std::string out(RECORDING_NAME, RECORDING_NAME_BYTES);
  put_word(out, RECORDING_VERSION);
  put_long(out, r.seed);
  put_long(out, static_cast<std::uint32_t>(r.score));
  put_long(out, r.ticks);
  out.append(r.name, HIGH_SCORE_NAME_BYTES);
  put_long(out, static_cast<std::uint32_t>(r.runs.size()));
  for (const CommandRun& run : r.runs) {
    out += static_cast<char>(run.command);
    put_word(out, run.ticks);
  }
  // The size is taken before put_long appends, so the CRC does not cover itself.
  put_long(out, crc32_of(reinterpret_cast<const unsigned char*>(out.data()), out.size()));
  return out;
}

bool is_newer_recording(const std::string& bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  return bytes.size() >= OFFSET_VERSION + VERSION_BYTES &&
         std::memcmp(b, RECORDING_NAME, RECORDING_NAME_BYTES) == 0 &&
         get_word(b + OFFSET_VERSION) > RECORDING_VERSION;
}

std::string decode_recording(const std::string& bytes, Recording* out) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size > RECORDING_MAX_BYTES) return "the file is too large for a replay";
  if (size < RECORDING_NAME_BYTES || std::memcmp(b, RECORDING_NAME, RECORDING_NAME_BYTES) != 0)
    return "not a Zirkulon replay";
  // From here on at least 48 bytes exist, which covers every fixed offset read below.
  if (size < RECORDING_HEADER_BYTES + RECORDING_CHECK_BYTES) return "the file is cut short";
  const std::uint32_t version = get_word(b + OFFSET_VERSION);
  if (version != RECORDING_VERSION)
    return "replay version " + std::to_string(version) + " is not one this game reads";
  const std::uint32_t run_count = get_long(b + OFFSET_RUN_COUNT);
  // Bounded before it is used, so a forged count can neither overflow the length sum nor make the
  // reserve below huge.
  if (run_count > RECORDING_MAX_RUNS) return "the number of runs is wrong";
  // Two runs, for example, need exactly 44 + 6 + 4 = 54 bytes.
  const std::size_t expected =
      RECORDING_HEADER_BYTES + RECORDING_RUN_BYTES * run_count + RECORDING_CHECK_BYTES;
  if (size < expected) return "the file is cut short";
  if (size > expected) return "the file has bytes after its end";
  if (crc32_of(b, size - RECORDING_CHECK_BYTES) != get_long(b + size - RECORDING_CHECK_BYTES))
    return "the file is damaged (its check sum does not match)";

  Recording r;
  r.seed = get_long(b + OFFSET_SEED);
  // A stored value above 0x7FFFFFFF turns negative here, and check_recording refuses it.
  r.score = static_cast<std::int32_t>(get_long(b + OFFSET_SCORE));
  r.ticks = get_long(b + OFFSET_TICKS);
  std::memcpy(r.name, b + OFFSET_NAME, HIGH_SCORE_NAME_BYTES);
  r.runs.reserve(run_count);
  for (std::uint32_t i = 0; i < run_count; ++i) {
    const unsigned char* at = b + RECORDING_HEADER_BYTES + RECORDING_RUN_BYTES * i;
    r.runs.push_back(CommandRun{at[0], static_cast<std::uint16_t>(get_word(at + 1))});
  }
  // A matching CRC only shows that the bytes agree with their sum; the fields can still break the
  // rules.
  std::string problem = check_recording(r);
  if (!problem.empty()) return problem;
  *out = std::move(r);
  return "";
}
