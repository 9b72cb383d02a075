#include "store/high_score_record.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int BYTE_BITS = 8;
constexpr int BYTE_MASK = 0xff;

void put_word_le(unsigned char* out, int value) {
  out[0] = static_cast<unsigned char>(value & BYTE_MASK);
  out[1] = static_cast<unsigned char>((value >> BYTE_BITS) & BYTE_MASK);
}

int get_word_le(const unsigned char* in) { return in[0] | (in[1] << BYTE_BITS); }

}  // namespace

void encode_high_scores(const HighScoreEntry* rows, unsigned char* out) {
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    unsigned char* record = out + static_cast<std::ptrdiff_t>(i) * HIGH_SCORE_RECORD_BYTES;
    std::copy(rows[i].name, rows[i].name + HIGH_SCORE_NAME_BYTES, record);
    // Saturated, not wrapped: a huge score must not come back small, nor a
    // short file's -1 come back as an unbeatable 65535.
    const int score = std::clamp<std::int32_t>(rows[i].score, 0, HIGH_SCORE_FILE_MAX);
    put_word_le(record + HIGH_SCORE_NAME_BYTES, score);
  }
}

void decode_high_scores(const unsigned char* bytes, std::size_t count, HighScoreEntry* rows) {
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    const std::size_t start = static_cast<std::size_t>(i) * HIGH_SCORE_RECORD_BYTES;
    const std::size_t held = count > start ? count - start : 0;
    const std::size_t name_bytes = std::min<std::size_t>(held, HIGH_SCORE_NAME_BYTES);
    std::copy(bytes + start, bytes + start + name_bytes, rows[i].name);
    rows[i].score = held >= HIGH_SCORE_RECORD_BYTES
                        ? get_word_le(bytes + start + HIGH_SCORE_NAME_BYTES)
                        : HIGH_SCORE_MISSING;
  }
}
