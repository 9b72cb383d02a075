// Writing the table without ever risking the copy already on disk, and without
// trusting anything that already stands at a name: the new table goes into a
// freshly created file beside the one it replaces, is flushed, renamed over it,
// and then the folder's entry is flushed too.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "front/high_score_record.h"
#include "front/high_scores.h"
#include "front/high_scores_fd.h"

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;  // narrowed by the umask
constexpr mode_t PERMISSION_BITS = 07777;
// As many links as the kernel itself follows before it gives up.
constexpr int MAX_LINK_HOPS = 40;
constexpr int TEMP_NAME_TRIES = 100;
constexpr int TEMP_NAME_LETTERS = 8;
const char TEMP_NAME_ALPHABET[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned TEMP_NAME_ALPHABET_SIZE = sizeof TEMP_NAME_ALPHABET - 1;
// A temporary file is named "<file>.tmp-<pid>-<letters>", so that the game
// that made it can be told apart.
const char* const TEMP_INFIX = ".tmp-";
const char TEMP_PID_END = '-';
constexpr int DECIMAL = 10;
// The one fixed name that older versions wrote through.
const char* const OLD_TEMP_SUFFIX = ".tmp";
constexpr std::size_t LINK_BUFFER_START = 256;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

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

// Only for telling tries apart; what keeps the write safe is O_EXCL.
std::string random_letters(unsigned try_number) {
  std::uint64_t bits = static_cast<std::uint64_t>(getpid()) << 32;
  bits ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  bits ^= 0x9E3779B97F4A7C15ull * (try_number + 1);
  std::string letters;
  for (int i = 0; i < TEMP_NAME_LETTERS; ++i) {
    letters += TEMP_NAME_ALPHABET[bits % TEMP_NAME_ALPHABET_SIZE];
    bits /= TEMP_NAME_ALPHABET_SIZE;
  }
  return letters;
}

// A new file under a name nobody had: O_EXCL refuses anything already there,
// a link included, so nothing left at a name can redirect the write or stop
// the next save. Removed again unless kept.
class TempFile {
 public:
  explicit TempFile(const std::string& beside) {
    for (unsigned i = 0; i < TEMP_NAME_TRIES; ++i) {
      const std::string name = beside + TEMP_INFIX + std::to_string(getpid()) + TEMP_PID_END + random_letters(i);
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NEW_FILE_MODE);
      if (fd >= 0) {
        fd_.reset(fd);
        path_ = name;
        return;
      }
      if (errno != EEXIST) return;
    }
  }
  ~TempFile() {
    fd_.close();
    if (!path_.empty()) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool valid() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  bool close() { return fd_.close(); }
  // The file has become the table under another name.
  void keep() { path_.clear(); }

 private:
  UniqueFd fd_;
  std::string path_;
};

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

// What an interrupted older version left at its fixed name; a link there is
// removed, never followed, and a directory is not ours to remove.
void remove_if_file_or_link(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) unlink(path.c_str());
}

void remove_old_temp(const std::string& file_name) { remove_if_file_or_link(file_name + OLD_TEMP_SUFFIX); }

// True for the name of a temporary file of `target` whose game has ended.
bool is_orphan_temp(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const char* digits = name.c_str() + prefix.size();
  char* end = nullptr;
  const long pid = std::strtol(digits, &end, DECIMAL);
  if (end == digits || *end != TEMP_PID_END || pid <= 0 || pid == getpid()) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// A save killed before its rename leaves its temporary file; a later save
// clears those whose game no longer runs. A game still running may be in the
// middle of its own save, so its file stays.
void remove_orphan_temps(const std::string& target) {
  const std::string folder = folder_of(target);
  const std::size_t slash = target.rfind('/');
  const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + TEMP_INFIX;
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return;
  while (const dirent* entry = readdir(dir.get())) {
    if (is_orphan_temp(entry->d_name, prefix)) remove_if_file_or_link(folder + "/" + entry->d_name);
  }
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

  remove_old_temp(file_name);
  remove_orphan_temps(target);
  return sync_folder(folder_of(target)) ? -1 : 0;
}
