#include "app/platform/open_file.h"

#include <sys/stat.h>

std::string name_of_open_file(int fd, const char* path) {
  const std::string own = "/proc/self/fd/" + std::to_string(fd);
  struct stat info;
  return stat(own.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? own : std::string(path);
}
