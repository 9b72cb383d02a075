#include "app/loop/platform/tick_wait.h"

#include <allegro.h>

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "app/base/unique_fd.h"

namespace {

// Moves on every tick and every wake-up call: a sleeper goes to sleep only
// while it still holds the value it saw before its last look at the counter,
// so nothing counted after that look can be slept through.
std::atomic<std::int32_t> g_wake_calls{0};
std::atomic<int> g_sleepers{0};

// The kernel's own wait on one word costs one system call for the sleeper
// and one for the waker, half of what a condition variable takes.
static_assert(sizeof(g_wake_calls) == sizeof(std::int32_t) &&
                  std::atomic<std::int32_t>::is_always_lock_free,
              "the futex word must be a plain 32-bit integer");

std::int32_t* futex_word() { return reinterpret_cast<std::int32_t*>(&g_wake_calls); }

void sleep_unless_moved(std::int32_t seen, int max_ms) {
  timespec timeout{max_ms / 1000, (max_ms % 1000) * 1'000'000L};
  syscall(SYS_futex, futex_word(), FUTEX_WAIT_PRIVATE, seen,
          max_ms == WAIT_FOREVER ? nullptr : &timeout, nullptr, 0);
}

void wake_sleepers() {
  syscall(SYS_futex, futex_word(), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

// A sleep on a descriptor cannot wait on the futex too: while one lasts,
// every wake-up call also makes this descriptor readable. Made by the first
// such sleep, before any waker can see a sleeper; a plain number for the
// wakers, since a signal handler may be one.
std::atomic<int> g_descriptor_sleepers{0};
std::atomic<int> g_wake_descriptor{-1};

int wake_descriptor() {
  static const UniqueFd owner(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  g_wake_descriptor.store(owner.get());
  return owner.get();
}

// One write and one read each side, only while someone sleeps so.
void wake_descriptor_sleepers() {
  const int fd = g_wake_descriptor.load();
  if (fd < 0) return;
  const std::uint64_t one = 1;
  const ssize_t written = write(fd, &one, sizeof one);
  static_cast<void>(written);
}

void take_back_wake(int fd) {
  std::uint64_t count = 0;
  const ssize_t read_bytes = read(fd, &count, sizeof count);
  static_cast<void>(read_bytes);
}

int real_descriptor_poll(pollfd* fds, unsigned long count, const timespec* timeout) {
  return ppoll(fds, count, timeout, nullptr);
}

}  // namespace

const DescriptorPoll REAL_DESCRIPTOR_POLL = real_descriptor_poll;
DescriptorPoll g_descriptor_poll = real_descriptor_poll;

void wake_waiters() {
  // Safe in a signal handler: atomics and plain system calls alone.
  const int saved = errno;
  g_wake_calls.fetch_add(1);
  // A sleeper counted after this look has not gone to sleep yet, and will
  // find g_wake_calls moved when it does.
  if (g_sleepers.load() > 0) wake_sleepers();
  if (g_descriptor_sleepers.load() > 0) wake_descriptor_sleepers();
  errno = saved;
}

void count_tick(std::atomic<std::int32_t>& counter) {
  counter.fetch_add(1);
  wake_waiters();
}

bool wait_while_counter_is(const std::atomic<std::int32_t>& counter, std::int32_t value,
                           int max_ms) {
  return wait_while_counter_is(counter, value, max_ms, g_wake_calls.load());
}

std::int32_t wake_mark() { return g_wake_calls.load(); }

bool wait_while_counter_is(const std::atomic<std::int32_t>& counter, std::int32_t value, int max_ms,
                           std::int32_t seen) {
  if (counter.load() != value) return true;
  g_sleepers.fetch_add(1);
  sleep_unless_moved(seen, max_ms);
  g_sleepers.fetch_sub(1);
  return counter.load() != value;
}

DescriptorSleep sleep_on_descriptor(int fd, std::int32_t mark, int max_ms) {
  const int woken = wake_descriptor();
  // What an earlier sleep left unread would end this one at once.
  take_back_wake(woken);
  // Counted before the look: a wake-up after it finds the sleeper and makes
  // `woken` readable, even before the poll begins.
  g_descriptor_sleepers.fetch_add(1);
  DescriptorSleep result = DescriptorSleep::NOT_TAKEN;
  if (g_wake_calls.load() == mark) {
    pollfd fds[] = {{fd, POLLIN, 0}, {woken, POLLIN, 0}};
    const timespec timeout{max_ms / 1000, (max_ms % 1000) * 1'000'000L};
    const int ready = g_descriptor_poll(fds, 2, max_ms == WAIT_FOREVER ? nullptr : &timeout);
    if (ready == 0)
      result = DescriptorSleep::TIME_UP;
    else if (ready > 0 && fds[0].revents != 0)
      result = DescriptorSleep::READY;
    else
      result = DescriptorSleep::WOKEN;
  }
  g_descriptor_sleepers.fetch_sub(1);
  return result;
}

bool tick_timer_running() { return timer_driver != nullptr; }
