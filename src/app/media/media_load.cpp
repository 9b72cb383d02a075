/*
 * Reads a picture or sound file whole into memory, has it checked, and lets the library decode
 * those same bytes through a packfile that reads from memory. Nothing is read from disk again
 * after the check, so a file changed meanwhile cannot differ from what was checked. The reason for
 * a refusal is kept in one shared string, which each checked load clears first. load_tga_bytes and
 * load_wav_bytes do no checking themselves.
 */
#include "app/media/media_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "app/base/unique_fd.h"
#include "app/media/media_check.h"

namespace {

std::string g_last_problem;

// Bytes in memory as a packfile the library's loaders read from.
struct MemoryReader {
  // Borrowed, so the vector must outlive the packfile. `at` stays between 0 and its size, which
  // the subtractions below depend on.
  const std::vector<unsigned char>* bytes;
  std::size_t at;
};

// Nothing to release: the reader is a local variable of the function that opened the packfile.
int memory_close(void*) { return 0; }
int memory_getc(void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  return r->at < r->bytes->size() ? (*r->bytes)[r->at++] : EOF;
}
int memory_ungetc(int c, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  // Only steps back; `c` is not stored, so this suits just the byte that was read last.
  if (r->at == 0) return EOF;
  --r->at;
  return c;
}
long memory_fread(void* p, long n, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  if (n <= 0) return 0;
  const std::size_t left = r->bytes->size() - r->at;
  const std::size_t count = std::size_t(n) < left ? std::size_t(n) : left;
  // An empty vector may have a null data pointer, which memcpy must not be given even for no
  // bytes.
  if (count) std::memcpy(p, r->bytes->data() + r->at, count);
  r->at += count;
  return long(count);
}
int memory_putc(int, void*) { return EOF; }
long memory_fwrite(const void*, long, void*) { return 0; }
int memory_fseek(void* user, int offset) {
  auto* r = static_cast<MemoryReader*>(user);
  // The offset counts forward from the current position. A skip past the end fails and leaves the
  // position alone.
  if (offset < 0 || std::size_t(offset) > r->bytes->size() - r->at) return -1;
  r->at += std::size_t(offset);
  return 0;
}
int memory_feof(void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  // True as soon as the last byte is taken, without a failed read first.
  return r->at >= r->bytes->size();
}
int memory_ferror(void*) { return 0; }

// Filled by position, so the order must match the library's struct.
PACKFILE_VTABLE MEMORY_VTABLE = {memory_close, memory_getc, memory_ungetc,
                                 memory_fread, memory_putc, memory_fwrite,
                                 memory_fseek, memory_feof, memory_ferror};

// Empty for a file read whole into `bytes`, "missing" when nothing stands at
// the path, else why it cannot be used. Only a regular file is opened, and
// never in a way that could wait.
const char* const MISSING = "missing";
std::string read_small_file(const char* path, std::size_t cap, std::vector<unsigned char>& bytes) {
  struct stat info;
  // Looked at before opening, since merely opening a device or pipe can have effects.
  if (stat(path, &info) != 0) {
    if (errno == ENOENT) return MISSING;
    return std::string("it cannot be reached: ") + std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return "it is a folder, not a file";
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  const UniqueFd file(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return std::string("it cannot be opened: ") + std::strerror(errno);
  // The path may lead to something else by now, so the opened file itself is tested again, and its
  // size is the one used.
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return "it is not a regular file";
  if (std::uint64_t(info.st_size) > cap)
    return "it is " + std::to_string(info.st_size) + " bytes long, more than " +
           std::to_string(cap);
  // One byte more than the cap tells a file that grew since from one at it.
  bytes.resize(cap + 1);
  std::size_t got = 0;
  // One read may bring fewer bytes than asked for, so it goes on until the end of the file or a
  // full buffer. An interrupted read is simply tried again.
  while (got < bytes.size()) {
    const ssize_t n = read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::string("it cannot be read: ") + std::strerror(errno);
    if (n == 0) break;
    got += std::size_t(n);
  }
  if (got > cap) return "it is more than " + std::to_string(cap) + " bytes long";
  // The checkers and the reader take the vector's size as the file's length.
  bytes.resize(got);
  bytes.shrink_to_fit();
  return std::string();
}

void report(const char* path, const std::string& reason) {
  g_last_problem = std::string("Zirkulon: ") + path + " is not used: " + reason + ".";
  static std::set<std::string> reported;
  // insert succeeds only for a path not seen before, so stderr gets one line per path while
  // g_last_problem is renewed each time.
  if (reported.insert(path).second) std::fprintf(stderr, "%s\n", g_last_problem.c_str());
}

// The file's bytes once `check` passed them; empty otherwise.
bool read_checked(const char* path, std::size_t cap,
                  std::string (*check)(const unsigned char*, std::size_t),
                  std::vector<unsigned char>& bytes) {
  g_last_problem.clear();
  std::string problem = read_small_file(path, cap, bytes);
  // An absent file is no problem to report: the result is false, but the text stays empty, which
  // sets it apart from a refusal.
  if (problem == MISSING) return false;
  if (problem.empty()) problem = check(bytes.data(), bytes.size());
  if (problem.empty()) return true;
  report(path, problem);
  return false;
}

struct PackfileCloser {
  void operator()(PACKFILE* f) const { pack_fclose(f); }
};

}  // namespace

BITMAP* load_tga_bytes(const std::vector<unsigned char>& bytes, RGB* palette) {
  MemoryReader reader{&bytes, 0};
  // Declared after `reader` so that it is closed first, while the reader still exists.
  const std::unique_ptr<PACKFILE, PackfileCloser> in(pack_fopen_vtable(&MEMORY_VTABLE, &reader));
  return in ? load_tga_pf(in.get(), palette) : nullptr;
}

SAMPLE* load_wav_bytes(const std::vector<unsigned char>& bytes) {
  MemoryReader reader{&bytes, 0};
  const std::unique_ptr<PACKFILE, PackfileCloser> in(pack_fopen_vtable(&MEMORY_VTABLE, &reader));
  return in ? load_wav_pf(in.get()) : nullptr;
}

BITMAP* load_checked_tga(const char* path, RGB* palette) {
  std::vector<unsigned char> bytes;
  if (!read_checked(path, TGA_MAX_BYTES, check_tga, bytes)) return nullptr;
  BITMAP* picture = load_tga_bytes(bytes, palette);
  // Passing the check does not ensure a picture; the loader can still return null.
  if (!picture) report(path, "the library could not load it");
  return picture;
}

SAMPLE* load_checked_wav(const char* path) {
  std::vector<unsigned char> bytes;
  if (!read_checked(path, WAV_MAX_BYTES, check_wav, bytes)) return nullptr;
  SAMPLE* sample = load_wav_bytes(bytes);
  if (!sample) report(path, "the library could not load it");
  return sample;
}

// Hands out a copy, so a later load does not change the caller's text.
std::string last_media_problem() { return g_last_problem; }
