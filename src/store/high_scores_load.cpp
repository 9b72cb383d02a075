// Reading the table from its file without ever waiting on it: only a regular
// file is opened, and never in a way that could block.
#include <string>

#include "store/high_score_record.h"
#include "store/high_scores.h"
#include "store/high_scores_file.h"
#include "store/kept_file.h"

ScoreFileRead read_score_file(const char* path, int open_flags, HighScoreEntry* rows) {
  std::string bytes;
  const KeptRead read = read_kept_file(path, open_flags, HIGH_SCORE_FILE_BYTES, &bytes);
  if (read == KeptRead::READ)
    decode_high_scores(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), rows);
  return read;
}

int load_high_scores(const char* file_name) {
  if (read_score_file(file_name, 0, g_high_scores) != ScoreFileRead::READ) return 0;
  forget_new_high_scores();
  return -1;
}
