// The score file's rows and bytes, and a scratch folder for the tests that
// read and write it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "store/file_calls.h"
#include "store/high_score_record.h"
#include "store/high_scores.h"
#include "support/file_fixtures.h"

namespace score_files {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

// Builds the bytes of a score file from rows and reads files back, so a test can compare what is
// on disk with what the rows call for. Expected rows go through file_of, which joins fixed-size
// records with nothing between them, while table_rows takes the live g_high_scores in the same
// form. The fixture resets that table before a test and restores g_file_calls after it, because
// both are globals that outlive the scratch folder.
struct Row {
  std::string name;
  int score;
};

// The score goes in low byte first: 300 is 0x012c, so byte 16 gets 0x2c and byte 17 gets 0x01. A
// long name is cut to its field, and a short one keeps the zeros behind it.
inline Bytes record(const std::string& name, int word) {
  Bytes r(HIGH_SCORE_RECORD_BYTES, 0);
  std::memcpy(r.data(), name.data(), std::min<std::size_t>(name.size(), HIGH_SCORE_NAME_BYTES));
  r[16] = static_cast<unsigned char>(word & 0xff);
  r[17] = static_cast<unsigned char>(word >> 8);
  return r;
}

inline Bytes file_of(const std::vector<Row>& rows) {
  Bytes out;
  for (const Row& row : rows) {
    const Bytes r = record(row.name, row.score);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

inline std::vector<Row> table_rows() {
  std::vector<Row> rows;
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i)
    rows.push_back({high_score_name(g_high_scores[i]), g_high_scores[i].score});
  return rows;
}

inline bool operator==(const Row& a, const Row& b) {
  return a.name == b.name && a.score == b.score;
}
inline std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << '"' << r.name << "\" " << r.score;
}

inline const std::vector<Row> SAMPLE_ROWS = {
    {"Z Z", 65535}, {"ABCDEFGHIJKLMNOP", 300}, {"QQ7", 20}, {"ANNA", 5}, {"BERT", 0}};

inline const Row EMPTY_ROW = {"", 0};

inline const std::vector<Row> DEFAULT_ROWS(HIGH_SCORE_ROWS, Row{"Gamer", 10});

class HighScoreFiles : public ::testing::Test {
 protected:
  // The folder is checked first, since a failed ASSERT here makes gtest skip the test body.
  void SetUp() override {
    ASSERT_TRUE(scratch_.made());
    dir_ = scratch_.path();
    // Name bytes behind a zero survive a store; earlier tests must not leak
    // into the bytes this one writes.
    std::memset(g_high_scores, 0, sizeof g_high_scores);
    reset_high_scores("Gamer", 10);
  }
  void TearDown() override { g_file_calls = REAL_FILE_CALLS; }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  void write_file(const std::string& file, const Bytes& bytes) const {
    std::ofstream out(path(file), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  // A file that cannot be opened reads as no bytes, the same as an empty one.
  Bytes read_file(const std::string& file) const {
    std::ifstream in(path(file), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Sorted names in a folder of the scratch folder ("" for the top).
  std::vector<std::string> entries(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / sub))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDir scratch_;
  fs::path dir_;
};

}  // namespace score_files
