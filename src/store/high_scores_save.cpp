// Writing the table without ever risking the copy already on disk. Another
// game may share the file, so the save locks the folder, reads the table on
// disk again and adds this game's new rows to it before the careful write.
// The recordings of the rows go beside it under the same lock: the new rows'
// are written before the table, and those whose row has left it are removed
// after.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "store/file_calls.h"
#include "store/high_score_record.h"
#include "store/high_scores.h"
#include "store/high_scores_file.h"
#include "store/kept_aside.h"
#include "store/kept_file.h"
#include "store/recording_file.h"
#include "store/temp_file.h"

namespace {

// A failed save's result, with what failed and, when a call failed, the
// system's word for why.
int failed(std::string* reason, const char* what, int error = 0) {
  if (reason) *reason = error != 0 ? std::string(what) + ": " + std::strerror(error) : what;
  return 0;
}

}  // namespace

int save_high_scores(const char* file_name, std::string* reason) {
  // Only a call that fails below sets it again, so a reason never names an
  // older failure.
  errno = 0;
  std::string target;
  if (!resolve_links(file_name, &target))
    return failed(reason, "its name leads through a link that is not yours or goes nowhere", errno);
  struct stat old_file;
  // A directory, FIFO or device at the name is left alone.
  if (g_file_calls.lstat(target.c_str(), &old_file) == 0 && !S_ISREG(old_file.st_mode))
    return failed(reason, "something that is not a file stands at its name");

  const FolderLock folder(folder_of(target));
  if (!folder.locked()) return failed(reason, "its folder could not be opened and locked", errno);
  // Only now is the table on disk the one to add to. A file that cannot be
  // read is never replaced: what it holds would be lost.
  HighScoreEntry table[HIGH_SCORE_ROWS + 1];
  default_high_scores(table);
  std::string fault;
  ScoreFileRead read = read_score_file(target.c_str(), O_NOFOLLOW, table, &fault);
  if (read == ScoreFileRead::UNREADABLE)
    return failed(reason, "the file there cannot be read, so it is kept as it is", errno);
  if (read == ScoreFileRead::DAMAGED) {
    // Put there since the game started: kept aside like one found at the start.
    std::string kept_as_or_why;
    if (!keep_aside_damaged(target, std::time(nullptr), folder, &kept_as_or_why)) {
      const std::string what = "the file there is no score table (" + fault +
                               ") and could not be kept aside (" + kept_as_or_why + ")";
      return failed(reason, what.c_str());
    }
    report_damaged_score_file(file_name, fault, true, kept_as_or_why);
    read = ScoreFileRead::MISSING;
  }
  // Something that is no file took the name since the look above.
  if (read == ScoreFileRead::MISSING && g_file_calls.lstat(target.c_str(), &old_file) == 0)
    return failed(reason, "something that is not a file took its name");
  merge_new_high_scores(table);
  const ReplayPlan replays = write_replays_of_table(target, table, folder);
  unsigned char bytes[HIGH_SCORE_FILE_BYTES];
  const std::size_t size = encode_high_scores(table, bytes);
  // Never a file the load would refuse.
  if (const char* wrong = score_file_fault(bytes, size)) return failed(reason, wrong);

  std::string why;
  const Replaced replaced =
      replace_file(target, std::string(reinterpret_cast<char*>(bytes), size), folder, &why);
  if (replaced == Replaced::NOTHING) {
    if (reason) *reason = why;
    return 0;
  }
  // On disk now, flushed or not: adding the new rows again would double them.
  adopt_saved_high_scores(table);
  remove_unmatched_replays(replays);

  // The recordings' own writes, too.
  remove_stale_temps(file_name, target, is_replay_of);
  if (replaced == Replaced::UNFLUSHED) {
    if (reason) *reason = why;
    return 0;
  }
  // The rows are in, but a game of theirs is not: told as a failed save is.
  if (!replays.failure.empty()) {
    if (reason) *reason = "the replay of a new row could not be written: " + replays.failure;
    return 0;
  }
  return -1;
}
