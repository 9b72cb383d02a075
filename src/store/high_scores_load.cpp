// Reading the table from its file without ever waiting on it: only a regular
// file is opened, and never in a way that could block. A file that is no
// table is kept aside and the game goes on with the default table.
#include <fcntl.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "store/high_score_record.h"
#include "store/high_scores.h"
#include "store/high_scores_file.h"
#include "store/kept_aside.h"
#include "store/kept_file.h"
#include "store/temp_file.h"

ScoreFileRead read_score_file(const char* path, int open_flags, HighScoreEntry* rows,
                              std::string* fault) {
  std::string bytes;
  // One byte more than a table holds tells a longer file.
  switch (read_kept_file(path, open_flags, HIGH_SCORE_FILE_BYTES + 1, &bytes)) {
    case KeptRead::MISSING: return ScoreFileRead::MISSING;
    case KeptRead::UNREADABLE: return ScoreFileRead::UNREADABLE;
    case KeptRead::READ: break;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (const char* why = score_file_fault(data, bytes.size())) {
    if (fault) *fault = why;
    return ScoreFileRead::DAMAGED;
  }
  decode_high_scores(data, bytes.size(), rows);
  return ScoreFileRead::READ;
}

void report_damaged_score_file(const std::string& path, const std::string& fault, bool kept,
                               const std::string& kept_as_or_why) {
  if (kept)
    std::fprintf(stderr, "zirkulon: %s is no score table (%s); kept aside as %s\n", path.c_str(),
                 fault.c_str(), kept_as_or_why.c_str());
  else
    std::fprintf(stderr,
                 "zirkulon: %s is no score table (%s) and could not be kept aside (%s); it is "
                 "left as it is and no score is saved over it\n",
                 path.c_str(), fault.c_str(), kept_as_or_why.c_str());
}

int load_high_scores(const char* file_name) {
  std::string fault;
  const ScoreFileRead first = read_score_file(file_name, 0, g_high_scores, &fault);
  if (first == ScoreFileRead::READ) forget_new_high_scores();
  if (first != ScoreFileRead::DAMAGED) return first == ScoreFileRead::READ ? -1 : 0;
  // Looked at again under the lock: another game may have put a good table
  // there meanwhile, and that one is not to be moved.
  std::string target;
  if (!resolve_links(file_name, &target)) {
    report_damaged_score_file(file_name, fault, false, "a link on its way is not yours");
    return 0;
  }
  const FolderLock folder(folder_of(target));
  const ScoreFileRead again = read_score_file(target.c_str(), O_NOFOLLOW, g_high_scores, &fault);
  if (again == ScoreFileRead::READ) {
    forget_new_high_scores();
    return -1;
  }
  if (again != ScoreFileRead::DAMAGED) return 0;
  std::string kept_as_or_why;
  const bool kept = keep_aside_damaged(target, std::time(nullptr), folder, &kept_as_or_why);
  report_damaged_score_file(file_name, fault, kept, kept_as_or_why);
  return 0;
}
