// Every system call the kept files' reads and writes make that a test needs
// to watch or to fail, in one replaceable table: a test swaps an entry for its
// own, which may call the real one, and puts the table back afterwards.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

struct FileCalls {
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
  int (*lstat)(const char* path, struct stat* info);
  ssize_t (*readlink)(const char* path, char* bytes, size_t count);
  int (*fchmod)(int fd, mode_t mode);
  int (*unlink)(const char* path);
  DIR* (*opendir)(const char* path);
  dirent* (*readdir)(DIR* dir);
  int (*mkdir)(const char* path, mode_t mode);
};

// The real calls.
extern const FileCalls REAL_FILE_CALLS;
// The calls the kept files go through; the real ones unless a test changed them.
extern FileCalls g_file_calls;
