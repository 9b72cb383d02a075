// The score file: up to five records of a 16-byte name and the score as a
// little-endian word. Loading and saving both go through these.
#pragma once

#include <cstddef>

#include "store/high_scores.h"

constexpr int HIGH_SCORE_SCORE_BYTES = 2;
constexpr int HIGH_SCORE_RECORD_BYTES = HIGH_SCORE_NAME_BYTES + HIGH_SCORE_SCORE_BYTES;
constexpr int HIGH_SCORE_FILE_BYTES = HIGH_SCORE_ROWS * HIGH_SCORE_RECORD_BYTES;
// The file keeps a score in one unsigned word.
constexpr int HIGH_SCORE_FILE_MAX = 65535;

// Rows 0-4 as the file holds them, scores saturated to 0..65535, empty rows
// left out; the file's size is the result, and the rest of `out` is zeros.
std::size_t encode_high_scores(const HighScoreEntry* rows, unsigned char* out);

// Why `count` bytes are no score table, or null when they are one: a whole
// number of records, five at most; every byte of a name printable or zero
// (behind a name's zero stand only what earlier names left there); scores
// from high to low.
const char* score_file_fault(const unsigned char* bytes, std::size_t count);

// Sets rows 0-4 from a file that score_file_fault passed: the rows it holds
// whole, and an empty row for each one a short file lacks.
void decode_high_scores(const unsigned char* bytes, std::size_t count, HighScoreEntry* rows);
