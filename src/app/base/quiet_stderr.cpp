#include "app/base/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  UniqueFd null_device(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!null_device.valid()) return;
  saved_.reset(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0));
  if (!saved_.valid()) return;
  // Without the swap stderr stays as it was: noisy is better than lost.
  if (::dup2(null_device.get(), STDERR_FILENO) < 0) saved_.reset(-1);
}

QuietStderr::~QuietStderr() {
  if (!saved_.valid()) return;
  std::fflush(stderr);
  ::dup2(saved_.get(), STDERR_FILENO);
}
