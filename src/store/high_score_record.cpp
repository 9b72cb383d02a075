/*
 * Turns the score table into the bytes of its file and back, in packed records of 18 bytes, 90
 * bytes at most. Decoding makes no checks of its own, so bytes from disk must pass
 * score_file_fault first. Empty rows take no space in the file and come back as empty rows at the
 * end of the table.
 */
#include "store/high_score_record.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int BYTE_BITS = 8;
constexpr int BYTE_MASK = 0xff;
constexpr unsigned char FIRST_PRINTABLE = ' ';
constexpr unsigned char LAST_PRINTABLE = '~';

// 300 becomes 0x2c, 0x01. Bits above the low 16 are dropped, so the caller must bring the value
// into 0..65535 first.
void put_word_le(unsigned char* out, int value) {
  out[0] = static_cast<unsigned char>(value & BYTE_MASK);
  out[1] = static_cast<unsigned char>((value >> BYTE_BITS) & BYTE_MASK);
}

int get_word_le(const unsigned char* in) { return in[0] | (in[1] << BYTE_BITS); }

bool name_byte(unsigned char c) { return c == 0 || (c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE); }

const unsigned char* record_at(const unsigned char* bytes, int row) {
  return bytes + static_cast<std::ptrdiff_t>(row) * HIGH_SCORE_RECORD_BYTES;
}

}  // namespace

std::size_t encode_high_scores(const HighScoreEntry* rows, unsigned char* out) {
  std::fill(out, out + HIGH_SCORE_FILE_BYTES, 0);
  int kept = 0;
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    if (rows[i].empty) continue;
    // kept moves on only for filled rows, so the records close up: with row 1 empty, row 2 goes to
    // offset 18.
    unsigned char* record = out + static_cast<std::ptrdiff_t>(kept++) * HIGH_SCORE_RECORD_BYTES;
    std::copy(rows[i].name, rows[i].name + HIGH_SCORE_NAME_BYTES, record);
    // Saturated, not wrapped: a huge score must not come back small.
    const int score = std::clamp<std::int32_t>(rows[i].score, 0, HIGH_SCORE_FILE_MAX);
    put_word_le(record + HIGH_SCORE_NAME_BYTES, score);
  }
  return static_cast<std::size_t>(kept) * HIGH_SCORE_RECORD_BYTES;
}

const char* score_file_fault(const unsigned char* bytes, std::size_t count) {
  if (count > static_cast<std::size_t>(HIGH_SCORE_FILE_BYTES)) return "longer than a score table";
  // Zero bytes pass, as a table with no rows; 40 bytes fail, being four past the second record.
  if (count % HIGH_SCORE_RECORD_BYTES != 0) return "ends inside a row";
  const int rows = static_cast<int>(count / HIGH_SCORE_RECORD_BYTES);
  for (int i = 0; i < rows; ++i) {
    const unsigned char* record = record_at(bytes, i);
    if (!std::all_of(record, record + HIGH_SCORE_NAME_BYTES, name_byte))
      return "a name holds bytes that are no text";
    // A word is always in the file's range; the order is what can be wrong.
    if (i > 0 && get_word_le(record + HIGH_SCORE_NAME_BYTES) >
                     get_word_le(record_at(bytes, i - 1) + HIGH_SCORE_NAME_BYTES))
      return "the scores are not from high to low";
  }
  return nullptr;
}

void decode_high_scores(const unsigned char* bytes, std::size_t count, HighScoreEntry* rows) {
  const std::size_t held = count / HIGH_SCORE_RECORD_BYTES;
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    rows[i] = HighScoreEntry{};
    // With 36 bytes held is 2: rows 0 and 1 are read, and rows 2 to 4 stay blank and are marked
    // empty.
    rows[i].empty = static_cast<std::size_t>(i) >= held;
    if (rows[i].empty) continue;
    const unsigned char* record = record_at(bytes, i);
    std::copy(record, record + HIGH_SCORE_NAME_BYTES, rows[i].name);
    rows[i].score = get_word_le(record + HIGH_SCORE_NAME_BYTES);
  }
}
