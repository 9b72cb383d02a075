// Writing the table without ever risking the copy already on disk, and without
// trusting anything that already stands at a name. Another game may share the
// file, so the save locks the folder, reads the table on disk again and adds
// this game's new rows to it. The result goes into a freshly created file
// beside the one it replaces, is flushed, renamed over it, and then the
// folder's entry is flushed too.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/unique_fd.h"
#include "front/high_score_record.h"
#include "front/high_scores.h"
#include "front/high_scores_calls.h"
#include "front/high_scores_file.h"
#include "front/high_scores_temp.h"

namespace {

constexpr mode_t PERMISSION_BITS = 07777;
// As many links as the kernel itself follows before it gives up.
constexpr int MAX_LINK_HOPS = 40;
constexpr std::size_t LINK_BUFFER_START = 256;
// A game holds the lock for a few milliseconds; one that holds it this long
// is stuck, and the save gives up rather than hang the game.
constexpr int LOCK_TRIES = 200;  // of 10 ms each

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
// a player's link to a score file elsewhere stays a link. A link of anybody
// else's is not followed, as the kernel does in a shared sticky folder: in a
// folder others can write to, it could lead the save over any file of the
// player's.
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
    if (info.st_uid != geteuid()) return false;
    std::string target;
    if (!read_link(path, &target) || target.empty()) return false;
    path = target[0] == '/' ? target : folder_of(path) + "/" + target;
  }
  return false;
}

bool write_all(int fd, const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = g_score_file_calls.write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

// The folder of the score file, open and locked against the other games'
// saves; the lock goes with the descriptor. The folder, not a lock file: it
// stays the same inode across the rename and leaves nothing beside the table.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(g_score_file_calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0)) {
    if (!fd_.valid()) return;
    for (int tries = 0; tries < LOCK_TRIES; ++tries) {
      if (g_score_file_calls.flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      // A file system without locks cannot be held by anybody either; the
      // merge still keeps what was on disk a moment ago.
      if (errno != EWOULDBLOCK && errno != EINTR) {
        locked_ = true;
        return;
      }
      g_score_file_calls.pause();
    }
  }
  ~FolderLock() {
    const int fd = fd_.release();
    if (fd >= 0) g_score_file_calls.close(fd);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool locked() const { return locked_; }
  bool sync() const { return g_score_file_calls.fsync(fd_.get()) == 0; }

 private:
  UniqueFd fd_;
  bool locked_ = false;
};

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
  if (lstat(target.c_str(), &old_file) == 0 && !S_ISREG(old_file.st_mode))
    return failed(reason, "something that is not a file stands at its name");

  const FolderLock folder(folder_of(target));
  if (!folder.locked()) return failed(reason, "its folder could not be opened and locked", errno);
  // Only now is the table on disk the one to add to. A file that cannot be
  // read is never replaced: what it holds would be lost.
  HighScoreEntry table[HIGH_SCORE_ROWS + 1];
  default_high_scores(table);
  const ScoreFileRead read = read_score_file(target.c_str(), O_NOFOLLOW, table);
  if (read == ScoreFileRead::UNREADABLE)
    return failed(reason, "the file there cannot be read, so it is kept as it is", errno);
  const bool replacing = lstat(target.c_str(), &old_file) == 0;
  // Something that is no file took the name since the look above.
  if (replacing && (read == ScoreFileRead::MISSING || !S_ISREG(old_file.st_mode)))
    return failed(reason, "something that is not a file took its name");
  merge_new_high_scores(table);
  unsigned char bytes[HIGH_SCORE_FILE_BYTES];
  encode_high_scores(table, bytes);

  TempFile temp(target);
  if (!temp.valid()) return failed(reason, "no new file could be made beside it", errno);
  // The new table keeps the old file's permissions; when that fails it has the
  // usual ones, which is no reason to lose the scores.
  if (replacing) fchmod(temp.fd(), old_file.st_mode & PERMISSION_BITS);
  if (!write_all(temp.fd(), bytes, sizeof bytes) || g_score_file_calls.fsync(temp.fd()) != 0 ||
      !temp.close())
    return failed(reason, "the new table could not be written", errno);
  if (g_score_file_calls.rename(temp.path().c_str(), target.c_str()) != 0)
    return failed(reason, "the new table could not take the old one's place", errno);
  temp.keep();
  // On disk now, flushed or not: adding the new rows again would double them.
  adopt_saved_high_scores(table);

  remove_stale_temps(file_name, target);
  if (!folder.sync()) return failed(reason, "its folder could not be flushed to the disk", errno);
  return -1;
}
