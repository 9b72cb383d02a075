#include "store/kept_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/base/write_all.h"
#include "store/file_calls.h"
#include "store/temp_file.h"

namespace {

constexpr mode_t PERMISSION_BITS = 07777;
// As many links as the kernel itself follows before it gives up.
constexpr int MAX_LINK_HOPS = 40;
constexpr std::size_t LINK_BUFFER_START = 256;
constexpr std::size_t READ_CHUNK = 4096;
// A game holds the lock for a few milliseconds; one that holds it this long
// is stuck, and the write gives up rather than hang the game.
constexpr int LOCK_TRIES = 200;  // of 10 ms each

// Nothing there, or a name that leads nowhere: the file is missing. Anything
// else that stops the look (a folder that cannot be searched) may hide a file.
bool is_absent(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

// False on a read error; a short file is no error.
bool read_up_to(int fd, std::size_t limit, std::string* bytes) {
  bytes->clear();
  char chunk[READ_CHUNK];
  while (bytes->size() < limit) {
    const std::size_t want = std::min(sizeof chunk, limit - bytes->size());
    const ssize_t got = g_file_calls.read(fd, chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    bytes->append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

bool read_link(const std::string& path, std::string* target) {
  std::vector<char> buffer(LINK_BUFFER_START);
  for (;;) {
    const ssize_t length = g_file_calls.readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      target->assign(buffer.data(), static_cast<std::size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

KeptRead read_kept_file(const char* path, int open_flags, std::size_t limit, std::string* bytes) {
  struct stat info;
  if (stat(path, &info) != 0) return is_absent(errno) ? KeptRead::MISSING : KeptRead::UNREADABLE;
  if (!S_ISREG(info.st_mode)) return KeptRead::MISSING;
  // Non-blocking and checked again, in case something else took the name
  // since the look above.
  UniqueFd file(
      g_file_calls.open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | open_flags, 0));
  if (!file.valid()) return errno == ENOENT ? KeptRead::MISSING : KeptRead::UNREADABLE;
  if (fstat(file.get(), &info) != 0) return KeptRead::UNREADABLE;
  if (!S_ISREG(info.st_mode)) return KeptRead::MISSING;
  if (!read_up_to(file.get(), limit, bytes)) return KeptRead::UNREADABLE;
  return KeptRead::READ;
}

// A player's link to a file elsewhere stays a link. A link of anybody else's
// is not followed, as the kernel does in a shared sticky folder: in a folder
// others can write to, it could lead the write over any file of the player's.
bool resolve_links(std::string path, std::string* end) {
  for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
    struct stat info;
    if (g_file_calls.lstat(path.c_str(), &info) != 0) {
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
  errno = ELOOP;
  return false;
}

FolderLock::FolderLock(const std::string& folder)
    : fd_(g_file_calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0)) {
  if (!fd_.valid()) return;
  for (int tries = 0; tries < LOCK_TRIES; ++tries) {
    if (g_file_calls.flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
      locked_ = true;
      return;
    }
    // A file system without locks cannot be held by anybody either; a merge
    // still keeps what was on disk a moment ago.
    if (errno != EWOULDBLOCK && errno != EINTR) {
      locked_ = true;
      return;
    }
    g_file_calls.pause();
  }
  errno = EWOULDBLOCK;
}

FolderLock::~FolderLock() {
  const int fd = fd_.release();
  if (fd >= 0) g_file_calls.close(fd);
}

bool FolderLock::sync() const { return g_file_calls.fsync(fd_.get()) == 0; }

std::string failure(const char* what, int error) {
  return error != 0 ? std::string(what) + ": " + std::strerror(error) : what;
}

Replaced replace_file(const std::string& target, const std::string& bytes, const FolderLock& folder,
                      std::string* why) {
  std::string ignored;
  std::string& reason = why ? *why : ignored;
  struct stat old_file;
  const bool replacing = g_file_calls.lstat(target.c_str(), &old_file) == 0;
  if (replacing && !S_ISREG(old_file.st_mode)) {
    reason = "something that is not a file stands at its name";
    return Replaced::NOTHING;
  }
  TempFile temp(target);
  if (!temp.valid()) {
    reason = failure("no new file could be made beside it", errno);
    return Replaced::NOTHING;
  }
  // The new file keeps the old file's permissions; when that fails it has the
  // usual ones, which is no reason to lose what it holds.
  if (replacing) g_file_calls.fchmod(temp.fd(), old_file.st_mode & PERMISSION_BITS);
  if (!write_all(temp.fd(), bytes.data(), bytes.size(), g_file_calls.write) ||
      g_file_calls.fsync(temp.fd()) != 0 || !temp.close()) {
    reason = failure("the new copy could not be written", errno);
    return Replaced::NOTHING;
  }
  if (g_file_calls.rename(temp.path().c_str(), target.c_str()) != 0) {
    reason = failure("the new copy could not take the old one's place", errno);
    return Replaced::NOTHING;
  }
  temp.keep();
  if (folder.sync()) return Replaced::FLUSHED;
  reason = failure("its folder could not be flushed to the disk", errno);
  return Replaced::UNFLUSHED;
}

std::string not_a_file(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "a folder stands at its name";
  if (S_ISFIFO(info.st_mode)) return "a FIFO stands at its name";
  return "something that is no file stands at its name";
}

std::string unresolved(int error) {
  return error == ELOOP ? "its links go round in a loop"
                        : "a link on its way is not yours or cannot be read";
}

namespace {

KeptSave not_saved(std::string why) {
  KeptSave s;
  s.why = std::move(why);
  return s;
}

}  // namespace

KeptSave update_kept_file(const std::string& path, KeptMerge& merge) {
  // Only a call that fails below sets it again, so a reason never names an
  // older failure.
  errno = 0;
  std::string target;
  if (!resolve_links(path, &target)) return not_saved(unresolved(errno));
  struct stat old_file;
  // A directory, FIFO or device at the name is left alone.
  if (g_file_calls.lstat(target.c_str(), &old_file) == 0 && !S_ISREG(old_file.st_mode))
    return not_saved(not_a_file(old_file));
  const FolderLock folder(folder_of(target));
  if (!folder.locked())
    return not_saved(
        merge.lock_failed(failure("its folder could not be opened and locked", errno)));
  // Only now is the file on disk the one to add to.
  std::string old;
  const KeptRead read = read_kept_file(target.c_str(), O_NOFOLLOW, merge.read_limit() + 1, &old);
  if (read == KeptRead::UNREADABLE)
    return not_saved(failure("the file there cannot be read, so it is left as it is", errno));
  // Something that is no file took the name since the look above.
  if (read == KeptRead::MISSING && g_file_calls.lstat(target.c_str(), &old_file) == 0)
    return not_saved(not_a_file(old_file));
  KeptSave result;
  std::string bytes;
  if (!merge.merge(target, read == KeptRead::READ ? &old : nullptr, folder, &bytes, &result.why))
    return result;
  const Replaced replaced = replace_file(target, bytes, folder, &result.why);
  if (replaced != Replaced::NOTHING) merge.placed();
  // What a killed save left, this one's writes of other files too; whatever
  // this save came to, they are no one's.
  remove_stale_temps(path, target, merge.other_temps());
  result.saved = replaced == Replaced::FLUSHED;
  return result;
}
