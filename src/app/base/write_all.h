// The whole of a buffer written to a descriptor, however many writes that
// takes.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

// Writes `count` bytes through `write_some` (write(2), or a stand-in with its
// signature), again after a signal cut a write short. False on failure, with
// errno set; a write that takes nothing counts as an I/O error.
template <typename WriteSome>
bool write_all(int fd, const void* data, std::size_t count, WriteSome write_some) {
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = write_some(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}
