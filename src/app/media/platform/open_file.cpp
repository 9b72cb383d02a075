/*
 * Names an open descriptor through /proc, and builds a memory file from a head and the bytes after
 * it.
 */
#include "app/media/platform/open_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/base/write_all.h"

std::string name_of_open_file(int fd, const char* path) {
  const std::string own = "/proc/self/fd/" + std::to_string(fd);
  struct stat info;
  return stat(own.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? own : std::string(path);
}

UniqueFd file_in_memory(const std::string& label, const unsigned char* head, std::size_t head_size,
                        const unsigned char* bytes, std::size_t size) {
  UniqueFd file(memfd_create(label.c_str(), MFD_CLOEXEC));
  // The writes leave the offset at the end; without the seek to 0 a read through this descriptor
  // would find nothing.
  if (!file.valid() || !write_all(file.get(), head, head_size, ::write) ||
      !write_all(file.get(), bytes, size, ::write) || lseek(file.get(), 0, SEEK_SET) != 0)
    return UniqueFd();
  return file;
}
