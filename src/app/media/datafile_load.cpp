#include "app/media/datafile_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "app/base/unique_fd.h"
#include "app/media/datafile_check.h"
#include "app/media/datafile_structure.h"
#include "app/media/platform/open_file.h"

namespace {

constexpr std::size_t PACKFILE_MAGIC_BYTES = 4;
const unsigned char PACKED_MAGIC[] = {'s', 'l', 'h', '!'};
const unsigned char PLAIN_MAGIC[] = {'s', 'l', 'h', '.'};
constexpr std::size_t READ_CHUNK = std::size_t{64} * 1024;

struct PackfileCloser {
  void operator()(PACKFILE* f) const { pack_fclose(f); }
};
using PackfilePtr = std::unique_ptr<PACKFILE, PackfileCloser>;

std::string describe_error(int error) { return std::strerror(error); }

// Empty for a regular file; otherwise what the path is instead.
std::string kind_problem(const std::string& name, mode_t mode) {
  if (S_ISREG(mode)) return std::string();
  if (S_ISDIR(mode)) return name + " is a folder, not a file.";
  if (S_ISFIFO(mode)) return name + " is a named pipe, not a file.";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return name + " is a device, not a file.";
  if (S_ISSOCK(mode)) return name + " is a socket, not a file.";
  return name + " is not a regular file.";
}

std::string size_problem(const std::string& name, const struct stat& info) {
  if (info.st_size == 0) return name + " is empty.";
  if (std::uint64_t(info.st_size) > DATAFILE_MAX_BYTES)
    return name + " cannot be used: it is " + std::to_string(info.st_size) +
           " bytes long, far more than any datafile of the game.";
  return std::string();
}

// The type is known before anything is opened, so a pipe or a device is
// never opened at all; O_NONBLOCK covers a swap between the look and the open.
std::string open_regular_file(const char* path, const std::string& name, UniqueFd& file) {
  struct stat info;
  if (lstat(path, &info) != 0) {
    if (errno == ENOENT) return name + " not found.";
    return name + " cannot be reached: " + describe_error(errno) + ".";
  }
  if (S_ISLNK(info.st_mode) && stat(path, &info) != 0) {
    if (errno == ENOENT) return name + " is a link to a file that does not exist.";
    return name + " is a link that cannot be followed: " + describe_error(errno) + ".";
  }
  std::string problem = kind_problem(name, info.st_mode);
  if (problem.empty()) problem = size_problem(name, info);
  if (!problem.empty()) return problem;

  file.reset(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return name + " cannot be opened: " + describe_error(errno) + ".";
  if (fstat(file.get(), &info) != 0)
    return name + " cannot be read: " + describe_error(errno) + ".";
  problem = kind_problem(name, info.st_mode);
  if (problem.empty()) problem = size_problem(name, info);
  return problem;
}

std::string check_packfile_magic(int fd, const std::string& name) {
  unsigned char magic[PACKFILE_MAGIC_BYTES] = {};
  const ssize_t got = pread(fd, magic, sizeof magic, 0);
  if (got < 0) return name + " cannot be read: " + describe_error(errno) + ".";
  if (std::size_t(got) < sizeof magic)
    return name + " cannot be used: it is only " + std::to_string(got) +
           " bytes long: it is truncated.";
  if (std::memcmp(magic, PACKED_MAGIC, sizeof magic) != 0 &&
      std::memcmp(magic, PLAIN_MAGIC, sizeof magic) != 0)
    return name +
           " cannot be used: it is not an Allegro datafile (it does not begin with "
           "\"slh!\" or \"slh.\").";
  return std::string();
}

std::string read_unpacked(const char* path, UniqueFd& file, std::vector<unsigned char>& bytes) {
  const std::string name = std::string("Datafile ") + path;
  bytes.clear();
  std::string problem = open_regular_file(path, name, file);
  if (problem.empty()) problem = check_packfile_magic(file.get(), name);
  if (!problem.empty()) return problem;

  PackfilePtr packed(pack_fopen(name_of_open_file(file.get(), path).c_str(), F_READ_PACKED));
  if (!packed) return name + " cannot be read.";
  // One chunk past the limit tells a file at the limit from one beyond it.
  // Room for all of that at once: growing by doubling would copy 64 MiB into
  // a new 128 MiB on the way, twice the cap for a file that is then refused.
  // Pages are only taken as they are filled.
  bytes.reserve(DATAFILE_MAX_BYTES + READ_CHUNK);
  while (bytes.size() <= DATAFILE_MAX_BYTES) {
    const std::size_t at = bytes.size();
    bytes.resize(at + READ_CHUNK);
    const long got = pack_fread(bytes.data() + at, READ_CHUNK, packed.get());
    bytes.resize(at + (got > 0 ? std::size_t(got) : 0));
    if (got < long(READ_CHUNK)) break;
  }
  if (pack_ferror(packed.get())) return name + " cannot be read.";
  if (bytes.size() > DATAFILE_MAX_BYTES)
    return name + " cannot be used: it unpacks to more than " + std::to_string(DATAFILE_MAX_BYTES) +
           " bytes, far more than any datafile of the game.";
  return std::string();
}

}  // namespace

std::string read_datafile_bytes(const char* path, std::vector<unsigned char>& bytes) {
  UniqueFd file;
  return read_unpacked(path, file, bytes);
}

DATAFILE* load_checked_datafile(const char* path, std::string& problem) {
  const std::string name = std::string("Datafile ") + path;
  UniqueFd file;
  std::vector<unsigned char> bytes;
  problem = read_unpacked(path, file, bytes);
  if (!problem.empty()) return nullptr;
  const std::string fault = check_datafile_structure(bytes.data(), bytes.size());
  if (!fault.empty()) {
    problem = name + " cannot be used: " + fault + ".";
    return nullptr;
  }
  // The library reads the very bytes just checked, from memory and marked
  // as not packed, so the file is unpacked once and cannot change between
  // the check and the load.
  const UniqueFd checked =
      file_in_memory("gfx", PLAIN_MAGIC, sizeof PLAIN_MAGIC, bytes.data(), bytes.size());
  std::vector<unsigned char>().swap(bytes);
  const int source = checked.valid() ? checked.get() : file.get();
  DATAFILE* data = load_datafile(name_of_open_file(source, path).c_str());
  if (!data) {
    problem = name + " cannot be loaded: the library refused it or ran out of memory.";
    return nullptr;
  }
  problem = check_datafile(data);
  if (!problem.empty()) {
    unload_datafile(data);
    return nullptr;
  }
  return data;
}
