#include "app/base/fatal_error.h"

#include <allegro.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/base/quiet_stderr.h"
#include "app/base/unique_fd.h"

void fatal_error(const char* text) {
  std::fprintf(stderr, "zirkulon: %s\n", text);
  std::fflush(stderr);
  // The library's box runs xmessage, and where that cannot show the text it
  // prints it on stdout, with xmessage's own complaint on stderr. The text is
  // on stderr already: stdout goes to /dev/null for good, as the process
  // ends, and stderr while the box is tried.
  std::fflush(stdout);
  const UniqueFd null_device(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (null_device.valid() && ::dup2(null_device.get(), STDOUT_FILENO) >= 0)
    QuietStderr::run([text] { allegro_message("%s\n", text); });
  std::exit(EXIT_FAILURE);
}
