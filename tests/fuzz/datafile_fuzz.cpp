// libFuzzer target: the datafile check, and the library's loader on every
// file the check lets through. Inputs that begin with the packed-file magic
// are files as they lie on disk; any other input is the unpacked contents.
#include <allegro.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/media/datafile_load.h"
#include "app/media/datafile_structure.h"

namespace {

std::string g_scratch_dir;
std::string g_file;

const unsigned char PACKED_MAGIC[] = {'s', 'l', 'h', '!'};
const unsigned char PLAIN_MAGIC[] = {'s', 'l', 'h', '.'};

bool starts_packed(const std::uint8_t* data, std::size_t size) {
  return size >= sizeof PACKED_MAGIC && std::equal(PACKED_MAGIC, PACKED_MAGIC + 4, data);
}

void write_scratch(const unsigned char* prefix, std::size_t prefix_size, const std::uint8_t* data,
                   std::size_t size) {
  FILE* out = std::fopen(g_file.c_str(), "wb");
  if (!out) std::abort();
  if (prefix_size) std::fwrite(prefix, 1, prefix_size, out);
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);
}

void remove_scratch() {
  std::remove(g_file.c_str());
  rmdir(g_scratch_dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) std::abort();
  // As the game has it when it loads: 8-bit pictures, properties as ASCII.
  set_color_depth(8);
  set_uformat(U_ASCII);
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zirk-fuzz-XXXXXX";
  if (!mkdtemp(&pattern[0])) std::abort();
  g_scratch_dir = pattern;
  g_file = g_scratch_dir + "/gfx.dat";
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (starts_packed(data, size)) {
    write_scratch(nullptr, 0, data, size);
  } else {
    if (!check_datafile_structure(data, size).empty()) return 0;
    write_scratch(PLAIN_MAGIC, sizeof PLAIN_MAGIC, data, size);
  }
  std::string problem;
  DATAFILE* loaded = load_checked_datafile(g_file.c_str(), problem);
  if (loaded) unload_datafile(loaded);
  // A file the check passed that the library still refuses is a hole in the
  // check.
  if (problem.find("cannot be loaded") != std::string::npos) {
    std::fprintf(stderr, "accepted but not loaded: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
