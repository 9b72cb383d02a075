// The temporary files of the careful write: each is created under a name nobody
// had, so that nothing already standing at a name can redirect a save or stop
// the next one, and what a save cut short left behind is cleared later.
#pragma once

#include <string>

#include "app/base/unique_fd.h"

// The folder part of a path: "." when there is none.
std::string folder_of(const std::string& path);

// A new file beside `beside`, named "<beside>.tmp-<pid>-<letters>", locked
// (flock) while it is open so that other games see it is being written. O_EXCL
// refuses anything already at the name, a link included. Removed again unless
// kept.
class TempFile {
 public:
  explicit TempFile(const std::string& beside);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool valid() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  // True when it closed cleanly.
  bool close();
  // The file has become the table under another name.
  void keep() { path_.clear(); }

 private:
  UniqueFd fd_;
  std::string path_;
};

// Clears what earlier saves left: the fixed "<file_name>.tmp" of older
// versions, and the temporary files that no writer holds locked of `target`
// and of the files beside it whose names `also_kept` accepts, named exactly
// as TempFile names them. Only files and
// links are removed, never followed; a directory is not ours.
void remove_stale_temps(const std::string& file_name, const std::string& target,
                        bool (*also_kept)(const std::string& name,
                                          const std::string& target) = nullptr);
