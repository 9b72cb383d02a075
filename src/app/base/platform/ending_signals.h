// How the game ends when the world outside ends it. The library's own handlers
// for SIGTERM, SIGINT and the crash signals run its whole shutdown inside the
// handler, where neither the allocator nor the X connection may be touched;
// a signal that lands in the middle of either hangs the game for good. So:
// - SIGTERM, SIGINT and SIGHUP raise the close request and wake the sleeping
//   loop, and the game leaves from its main loop as the close button does;
// - the crash signals get their default again, so a crash ends the process;
// - SIGPIPE is ignored, so a write to a server that has gone fails instead;
// - a lost X connection ends it at once with one line and status 1, since
//   nothing more can be done with the window gone.
#pragma once

// Blocks the three ending signals in this thread while it lives, so that
// the threads the library starts meanwhile never receive them.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked();
  ~EndingSignalsBlocked();
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;
};

// The same, and on its end it puts the game's handlers in place of the
// library's before it unblocks them here. Construct it around the library's
// start.
class EndingSignalsHeld {
 public:
  ~EndingSignalsHeld();

 private:
  EndingSignalsBlocked blocked_;
};

// Puts the game's handlers for the ending signals in place, the default ones
// for the crash signals, and ignores SIGPIPE.
void take_over_ending_signals();

// From now on a lost connection to the X server ends the game with one line
// on stderr and status 1, from whichever thread finds it lost.
void end_on_lost_display();
