// Reading the table from its file without ever waiting on it: only a regular
// file is opened, and never in a way that could block.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "app/unique_fd.h"
#include "front/high_score_record.h"
#include "front/high_scores.h"
#include "front/high_scores_calls.h"
#include "front/high_scores_file.h"

namespace {

// False on a read error; a short file is no error.
bool read_up_to(int fd, unsigned char* out, std::size_t capacity, std::size_t* count) {
  *count = 0;
  while (*count < capacity) {
    const ssize_t got = g_score_file_calls.read(fd, out + *count, capacity - *count);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    *count += static_cast<std::size_t>(got);
  }
  return true;
}

// Nothing there, or a name that leads nowhere: the file is missing. Anything
// else that stops the look (a folder that cannot be searched) may hide a file.
bool is_absent(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

}  // namespace

ScoreFileRead read_score_file(const char* path, int open_flags, HighScoreEntry* rows) {
  // A directory, a FIFO, a device or a dangling link is no score file:
  // opening a FIFO to read waits for a writer that never comes.
  struct stat info;
  if (stat(path, &info) != 0)
    return is_absent(errno) ? ScoreFileRead::MISSING : ScoreFileRead::UNREADABLE;
  if (!S_ISREG(info.st_mode)) return ScoreFileRead::MISSING;
  // Non-blocking and checked again, in case something else took the name
  // since the look above.
  UniqueFd file(
      g_score_file_calls.open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | open_flags, 0));
  if (!file.valid()) return errno == ENOENT ? ScoreFileRead::MISSING : ScoreFileRead::UNREADABLE;
  if (fstat(file.get(), &info) != 0) return ScoreFileRead::UNREADABLE;
  if (!S_ISREG(info.st_mode)) return ScoreFileRead::MISSING;
  unsigned char bytes[HIGH_SCORE_FILE_BYTES];
  std::size_t count = 0;
  if (!read_up_to(file.get(), bytes, sizeof bytes, &count)) return ScoreFileRead::UNREADABLE;
  decode_high_scores(bytes, count, rows);
  return ScoreFileRead::READ;
}

int load_high_scores(const char* file_name) {
  if (read_score_file(file_name, 0, g_high_scores) != ScoreFileRead::READ) return 0;
  forget_new_high_scores();
  return -1;
}
