// The 90-byte score file: five records of a 16-byte name and the score as a
// little-endian word. Loading and saving both go through these two.
#pragma once

#include <cstddef>

#include "store/high_scores.h"

constexpr int HIGH_SCORE_SCORE_BYTES = 2;
constexpr int HIGH_SCORE_RECORD_BYTES = HIGH_SCORE_NAME_BYTES + HIGH_SCORE_SCORE_BYTES;
constexpr int HIGH_SCORE_FILE_BYTES = HIGH_SCORE_ROWS * HIGH_SCORE_RECORD_BYTES;
// The file keeps a score in one unsigned word.
constexpr int HIGH_SCORE_FILE_MAX = 65535;
// The score of a row whose score bytes a short file does not hold.
constexpr int HIGH_SCORE_MISSING = -1;

// Rows 0-4 as the file holds them, scores saturated to 0..65535.
void encode_high_scores(const HighScoreEntry* rows, unsigned char* out);
// Overlays rows 0-4 with the first `count` bytes of a file. A short file fills
// what it can: name bytes it does not hold keep what the row held, and a score
// with either byte missing reads as -1. Bytes after the fifth record are
// ignored.
void decode_high_scores(const unsigned char* bytes, std::size_t count, HighScoreEntry* rows);
