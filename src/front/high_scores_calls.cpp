/*
 * Fills the table with the real system calls, wrapping those that don't fit an entry directly, and
 * starts the replaceable table as a copy of it.
 */
#include "front/high_scores_calls.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr long LOCK_POLL_NANOSECONDS = 10L * 1000 * 1000;

// open is variadic, so its address doesn't match the entry's three-parameter pointer.
int real_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int real_rename(const char* from, const char* to) { return std::rename(from, to); }

void real_pause() {
  const timespec pause = {0, LOCK_POLL_NANOSECONDS};
  nanosleep(&pause, nullptr);
}

}  // namespace

const ScoreFileCalls REAL_SCORE_FILE_CALLS = {real_open,   ::read,  ::write, ::fsync,   ::close,
                                              real_rename, ::flock, ::kill,  real_pause};

ScoreFileCalls g_score_file_calls = REAL_SCORE_FILE_CALLS;
