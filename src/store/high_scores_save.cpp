// Writing the table without ever risking the copy already on disk. Another
// game may share the file, so the save locks the folder, reads the table on
// disk again and adds this game's new rows to it before the careful write.
// The recordings of the rows go beside it under the same lock: the new rows'
// are written before the table, and those whose row has left it are removed
// after.
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "store/file_calls.h"
#include "store/high_score_record.h"
#include "store/high_scores.h"
#include "store/high_scores_file.h"
#include "store/kept_file.h"
#include "store/recording_file.h"
#include "store/temp_file.h"

int save_high_scores(const char* file_name) {
  std::string target;
  if (!resolve_links(file_name, &target)) return 0;
  struct stat old_file;
  // A directory, FIFO or device at the name is left alone.
  if (g_file_calls.lstat(target.c_str(), &old_file) == 0 && !S_ISREG(old_file.st_mode)) return 0;

  const FolderLock folder(folder_of(target));
  if (!folder.locked()) return 0;
  // Only now is the table on disk the one to add to. A file that cannot be
  // read is never replaced: what it holds would be lost.
  HighScoreEntry table[HIGH_SCORE_ROWS + 1];
  default_high_scores(table);
  const ScoreFileRead read = read_score_file(target.c_str(), O_NOFOLLOW, table);
  if (read == ScoreFileRead::UNREADABLE) return 0;
  // Something that is no file took the name since the look above.
  if (read == ScoreFileRead::MISSING && g_file_calls.lstat(target.c_str(), &old_file) == 0)
    return 0;
  merge_new_high_scores(table);
  const ReplayPlan replays = write_replays_of_table(target, table, folder);
  unsigned char bytes[HIGH_SCORE_FILE_BYTES];
  encode_high_scores(table, bytes);

  const Replaced replaced =
      replace_file(target, std::string(reinterpret_cast<char*>(bytes), sizeof bytes), folder);
  if (replaced == Replaced::NOTHING) return 0;
  // On disk now, flushed or not: adding the new rows again would double them.
  adopt_saved_high_scores(table);
  remove_unmatched_replays(replays);

  remove_stale_temps(file_name, target);
  return replaced == Replaced::FLUSHED ? -1 : 0;
}
