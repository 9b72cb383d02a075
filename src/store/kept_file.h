// The one careful way the game reads and writes what it keeps on disk (the
// score table, the settings, the recordings): never waiting on a file, never
// following a stranger's link, and never risking the copy already there. All
// file calls go through g_file_calls, so tests can fail each in turn.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "app/base/unique_fd.h"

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

// What a careful save came to: the new file in place and its folder flushed,
// or not, and then in a few words why.
struct KeptSave {
  bool saved = false;
  std::string why;
};

// The one locked read–merge–write of a file another game may write too (the
// score table, the settings). Its steps: the name's links resolved, anything
// but a regular file there refused, the folder locked, the file read again
// under the lock (one that cannot be read is never replaced), `merge` given
// what is there now, the careful replace, `placed`, and last the temporary
// files a killed save left beside it cleared, all under the one lock.
class KeptMerge {
 public:
  virtual ~KeptMerge() = default;
  // The most a file the game reads may hold: one byte more read tells a
  // longer one, which `merge` sees.
  virtual std::size_t read_limit() const = 0;
  // The new bytes from `old`, what is at `target` now (null: nothing). False
  // writes nothing; `why` then says why.
  virtual bool merge(const std::string& target, const std::string* old, const FolderLock& folder,
                     std::string* bytes, std::string* why) = 0;
  // The new file stands, its folder flushed or not: what must follow it.
  virtual void placed() {}
  // Why the folder could not be locked, given the system's word for it.
  virtual std::string lock_failed(const std::string& failed) { return failed; }
  // Temporaries of other writes of ours beside the file, which the clearing
  // takes too (remove_stale_temps' `also_kept`); null: the file's own alone.
  virtual bool (*other_temps() const)(const std::string& name, const std::string& target) {
    return nullptr;
  }
};

KeptSave update_kept_file(const std::string& path, KeptMerge& merge);

// Why a name is no file to write over: a folder, a FIFO, or something else.
std::string not_a_file(const struct stat& info);
// Why a name's links could not be followed, from resolve_links' errno.
std::string unresolved(int error);
