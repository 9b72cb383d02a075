// Writing the table without ever risking the copy already on disk, and without
// trusting anything that already stands at a name: the new table goes into a
// freshly created file beside the one it replaces, is flushed, renamed over it,
// and then the folder's entry is flushed too.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "app/unique_fd.h"
#include "front/high_score_record.h"
#include "front/high_scores.h"
#include "front/high_scores_temp.h"

namespace {

constexpr mode_t PERMISSION_BITS = 07777;
// As many links as the kernel itself follows before it gives up.
constexpr int MAX_LINK_HOPS = 40;
constexpr std::size_t LINK_BUFFER_START = 256;

bool read_link(const std::string& path, std::string* target) {
  std::vector<char> buffer(LINK_BUFFER_START);
  for (;;) {
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      target->assign(buffer.data(), static_cast<std::size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Follows a chain of links to the name at its end, which need not exist yet:
// a player's link to a score file elsewhere stays a link.
bool resolve_links(std::string path, std::string* end) {
  for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return false;
      *end = path;
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      *end = path;
      return true;
    }
    std::string target;
    if (!read_link(path, &target) || target.empty()) return false;
    path = target[0] == '/' ? target : folder_of(path) + "/" + target;
  }
  return false;
}

bool write_all(int fd, const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool sync_folder(const std::string& folder) {
  const UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && fsync(fd.get()) == 0;
}

}  // namespace

int save_high_scores(const char* file_name) {
  unsigned char bytes[HIGH_SCORE_FILE_BYTES];
  encode_high_scores(g_high_scores, bytes);

  std::string target;
  if (!resolve_links(file_name, &target)) return 0;
  struct stat old_file;
  const bool replacing = lstat(target.c_str(), &old_file) == 0;
  // A directory, FIFO or device at the name is left alone.
  if (replacing && !S_ISREG(old_file.st_mode)) return 0;

  TempFile temp(target);
  if (!temp.valid()) return 0;
  // The new table keeps the old file's permissions; when that fails it has the
  // usual ones, which is no reason to lose the scores.
  if (replacing) fchmod(temp.fd(), old_file.st_mode & PERMISSION_BITS);
  if (!write_all(temp.fd(), bytes, sizeof bytes) || fsync(temp.fd()) != 0 || !temp.close()) return 0;
  if (std::rename(temp.path().c_str(), target.c_str()) != 0) return 0;
  temp.keep();

  remove_stale_temps(file_name, target);
  return sync_folder(folder_of(target)) ? -1 : 0;
}
