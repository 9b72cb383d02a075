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

namespace {

// A read error ends the file where it stands, as a short file would.
std::size_t read_up_to(int fd, unsigned char* out, std::size_t capacity) {
  std::size_t count = 0;
  while (count < capacity) {
    const ssize_t got = read(fd, out + count, capacity - count);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    count += static_cast<std::size_t>(got);
  }
  return count;
}

// A directory, a FIFO, a device or a dangling link is no score file: opening a
// FIFO to read waits for a writer that never comes.
bool is_regular_file(const char* file_name) {
  struct stat info;
  return stat(file_name, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

int load_high_scores(const char* file_name) {
  if (!is_regular_file(file_name)) return 0;
  // Non-blocking and checked again, in case something else took the name
  // since the look above.
  UniqueFd file(open(file_name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info;
  if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  unsigned char bytes[HIGH_SCORE_FILE_BYTES];
  const std::size_t count = read_up_to(file.get(), bytes, sizeof bytes);
  decode_high_scores(bytes, count, g_high_scores);
  return -1;
}
