// Writing the table without ever risking the copy already on disk: the new
// file is written beside it, flushed, and only then renamed over it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "front/high_scores.h"

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;  // narrowed by the umask
const char* const TEMP_SUFFIX = ".tmp";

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

// Writes and flushes the whole file; false on any failure.
bool write_file_durably(const std::string& path, const unsigned char* bytes, std::size_t count) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, NEW_FILE_MODE);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes, count);
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  return ok;
}

// So the rename itself survives a crash; a failure here changes nothing the
// player could lose, so it is not reported.
void sync_directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

void put_word_le(unsigned char* out, int value) {
  out[0] = static_cast<unsigned char>(value & 0xff);
  out[1] = static_cast<unsigned char>((value >> 8) & 0xff);
}

}  // namespace

void encode_high_scores(const HighScoreEntry* rows, unsigned char* out) {
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    unsigned char* record = out + i * HIGH_SCORE_RECORD_BYTES;
    std::copy(rows[i].name, rows[i].name + HIGH_SCORE_NAME_BYTES, record);
    // Saturated, not wrapped: a huge score must not come back small, nor a
    // short file's -1 come back as an unbeatable 65535.
    const int score = std::clamp<std::int32_t>(rows[i].score, 0, HIGH_SCORE_FILE_MAX);
    put_word_le(record + HIGH_SCORE_NAME_BYTES, score);
  }
}

int save_high_scores(const char* file_name) {
  unsigned char bytes[HIGH_SCORE_FILE_BYTES];
  encode_high_scores(g_high_scores, bytes);
  const std::string target = file_name;
  const std::string temp = target + TEMP_SUFFIX;
  if (!write_file_durably(temp, bytes, sizeof bytes) || std::rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return 0;
  }
  sync_directory_of(target);
  return -1;
}
