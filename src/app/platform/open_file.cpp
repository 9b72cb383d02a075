/*
 * Names an open descriptor through /proc, and builds a rewound memory file by way of a write loop
 * that finishes partial writes.
 */
#include "app/platform/open_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool write_all(int fd, const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    // A signal before any byte was written is no failure; the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop might never end.
    if (written <= 0) return false;
    // If 60 of 100 bytes went out, the next turn writes the last 40.
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::string name_of_open_file(int fd, const char* path) {
  const std::string own = "/proc/self/fd/" + std::to_string(fd);
  struct stat info;
  return stat(own.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? own : std::string(path);
}

UniqueFd file_in_memory(const std::string& label, const unsigned char* head, std::size_t head_size,
                        const unsigned char* bytes, std::size_t size) {
  UniqueFd file(memfd_create(label.c_str(), MFD_CLOEXEC));
  if (!file.valid() || !write_all(file.get(), head, head_size) ||
      !write_all(file.get(), bytes, size) || lseek(file.get(), 0, SEEK_SET) != 0)
    return UniqueFd();
  return file;
}
