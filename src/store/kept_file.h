// The one careful way the game reads and writes what it keeps on disk (the
// score table, the settings, the recordings): never waiting on a file, never
// following a stranger's link, and never risking the copy already there. All
// file calls go through g_file_calls, so tests can fail each in turn.
#pragma once

#include <cstddef>
#include <string>

#include "app/unique_fd.h"

enum class KeptRead {
  READ,
  // Nothing at the name, or nothing that is a regular file.
  MISSING,
  // A file is there but could not be opened or read: it must not be replaced.
  UNREADABLE,
};

// Reads at most `limit` bytes of the regular file at `path` into `bytes`; ask
// for one byte more than a valid file holds to tell an oversized one. Only a
// regular file is opened, and never in a way that could block (a FIFO waits
// for a writer that never comes). `open_flags` are added to the open's own.
KeptRead read_kept_file(const char* path, int open_flags, std::size_t limit, std::string* bytes);

// Follows a chain of the player's own links to the name at its end, which
// need not exist yet. False for a loop, a dead end the look cannot pass, or a
// link of anybody else's.
bool resolve_links(std::string path, std::string* end);

// The folder of a kept file, open and locked against the other games' writes;
// the lock goes with the descriptor. The folder, not a lock file: it stays the
// same inode across the rename and leaves nothing beside the file.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool locked() const { return locked_; }
  // Flushes the folder's entries, a rename among them.
  bool sync() const;

 private:
  UniqueFd fd_;
  bool locked_ = false;
};

// "what: the system's word for `error`", or `what` alone when `error` is 0.
std::string failure(const char* what, int error);

enum class Replaced {
  NOTHING,    // the old file, if any, stands as it was
  UNFLUSHED,  // the new file is in place, but the folder's flush failed
  FLUSHED,
};

// Puts `bytes` at `target`, a name whose links are resolved and where only a
// regular file or nothing stands: a new file beside it is written, flushed,
// closed and renamed over it, then `folder` is flushed. The new file keeps
// the old one's permissions. When nothing was replaced, or the flush failed,
// `why` (when given) says in a few words which step failed and why.
Replaced replace_file(const std::string& target, const std::string& bytes, const FolderLock& folder,
                      std::string* why = nullptr);

// One careful write of a whole file whose old contents do not matter to it:
// links resolved, anything but a regular file at the name refused, the folder
// locked, then replace_file. True once the file is in place and flushed.
bool write_kept_file(const std::string& path, const std::string& bytes);
