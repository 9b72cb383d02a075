// Allegro's joystick driver alone, driven line by line from stdin, for
// tests/pad/pad_probe_case.py. Every command answers with one line of
// "word key=value ..." on stdout:
//
//   info            what install_joystick() found: driver, sticks, buttons
//   poll            poll_joystick(), then every button and axis
//   reinstall       remove_joystick() and install_joystick() again, then info
//   open PATH       open(PATH, O_RDONLY | O_NONBLOCK) as the driver does:
//                   "ok" or the errno's name
//   device PATH     the same open, kept beside the driver's, then what the
//                   joystick ioctls answer and the events waiting there
//   events          the events waiting on that device since
//   wait HOW        /dev/input/js0 opened once more, its first events read,
//                   and a thread that waits on it with no time limit, as a
//                   program's own reader does: HOW is ppoll or poll (beside
//                   an eventfd that stops it), select (the same), or read (a
//                   blocking read, stopped by a signal)
//   unwait          that thread stopped and the open closed
//   quit
//
// Besides the answers, the waiting thread writes a line of its own each time
// it wakes: "woke how=HOW revents=... events=... read_error=...".
//
// It needs a system driver that has joystick drivers: under X, a display.
#include <allegro.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

// What the last install_joystick() returned.
int installed = -1;
// The device the "device" command opened, kept open beside the driver's.
int held = -1;
// Whole lines on stdout from the commands and the waiting thread alike.
std::mutex output;

// Names as one word each, so that every answer splits on spaces.
std::string word(const char* text) {
  std::string out = text ? text : "-";
  for (char& c : out)
    if (c == ' ' || c == '=') c = '_';
  return out.empty() ? "-" : out;
}

std::string driver_id() {
  if (!joystick_driver) return "-";
  const int id = joystick_driver->id;
  if (id == JOY_TYPE_NONE) return "none";
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((id >> shift) & 0xff);
  return out;
}

void info() {
  std::printf("info rc=%d driver=%s driver_name=%s joysticks=%d", installed, driver_id().c_str(),
              word(joystick_driver ? joystick_driver->name : nullptr).c_str(), num_joysticks);
  for (int j = 0; j < num_joysticks; ++j) {
    const JOYSTICK_INFO& pad = joy[j];
    std::printf(" j%d.sticks=%d j%d.buttons=%d", j, pad.num_sticks, j, pad.num_buttons);
    for (int s = 0; s < pad.num_sticks; ++s)
      std::printf(" j%d.s%d.axes=%d j%d.s%d.flags=%d j%d.s%d.name=%s", j, s, pad.stick[s].num_axis,
                  j, s, pad.stick[s].flags, j, s, word(pad.stick[s].name).c_str());
  }
  std::printf("\n");
}

void state(int polled) {
  std::printf("state rc=%d", polled);
  for (int j = 0; j < num_joysticks; ++j) {
    const JOYSTICK_INFO& pad = joy[j];
    for (int b = 0; b < pad.num_buttons; ++b) std::printf(" j%d.b%d=%d", j, b, pad.button[b].b);
    for (int s = 0; s < pad.num_sticks; ++s) {
      for (int a = 0; a < pad.stick[s].num_axis; ++a) {
        const JOYSTICK_AXIS_INFO& axis = pad.stick[s].axis[a];
        std::printf(" j%d.s%d.a%d.pos=%d j%d.s%d.a%d.d1=%d j%d.s%d.a%d.d2=%d", j, s, a, axis.pos, j,
                    s, a, axis.d1, j, s, a, axis.d2);
      }
    }
  }
  std::printf("\n");
}

const char* error_name(int error) {
  const char* name = strerrorname_np(error);
  return name ? name : "unknown";
}

void try_open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    std::printf("open %s\n", error_name(errno));
    return;
  }
  close(fd);
  std::printf("open ok\n");
}

// "TYPE:NUMBER:VALUE,..." of `count` events, "-" for none.
std::string event_list(const js_event* events, ssize_t count) {
  std::string out;
  char one[32];
  for (ssize_t i = 0; i < count; ++i) {
    std::snprintf(one, sizeof one, "%s%#x:%d:%d", out.empty() ? "" : ",", events[i].type,
                  events[i].number, events[i].value);
    out += one;
  }
  return out.empty() ? "-" : out;
}

// What waits on `fd` as "TYPE:NUMBER:VALUE,...", and in `error` how the read
// after it failed.
std::string drain(int fd, int* error) {
  js_event events[64];
  std::string out;
  ssize_t got;
  while ((got = read(fd, events, sizeof events)) > 0) {
    out += out.empty() ? "" : ",";
    out += event_list(events, got / static_cast<ssize_t>(sizeof events[0]));
  }
  *error = errno;
  return out.empty() ? "-" : out;
}

// " events=TYPE:NUMBER:VALUE,... read_error=NAME": what waits on `fd`, and
// how the read after it failed.
void print_events(int fd) {
  int error;
  const std::string events = drain(fd, &error);
  std::printf(" events=%s read_error=%s\n", events.c_str(), error_name(error));
}

void device(const std::string& path) {
  if (held >= 0) close(held);
  held = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (held < 0) {
    std::printf("device error=%s\n", error_name(errno));
    return;
  }
  std::uint32_t version = 0;
  std::uint8_t axes = 0;
  std::uint8_t buttons = 0;
  char name[128] = "";
  ioctl(held, JSIOCGVERSION, &version);
  ioctl(held, JSIOCGAXES, &axes);
  ioctl(held, JSIOCGBUTTONS, &buttons);
  const int named = ioctl(held, JSIOCGNAME(sizeof name), name);
  std::printf("device version=%#x axes=%d buttons=%d name_length=%d name=%s", version, axes,
              buttons, named, word(name).c_str());
  print_events(held);
}

// The "wait" command's thread and what it waits on.
struct Waiter {
  std::string how;
  int fd = -1;
  // Written to stop a thread in ppoll, poll or select.
  int stop = -1;
  std::thread thread;
  std::atomic<bool> stopping{false};
  // The thread ended of itself: the pad answered an error.
  std::atomic<bool> ended{false};
  // It has left its loop, so that joining it cannot hang.
  std::atomic<bool> done{false};
};
Waiter* waiter = nullptr;

void woke(const Waiter& w, const std::string& revents, const std::string& events, int error) {
  std::lock_guard<std::mutex> out(output);
  std::printf("woke how=%s revents=%s events=%s read_error=%s\n", w.how.c_str(), revents.c_str(),
              events.c_str(), error ? error_name(error) : "-");
  std::fflush(stdout);
}

// The thread's last line: marked first, so that an "unwait" sent on seeing
// the line finds it gone.
void woke_last(Waiter* w, const std::string& revents, const std::string& events, int error) {
  w->ended = true;
  woke(*w, revents, events, error);
}

// As a program's own reader: no time limit, awake only for the pad or the
// stop.
void wait_loop(Waiter* w) {
  while (!w->stopping) {
    std::string revents = "-";
    if (w->how == "read") {
      js_event events[64];
      const ssize_t got = read(w->fd, events, sizeof events);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        woke_last(w, revents, "-", got < 0 ? errno : 0);
        break;
      }
      woke(*w, revents, event_list(events, got / static_cast<ssize_t>(sizeof events[0])), 0);
      continue;
    }
    bool stopped;
    if (w->how == "select") {
      fd_set reading;
      FD_ZERO(&reading);
      FD_SET(w->fd, &reading);
      FD_SET(w->stop, &reading);
      if (select(std::max(w->fd, w->stop) + 1, &reading, nullptr, nullptr, nullptr) < 0) {
        if (errno == EINTR) continue;
        woke_last(w, revents, "-", errno);
        break;
      }
      stopped = FD_ISSET(w->stop, &reading);
    } else {
      pollfd fds[2] = {{w->fd, POLLIN, 0}, {w->stop, POLLIN, 0}};
      const int ready = w->how == "ppoll" ? ppoll(fds, 2, nullptr, nullptr) : poll(fds, 2, -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        woke_last(w, revents, "-", errno);
        break;
      }
      stopped = fds[1].revents != 0;
      char text[16];
      std::snprintf(text, sizeof text, "%#x", static_cast<unsigned>(fds[0].revents));
      revents = text;
    }
    if (stopped) break;
    int error;
    const std::string events = drain(w->fd, &error);
    if (error != EAGAIN) {
      woke_last(w, revents, events, error);
      break;
    }
    woke(*w, revents, events, error);
  }
  w->done = true;
}

void start_waiting(const std::string& how) {
  if (waiter) {
    std::printf("wait error=already_waiting\n");
    return;
  }
  if (how != "ppoll" && how != "poll" && how != "select" && how != "read") {
    std::printf("wait error=unknown_way\n");
    return;
  }
  auto* w = new Waiter;
  w->how = how;
  w->fd = open("/dev/input/js0", O_RDONLY | (how == "read" ? 0 : O_NONBLOCK));
  if (w->fd < 0) {
    std::printf("wait error=%s\n", error_name(errno));
    delete w;
    return;
  }
  // The open's first events, before the thread waits for the next.
  std::uint8_t axes = 0;
  std::uint8_t buttons = 0;
  ioctl(w->fd, JSIOCGAXES, &axes);
  ioctl(w->fd, JSIOCGBUTTONS, &buttons);
  int first = 0;
  pollfd ready = {w->fd, POLLIN, 0};
  while (first < axes + buttons && poll(&ready, 1, 1000) > 0) {
    js_event events[64];
    const ssize_t got = read(w->fd, events, sizeof events);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got / static_cast<ssize_t>(sizeof events[0]); ++i)
      first += (events[i].type & JS_EVENT_INIT) != 0;
  }
  w->stop = eventfd(0, EFD_CLOEXEC);
  if (w->stop < 0) {
    std::printf("wait error=%s\n", error_name(errno));
    close(w->fd);
    delete w;
    return;
  }
  w->thread = std::thread(wait_loop, w);
  waiter = w;
  std::printf("wait how=%s init=%d\n", how.c_str(), first);
}

void no_op(int) {}

// How long a stopped thread may take to go.
constexpr int kStopMs = 5000;

// Without the output lock: the thread may be writing a line as it stops.
std::string stop_waiting() {
  Waiter* w = waiter;
  waiter = nullptr;
  w->stopping = true;
  const std::uint64_t one = 1;
  if (write(w->stop, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) return "no_eventfd";
  // A blocking read wakes only for a signal, and one sent just before it
  // began to block is lost: so again until the thread is gone.
  for (int waited = 0; !w->done && waited < kStopMs; waited += 10) {
    if (w->how == "read") pthread_kill(w->thread.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!w->done) {
    // Joining would hang the probe; the answer tells the case instead.
    w->thread.detach();
    return "stuck";
  }
  w->thread.join();
  const bool ended = w->ended;
  close(w->fd);
  close(w->stop);
  delete w;
  return ended ? "gone" : "stopped";
}

}  // namespace

int main() {
  // No SA_RESTART: the signal ends a blocking read of the "wait" thread.
  struct sigaction wake = {};
  wake.sa_handler = no_op;
  sigemptyset(&wake.sa_mask);
  sigaction(SIGUSR1, &wake, nullptr);
  if (allegro_init() != 0) {
    std::printf("error allegro_init: %s\n", word(allegro_error).c_str());
    return 2;
  }
  install_timer();
  installed = install_joystick(JOY_TYPE_AUTODETECT);
  info();
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "unwait" || line == "quit") {
      const std::string ended = waiter ? stop_waiting() : "-";
      if (line == "quit") break;
      std::lock_guard<std::mutex> out(output);
      std::printf("unwait ended=%s\n", ended.c_str());
      std::fflush(stdout);
      continue;
    }
    std::lock_guard<std::mutex> out(output);
    if (line == "info") {
      info();
    } else if (line == "poll") {
      state(poll_joystick());
    } else if (line == "reinstall") {
      remove_joystick();
      installed = install_joystick(JOY_TYPE_AUTODETECT);
      info();
    } else if (line.rfind("open ", 0) == 0) {
      try_open(line.substr(5));
    } else if (line.rfind("device ", 0) == 0) {
      device(line.substr(7));
    } else if (line == "events" && held >= 0) {
      std::printf("events");
      print_events(held);
    } else if (line.rfind("wait ", 0) == 0) {
      start_waiting(line.substr(5));
    } else {
      std::printf("error unknown_command\n");
    }
    std::fflush(stdout);
  }
  remove_joystick();
  return 0;
}
END_OF_MAIN()
