#include "store/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>

#include "store/file_calls.h"

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;  // narrowed by the umask
constexpr int TEMP_NAME_TRIES = 100;
constexpr std::size_t TEMP_NAME_LETTERS = 8;
const char TEMP_NAME_ALPHABET[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned TEMP_NAME_ALPHABET_SIZE = sizeof TEMP_NAME_ALPHABET - 1;
const char* const TEMP_INFIX = ".tmp-";
const char TEMP_PID_END = '-';
const char DIGITS[] = "0123456789";
// The most digits a pid_t has in decimal.
constexpr std::size_t PID_DIGITS_MAX = 10;
// The one fixed name that older versions wrote through.
const char* const OLD_TEMP_SUFFIX = ".tmp";

// Only for telling tries apart; what keeps the write safe is O_EXCL.
std::string random_letters(unsigned try_number) {
  std::uint64_t bits = static_cast<std::uint64_t>(getpid()) << 32;
  bits ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  bits ^= 0x9E3779B97F4A7C15ull * (try_number + 1);
  std::string letters;
  for (std::size_t i = 0; i < TEMP_NAME_LETTERS; ++i) {
    letters += TEMP_NAME_ALPHABET[bits % TEMP_NAME_ALPHABET_SIZE];
    bits /= TEMP_NAME_ALPHABET_SIZE;
  }
  return letters;
}

void remove_if_file_or_link(const std::string& path) {
  struct stat info;
  if (g_file_calls.lstat(path.c_str(), &info) == 0 &&
      (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
    g_file_calls.unlink(path.c_str());
}

// True for the name of one of the careful write's temporary files of `target`,
// exactly as TempFile makes them: a process number in plain digits, then the
// letters. Anything else at a like name is not ours to remove.
bool is_temp_name(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::size_t pid_end = name.find(TEMP_PID_END, prefix.size());
  if (pid_end == std::string::npos) return false;
  const std::string pid = name.substr(prefix.size(), pid_end - prefix.size());
  const std::string letters = name.substr(pid_end + 1);
  return !pid.empty() && pid.size() <= PID_DIGITS_MAX && pid[0] != '0' &&
         pid.find_first_not_of(DIGITS) == std::string::npos &&
         letters.size() == TEMP_NAME_LETTERS &&
         letters.find_first_not_of(TEMP_NAME_ALPHABET) == std::string::npos;
}

// A temporary file is being written for as long as its writer holds the lock
// on it, whatever namespace that writer's process number belongs to; one that
// can be locked was left by a save that died. A link is never a writer's file.
void remove_if_abandoned(const std::string& path) {
  struct stat seen;
  if (g_file_calls.lstat(path.c_str(), &seen) != 0) return;
  if (S_ISLNK(seen.st_mode)) {
    g_file_calls.unlink(path.c_str());
    return;
  }
  if (!S_ISREG(seen.st_mode)) return;
  const int fd =
      g_file_calls.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return;
  struct stat opened;
  // Removed under the lock, and only while the name is still that very file.
  if (g_file_calls.flock(fd, LOCK_EX | LOCK_NB) == 0 && g_file_calls.fstat(fd, &opened) == 0 &&
      g_file_calls.lstat(path.c_str(), &seen) == 0 && opened.st_dev == seen.st_dev &&
      opened.st_ino == seen.st_ino)
    g_file_calls.unlink(path.c_str());
  g_file_calls.close(fd);
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// A save killed before its rename leaves its temporary file; a later save
// clears those no writer holds. A game still writing its own keeps its file.
void remove_orphan_temps(const std::string& target,
                         bool (*also_kept)(const std::string&, const std::string&)) {
  const std::string folder = folder_of(target);
  const std::size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::unique_ptr<DIR, DirCloser> dir(g_file_calls.opendir(folder.c_str()));
  if (!dir) return;
  while (const dirent* entry = g_file_calls.readdir(dir.get())) {
    const std::string name = entry->d_name;
    const std::size_t infix = name.rfind(TEMP_INFIX);
    if (infix == std::string::npos) continue;
    const std::string kept = name.substr(0, infix);
    if ((kept == base || (also_kept && also_kept(kept, target))) &&
        is_temp_name(name, kept + TEMP_INFIX))
      remove_if_abandoned(folder + "/" + name);
  }
}

}  // namespace

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

TempFile::TempFile(const std::string& beside) {
  for (unsigned i = 0; i < TEMP_NAME_TRIES; ++i) {
    const std::string name =
        beside + TEMP_INFIX + std::to_string(getpid()) + TEMP_PID_END + random_letters(i);
    const int fd = g_file_calls.open(
        name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NEW_FILE_MODE);
    if (fd >= 0) {
      fd_.reset(fd);
      path_ = name;
      // Held until the file is closed: the mark of a save in progress that
      // other games can see. A file system without locks goes without; the
      // folder's lock still keeps saves apart there.
      g_file_calls.flock(fd, LOCK_EX | LOCK_NB);
      return;
    }
    if (errno != EEXIST) return;
  }
}

bool TempFile::close() {
  const int fd = fd_.release();
  return fd >= 0 && g_file_calls.close(fd) == 0;
}

TempFile::~TempFile() {
  close();
  if (!path_.empty()) g_file_calls.unlink(path_.c_str());
}

void remove_stale_temps(const std::string& file_name, const std::string& target,
                        bool (*also_kept)(const std::string&, const std::string&)) {
  remove_if_file_or_link(file_name + OLD_TEMP_SUFFIX);
  remove_orphan_temps(target, also_kept);
}
