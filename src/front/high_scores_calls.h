// Every system call the score file's load and save make that a test needs to
// watch or to fail, in one replaceable table: a test swaps an entry for its
// own, which may call the real one, and puts the table back afterwards.
#pragma once

#include <sys/types.h>

struct ScoreFileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* bytes, size_t count);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*flock)(int fd, int operation);
  int (*kill)(pid_t pid, int signal);
  // The pause between two tries for the lock.
  void (*pause)();
};

// The real calls.
extern const ScoreFileCalls REAL_SCORE_FILE_CALLS;
// The calls the load and the save make; the real ones unless a test changed them.
extern ScoreFileCalls g_score_file_calls;
