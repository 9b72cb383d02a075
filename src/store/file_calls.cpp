/*
 * Fills a table with the system's file calls and starts the replaceable copy from it, so an entry
 * changed there can be restored from the constant.
 */
#include "store/file_calls.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr long LOCK_POLL_NANOSECONDS = 10L * 1000 * 1000;

int real_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int real_rename(const char* from, const char* to) { return std::rename(from, to); }
int real_lstat(const char* path, struct stat* info) { return ::lstat(path, info); }

void real_pause() {
  const timespec pause = {0, LOCK_POLL_NANOSECONDS};
  nanosleep(&pause, nullptr);
}

}  // namespace

// Entries go by position, so their order must match the fields of FileCalls.
const FileCalls REAL_FILE_CALLS = {
    real_open,  ::read,     ::write,    ::fsync,  ::close,  real_rename, ::flock,   ::kill,
    real_pause, real_lstat, ::readlink, ::fchmod, ::unlink, ::opendir,   ::readdir, ::mkdir};

FileCalls g_file_calls = REAL_FILE_CALLS;
