#include "store/kept_aside.h"

#include <sys/stat.h>

#include <cerrno>

#include "store/file_calls.h"

namespace {

const char* const DAMAGED_TAG = ".damaged-";
// Year to second, as a file name may hold it and as it sorts.
const char* const TIME_FORMAT = "%Y%m%dT%H%M%SZ";
constexpr std::size_t TIME_TEXT_BYTES = 32;
// More damaged copies in one second than this is no longer a person's file.
constexpr int MAX_SAME_SECOND = 100;

std::string utc_text(std::time_t now) {
  std::tm parts{};
  char text[TIME_TEXT_BYTES] = "";
  if (gmtime_r(&now, &parts)) std::strftime(text, sizeof text, TIME_FORMAT, &parts);
  return text;
}

}  // namespace

bool keep_aside_damaged(const std::string& target, std::time_t now, const FolderLock& folder,
                        std::string* kept_as_or_why) {
  std::string& why = *kept_as_or_why;
  if (!folder.locked()) {
    why = "its folder could not be locked";
    return false;
  }
  const std::string stem = target + DAMAGED_TAG + utc_text(now);
  for (int n = 1; n <= MAX_SAME_SECOND; ++n) {
    const std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
    struct stat info;
    // The other games rename only under the same lock, so a free name stays free.
    if (g_file_calls.lstat(name.c_str(), &info) == 0) continue;
    if (errno != ENOENT) {
      why = failure("its folder cannot be looked at", errno);
      return false;
    }
    if (g_file_calls.rename(target.c_str(), name.c_str()) != 0) {
      why = failure("it could not be renamed", errno);
      return false;
    }
    folder.sync();
    *kept_as_or_why = name;
    return true;
  }
  why = "every name for it is taken";
  return false;
}
