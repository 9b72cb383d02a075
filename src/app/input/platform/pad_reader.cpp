/*
 * Reads pad 0 straight from its joystick device on a separate thread and logs presses from there,
 * while questions about held buttons go to the library's joy[]. The first PadReading starts the
 * reader if the library has found a pad, and the end of the last one stops it. The thread reports
 * a lost pad only through an atomic flag; look_for_pad() sees it, ends the reader, installs the
 * library's driver again and starts a new reader if any PadReading still lives.
 */
#include "app/input/platform/pad_reader.h"

#include <allegro.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <thread>

#include "app/base/quiet_stderr.h"
#include "app/base/unique_fd.h"
#include "app/input/pad_events.h"
#include "app/input/platform/key_presses.h"

namespace {

// Where the library looks for pad 0, in its order.
const char* const PAD_PATHS[] = {"/dev/input/js0", "/dev/js0"};
constexpr int EVENTS_A_READ = 32;

class PadThread {
 public:
  PadThread(UniqueFd pad, UniqueFd stop, int axes)
      : pad_(std::move(pad)), stop_(std::move(stop)), presses_(axes) {
    // Started in the body, once every member that run() uses has been built.
    thread_ = std::thread([this] { run(); });
  }
  ~PadThread() {
    const std::uint64_t one = 1;
    // The write makes stop_ readable and so ends a poll that has no time limit. run() never reads
    // it back, so a stop that comes while events are being read still shows at the next poll.
    if (::write(stop_.get(), &one, sizeof one) < 0) {
      // Nothing more to do: the join below would then wait for the pad to
      // go, which it does at exit.
    }
    // The descriptors close only after this, when the thread no longer uses them.
    thread_.join();
  }
  PadThread(const PadThread&) = delete;
  PadThread& operator=(const PadThread&) = delete;

  bool gone() const { return gone_.load(); }

 private:
  void run() {
    // Signals are for the main thread's waits.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
      pollfd fds[] = {{pad_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
      const int ready = ::poll(fds, 2, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || (fds[1].revents & POLLIN)) return;
      // poll reports these three without being asked for them.
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
        gone_.store(true);
        return;
      }
      if (!read_events()) return;
    }
  }

  // False once the pad is gone.
  bool read_events() {
    js_event events[EVENTS_A_READ];
    for (;;) {
      const ssize_t got = ::read(pad_.get(), events, sizeof events);
      if (got < 0 && errno == EINTR) continue;
      // The queue is drained. This relies on O_NONBLOCK in open_pad(): a blocking read would hold
      // the thread here, deaf to stop_.
      if (got < 0 && errno == EAGAIN) return true;
      if (got <= 0) {
        gone_.store(true);
        return false;
      }
      // One read can bring several events: 24 bytes are three of 8 bytes each.
      const auto count = static_cast<std::size_t>(got) / sizeof(js_event);
      for (std::size_t i = 0; i < count; ++i) {
        PadEvent e;
        // The type is a set of bits: 0x81 is a button event that is also marked initial, so both
        // flags come out true.
        e.button = (events[i].type & JS_EVENT_BUTTON) != 0;
        e.initial = (events[i].type & JS_EVENT_INIT) != 0;
        e.number = events[i].number;
        e.value = events[i].value;
        if (const int code = presses_.take(e)) log_pad_press(code);
      }
    }
  }

  UniqueFd pad_;
  UniqueFd stop_;
  PadPresses presses_;
  std::atomic<bool> gone_{false};
  std::thread thread_;
};

std::unique_ptr<PadThread> g_reader;
int g_readings = 0;

UniqueFd open_pad() {
  for (const char* path : PAD_PATHS) {
    UniqueFd fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.valid()) return fd;
  }
  return UniqueFd();
}

void start_reader() {
  // A reader that is already there is kept, so nested PadReadings share one thread.
  if (g_reader || num_joysticks <= 0) return;
  UniqueFd pad = open_pad();
  UniqueFd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!pad.valid() || !stop.valid()) return;
  unsigned char axes = 0;
  if (::ioctl(pad.get(), JSIOCGAXES, &axes) < 0) axes = 0;
  g_reader = std::make_unique<PadThread>(std::move(pad), std::move(stop), axes);
}

}  // namespace

PadReading::PadReading() {
  ++g_readings;
  start_reader();
}

PadReading::~PadReading() {
  if (--g_readings == 0) g_reader.reset();
}

bool look_for_pad() {
  const bool present = num_joysticks > 0;
  const bool gone = g_reader && g_reader->gone();
  if (present && !gone) return false;
  // Joins the old thread and closes its descriptor before the driver is installed again and the
  // device reopened.
  g_reader.reset();
  // The library says nothing a player needs when it finds no pad.
  QuietStderr::run([] {
    remove_joystick();
    install_joystick(JOY_TYPE_AUTODETECT);
  });
  if (g_readings > 0) start_reader();
  // A pad lost and found again within this call counts as a change, though num_joysticks may be 1
  // before and after.
  return gone || present != (num_joysticks > 0);
}

bool pad_button_held(int button) {
  if (num_joysticks <= 0 || button < 0 || button >= joy[0].num_buttons) return false;
  poll_joystick();
  return joy[0].button[button].b != 0;
}
