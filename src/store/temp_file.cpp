#include "store/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "store/file_calls.h"

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;  // narrowed by the umask
constexpr int TEMP_NAME_TRIES = 100;
constexpr int TEMP_NAME_LETTERS = 8;
const char TEMP_NAME_ALPHABET[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr unsigned TEMP_NAME_ALPHABET_SIZE = sizeof TEMP_NAME_ALPHABET - 1;
const char* const TEMP_INFIX = ".tmp-";
const char TEMP_PID_END = '-';
constexpr int DECIMAL = 10;
// The one fixed name that older versions wrote through.
const char* const OLD_TEMP_SUFFIX = ".tmp";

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

void remove_if_file_or_link(const std::string& path) {
  struct stat info;
  if (g_file_calls.lstat(path.c_str(), &info) == 0 &&
      (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
    g_file_calls.unlink(path.c_str());
}

// True for the name of a temporary file of `target` whose game has ended.
bool is_orphan_temp(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const char* digits = name.c_str() + prefix.size();
  char* end = nullptr;
  const long pid = std::strtol(digits, &end, DECIMAL);
  if (end == digits || *end != TEMP_PID_END || pid <= 0 || pid == getpid()) return false;
  // Only a game that is gone is gone: one of another user's answers EPERM.
  return g_file_calls.kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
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
  const std::string prefix =
      (slash == std::string::npos ? target : target.substr(slash + 1)) + TEMP_INFIX;
  const std::unique_ptr<DIR, DirCloser> dir(g_file_calls.opendir(folder.c_str()));
  if (!dir) return;
  while (const dirent* entry = g_file_calls.readdir(dir.get())) {
    if (is_orphan_temp(entry->d_name, prefix)) remove_if_file_or_link(folder + "/" + entry->d_name);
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

void remove_stale_temps(const std::string& file_name, const std::string& target) {
  remove_if_file_or_link(file_name + OLD_TEMP_SUFFIX);
  remove_orphan_temps(target);
}
