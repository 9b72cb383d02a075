#include "app/base/platform/ending_signals.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/base/close_request.h"

namespace {

const int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
const int CRASH_SIGNALS[] = {SIGABRT, SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGQUIT};
constexpr int LOST_DISPLAY_STATUS = 1;
const char LOST_DISPLAY_LINE[] = "Zirkulon: the connection to the X server was lost.\n";

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : ENDING_SIGNALS) sigaddset(&set, s);
  return set;
}

// A flag and a wake-up call: both are lock-free atomics and one system call.
void on_ending_signal(int) {
  const int saved = errno;
  on_close_button();
  errno = saved;
}

// Xlib calls exit() after this returns, whose handlers would talk to the
// server that is gone while this thread holds the display's lock: the
// process ends here instead, without them.
int on_lost_display(Display*) {
  const ssize_t written = write(STDERR_FILENO, LOST_DISPLAY_LINE, sizeof LOST_DISPLAY_LINE - 1);
  static_cast<void>(written);
  _exit(LOST_DISPLAY_STATUS);
}

}  // namespace

// The handlers go in before `blocked_` lets the signals through.
EndingSignalsHeld::~EndingSignalsHeld() { take_over_ending_signals(); }

EndingSignalsBlocked::EndingSignalsBlocked() {
  const sigset_t set = ending_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

EndingSignalsBlocked::~EndingSignalsBlocked() {
  const sigset_t set = ending_set();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void take_over_ending_signals() {
  struct sigaction ending;
  std::memset(&ending, 0, sizeof ending);
  ending.sa_handler = on_ending_signal;
  sigemptyset(&ending.sa_mask);
  ending.sa_flags = SA_RESTART;
  for (int s : ENDING_SIGNALS) sigaction(s, &ending, nullptr);

  struct sigaction plain;
  std::memset(&plain, 0, sizeof plain);
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  for (int s : CRASH_SIGNALS) sigaction(s, &plain, nullptr);

  // A write to an X server that has gone must fail and reach the lost
  // display's handler, not kill the game silently on the spot.
  struct sigaction ignored = plain;
  ignored.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignored, nullptr);
}

void end_on_lost_display() { XSetIOErrorHandler(on_lost_display); }
