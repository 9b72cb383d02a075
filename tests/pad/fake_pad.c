/* A game pad for the tests, faked below Allegro: preloaded into the game
 * (LD_PRELOAD), it answers the opens and ioctls of /dev/input/js0 the way the
 * kernel's joydev does, so Allegro's own Linux joystick driver runs unchanged
 * against it. The events come from a named FIFO that the test writes
 * struct js_event records into (tests/pad/pad.py).
 *
 *   ZIRK_FAKE_PAD_FIFO     the FIFO; unset, no pad exists at all
 *   ZIRK_FAKE_PAD_PRESENT  a path: the pad is plugged in while it exists
 *                          (unset: always plugged in)
 *   ZIRK_FAKE_PAD_AXES     axes, 8 unless given (an X-Box 360 pad's layout:
 *                          0/1 left stick, 2 left trigger, 3/4 right stick,
 *                          5 right trigger, 6/7 the d-pad)
 *   ZIRK_FAKE_PAD_BUTTONS  buttons, 11 unless given
 *   ZIRK_FAKE_PAD_NAME     what JSIOCGNAME answers
 *   ZIRK_FAKE_PAD_TRACE    set: each answer is told on stderr
 *
 * Other device nodes of the joystick driver, js1 and up and the old /dev/jsN,
 * do not exist, whatever the machine has: one pad, the same everywhere.
 *
 * Each open of the pad gets a pipe of its own, as each open of the device
 * gets a queue of its own in the kernel: the read end is the descriptor, and
 * the open's first events are the pad's state as JS_EVENT_INIT events,
 * buttons then axes, with their values as they are now. The process holds
 * the FIFO open read-write and non-blocking, so it never blocks and never
 * sees its end while the test has not opened it yet or has closed it.
 *
 * A thread of the shim's own, started at the first open of the pad, waits on
 * the FIFO and copies each record into every open pad's pipe as it comes, so
 * a program's thread blocked on a pad (poll, ppoll, select, a blocking read)
 * wakes for it as with the kernel. The program's reads and waits of a pad
 * take in what the FIFO holds first as well, so anything the test wrote
 * before is there for them however the thread is scheduled (and in a child
 * after fork(), which has no such thread).
 *
 * Pulled out (the ZIRK_FAKE_PAD_PRESENT file gone), every open of the pad
 * dies as the kernel's do: the thread notices within WATCH_MS, and a read or
 * wait of a pad at once; a thread waiting on one wakes with POLLHUP and
 * POLLERR, reads and ioctls fail with ENODEV, and they stay dead when it is
 * plugged in again: only a new open has the pad again.
 *
 * Nothing the test wrote is lost: the pipes are made large, and what a full
 * one cannot take waits in the shim, in order, until its reader makes room
 * (up to BACKLOG_MOST events, past which the loss is told on stderr). */
#define _GNU_SOURCE
/* The fortified headers define open() inline themselves. */
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#define PAD_PATH "/dev/input/js0"
/* JSIOCGAXES and JSIOCGBUTTONS answer in a byte. */
#define MAX_AXES ABS_CNT
#define MAX_BUTTONS 255
/* Allegro opens the pad once for each install; a few more cover a program
 * that opens it beside Allegro. */
#define MAX_OPEN 8
/* joydev's own version, 2.1.0. */
#define PAD_VERSION 0x020100
/* 32768 events a pipe: far more than a reader that keeps up ever leaves. */
#define PIPE_SIZE (256 * 1024)
/* Events kept for one open whose pipe is full, past what the pipe holds. */
#define BACKLOG_MOST (64 * 1024)
/* How often the thread looks for the pad pulled out, while it is watched. */
#define WATCH_MS 200

struct open_pad {
  int used;
  /* The pipe's ends: the program reads the one, the shim writes the other,
   * -1 once the pad is pulled out. */
  int fd;
  int feed;
  /* What the full pipe could not take yet, oldest first. */
  struct js_event* backlog;
  size_t waiting;
  size_t room;
  int dropping;
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static struct open_pad opened[MAX_OPEN];
/* Read without the lock: every read() and wait of the process comes through
 * here, and while no pad is open it goes straight on. */
static int open_count;
static int fifo = -1;
/* The start of a record the FIFO gave only part of so far. */
static unsigned char partial[sizeof(struct js_event)];
static size_t partial_size;
static int16_t axis_state[MAX_AXES];
static int16_t button_state[MAX_BUTTONS];
static pthread_once_t pump_started = PTHREAD_ONCE_INIT;

static int (*real_open)(const char*, int, ...);
static int (*real_openat)(int, const char*, int, ...);
static int (*real_ioctl)(int, unsigned long, ...);
static ssize_t (*real_read)(int, void*, size_t);
static int (*real_close)(int);
static int (*real_select)(int, fd_set*, fd_set*, fd_set*, struct timeval*);
static int (*real_pselect)(int, fd_set*, fd_set*, fd_set*, const struct timespec*, const sigset_t*);
static int (*real_poll)(struct pollfd*, nfds_t, int);
static int (*real_ppoll)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*);

static void find_real(void) {
  /* Once per process is enough; a race only looks the same names up twice. */
  if (real_ppoll) return;
  real_open = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
  real_openat = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
  real_ioctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
  real_read = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
  real_select =
      (int (*)(int, fd_set*, fd_set*, fd_set*, struct timeval*))dlsym(RTLD_NEXT, "select");
  real_pselect = (int (*)(int, fd_set*, fd_set*, fd_set*, const struct timespec*,
                          const sigset_t*))dlsym(RTLD_NEXT, "pselect");
  real_poll = (int (*)(struct pollfd*, nfds_t, int))dlsym(RTLD_NEXT, "poll");
  real_ppoll = (int (*)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*))dlsym(
      RTLD_NEXT, "ppoll");
}

__attribute__((format(printf, 1, 0))) static void tell_v(const char* format, va_list args) {
  char line[300] = "zirk_fake_pad: ";
  const size_t start = strlen(line);
  vsnprintf(line + start, sizeof line - start - 1, format, args);
  strcat(line, "\n");
  /* Not stdio: the program's own stderr buffering stays as it is. */
  ssize_t ignored = write(2, line, strlen(line));
  (void)ignored;
}

/* On stderr whatever the trace says: for what a test must not miss. */
__attribute__((format(printf, 1, 2))) static void tell(const char* format, ...) {
  va_list args;
  va_start(args, format);
  tell_v(format, args);
  va_end(args);
}

__attribute__((format(printf, 1, 2))) static void trace(const char* format, ...) {
  if (!getenv("ZIRK_FAKE_PAD_TRACE")) return;
  va_list args;
  va_start(args, format);
  tell_v(format, args);
  va_end(args);
}

static int count_from_env(const char* name, int fallback, int most) {
  const char* text = getenv(name);
  if (!text || !*text) return fallback;
  char* end;
  long value = strtol(text, &end, 10);
  if (*end || value < 0) return fallback;
  return value > most ? most : (int)value;
}

static int axes(void) { return count_from_env("ZIRK_FAKE_PAD_AXES", 8, MAX_AXES); }
static int buttons(void) { return count_from_env("ZIRK_FAKE_PAD_BUTTONS", 11, MAX_BUTTONS); }

static const char* pad_name(void) {
  const char* name = getenv("ZIRK_FAKE_PAD_NAME");
  return name ? name : "Zirkulon test pad (X-Box 360 layout)";
}

static int plugged_in(void) {
  const char* flag = getenv("ZIRK_FAKE_PAD_PRESENT");
  struct stat seen;
  return !flag || stat(flag, &seen) == 0;
}

/* 0 for a path that is none of the joystick driver's, 1 for the pad, -1 for
 * one of the device nodes that do not exist here. */
static int joystick_path(const char* path) {
  if (!path) return 0;
  const char* number;
  if (strncmp(path, "/dev/input/js", 13) == 0) {
    number = path + 13;
  } else if (strncmp(path, "/dev/js", 7) == 0) {
    number = path + 7;
  } else {
    return 0;
  }
  if (!*number) return 0;
  for (const char* c = number; *c; ++c)
    if (*c < '0' || *c > '9') return 0;
  return strcmp(path, PAD_PATH) == 0 ? 1 : -1;
}

static int any_open(void) { return __atomic_load_n(&open_count, __ATOMIC_ACQUIRE) != 0; }

/* Under the lock. */
static struct open_pad* find_open(int fd) {
  for (int i = 0; i < MAX_OPEN; ++i)
    if (opened[i].used && opened[i].fd == fd) return &opened[i];
  return NULL;
}

static struct open_pad* find_free(void) {
  for (int i = 0; i < MAX_OPEN; ++i)
    if (!opened[i].used) return &opened[i];
  return NULL;
}

enum pad_kind { NOT_A_PAD, PAD_LIVE, PAD_DEAD };

static enum pad_kind kind_of(int fd) {
  if (!any_open()) return NOT_A_PAD;
  pthread_mutex_lock(&lock);
  const struct open_pad* pad = find_open(fd);
  const enum pad_kind kind = !pad ? NOT_A_PAD : pad->feed >= 0 ? PAD_LIVE : PAD_DEAD;
  pthread_mutex_unlock(&lock);
  return kind;
}

static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)((uint64_t)t.tv_sec * 1000u + (uint64_t)t.tv_nsec / 1000000u);
}

/* Under the lock. The pipe's reader sees its end; the open is dead. */
static void end_feed(struct open_pad* pad) {
  if (pad->feed >= 0) real_close(pad->feed);
  pad->feed = -1;
  free(pad->backlog);
  pad->backlog = NULL;
  pad->waiting = pad->room = 0;
  pad->dropping = 0;
}

/* Under the lock. 0 when the pipe is full. One event a write: a pipe takes
 * up to PIPE_BUF whole or not at all, so it never holds half an event. */
static int write_event(struct open_pad* pad, const struct js_event* event) {
  if (write(pad->feed, event, sizeof *event) == (ssize_t)sizeof *event) return 1;
  if (errno == EPIPE) {
    /* Closed behind the shim's back (close_range, dup2): nobody reads it. */
    trace("fd %d: its reader is gone", pad->fd);
    end_feed(pad);
  }
  return 0;
}

/* Under the lock: into the pipe what waited for room, as far as it goes. */
static void flush(struct open_pad* pad) {
  size_t sent = 0;
  while (pad->feed >= 0 && sent < pad->waiting && write_event(pad, &pad->backlog[sent])) ++sent;
  if (pad->feed < 0 || sent == 0) return;
  pad->waiting -= sent;
  memmove(pad->backlog, pad->backlog + sent, pad->waiting * sizeof *pad->backlog);
  if (pad->waiting == 0) pad->dropping = 0;
}

/* Under the lock: one event for one open, after all that waits before it. */
static void put(struct open_pad* pad, const struct js_event* event) {
  if (pad->feed < 0) return;
  if (pad->waiting == 0 && write_event(pad, event)) return;
  if (pad->feed < 0) return;
  if (pad->waiting == pad->room && pad->room < BACKLOG_MOST) {
    const size_t room = pad->room ? pad->room * 2 : 256;
    struct js_event* more = realloc(pad->backlog, room * sizeof *more);
    if (more) {
      pad->backlog = more;
      pad->room = room;
    }
  }
  if (pad->waiting < pad->room) {
    pad->backlog[pad->waiting++] = *event;
  } else if (!pad->dropping) {
    pad->dropping = 1;
    tell("fd %d left %zu events unread: dropping the next until it reads", pad->fd, pad->waiting);
  }
}

/* Under the lock: one record from the test, into the state and every open. */
static void deliver(const struct js_event* event) {
  const int type = event->type & ~JS_EVENT_INIT;
  const int number = event->number;
  if (type == JS_EVENT_BUTTON && number < MAX_BUTTONS) button_state[number] = event->value;
  if (type == JS_EVENT_AXIS && number < MAX_AXES) axis_state[number] = event->value;
  for (int i = 0; i < MAX_OPEN; ++i)
    if (opened[i].used) put(&opened[i], event);
}

/* Under the lock: what waited for room, then what the test wrote since. */
static void pump(void) {
  for (int i = 0; i < MAX_OPEN; ++i)
    if (opened[i].used && opened[i].waiting) flush(&opened[i]);
  if (fifo < 0) return;
  unsigned char bytes[64 * sizeof(struct js_event)];
  for (;;) {
    memcpy(bytes, partial, partial_size);
    const ssize_t got = real_read(fifo, bytes + partial_size, sizeof bytes - partial_size);
    if (got <= 0) return;
    const size_t have = partial_size + (size_t)got;
    const size_t whole = have / sizeof(struct js_event);
    for (size_t i = 0; i < whole; ++i) {
      struct js_event event;
      memcpy(&event, bytes + i * sizeof event, sizeof event);
      deliver(&event);
    }
    partial_size = have - whole * sizeof(struct js_event);
    memcpy(partial, bytes + whole * sizeof(struct js_event), partial_size);
  }
}

/* Under the lock: pulled out, every open dies. */
static void watch_plug(void) {
  if (plugged_in()) return;
  for (int i = 0; i < MAX_OPEN; ++i) {
    if (opened[i].used && opened[i].feed >= 0) {
      trace("pulled out: fd %d", opened[i].fd);
      end_feed(&opened[i]);
    }
  }
}

static void catch_up(void) {
  pthread_mutex_lock(&lock);
  watch_plug();
  pump();
  pthread_mutex_unlock(&lock);
}

static void* pump_loop(void* unused) {
  (void)unused;
  const int limit = getenv("ZIRK_FAKE_PAD_PRESENT") ? WATCH_MS : -1;
  for (;;) {
    struct pollfd waits[1 + MAX_OPEN];
    nfds_t count = 0;
    pthread_mutex_lock(&lock);
    watch_plug();
    pump();
    waits[count++] = (struct pollfd){.fd = fifo, .events = POLLIN};
    for (int i = 0; i < MAX_OPEN; ++i)
      if (opened[i].used && opened[i].waiting)
        waits[count++] = (struct pollfd){.fd = opened[i].feed, .events = POLLOUT};
    pthread_mutex_unlock(&lock);
    /* The real one: the shim's own would only look the pads up. */
    real_poll(waits, count, limit);
  }
  return NULL;
}

static void start_pump(void) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  /* Detached, nothing waits for it: it ends with the process. */
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  /* Blocked from its first instruction on, so that every signal goes to the
   * program's own threads. */
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t thread;
  const int failed = pthread_create(&thread, &attributes, pump_loop, NULL);
  pthread_sigmask(SIG_SETMASK, &before, NULL);
  pthread_attr_destroy(&attributes);
  /* Told apart from the program's own in a debugger or top. */
  if (!failed) pthread_setname_np(thread, "fake pad");
  /* Without it the reads and waits still take in what the FIFO holds. */
  if (failed) tell("no thread for the pad: %s", strerror(failed));
}

/* Under the lock. */
static int open_fifo(void) {
  if (fifo >= 0) return 0;
  const char* path = getenv("ZIRK_FAKE_PAD_FIFO");
  if (!path) {
    errno = ENOENT;
    return -1;
  }
  fifo = real_open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fifo < 0) {
    const int error = errno;
    trace("the FIFO %s: %s", path, strerror(error));
    errno = error;
    return -1;
  }
  return 0;
}

static int open_pad(int flags) {
  if (!plugged_in()) {
    trace("open %s: not plugged in", PAD_PATH);
    errno = ENOENT;
    return -1;
  }
  pthread_mutex_lock(&lock);
  int ends[2];
  struct open_pad* pad = find_free();
  if (!pad) errno = EMFILE;
  if (!pad || open_fifo() != 0 || pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    const int error = errno;
    pthread_mutex_unlock(&lock);
    errno = error;
    return -1;
  }
  /* The read end as the program asked for it. */
  fcntl(ends[0], F_SETFL, flags & O_NONBLOCK);
  if (!(flags & O_CLOEXEC)) fcntl(ends[0], F_SETFD, 0);
  /* Refused (a user over the pipe limits), the pipe keeps its own size and
   * the backlog takes the rest. */
  fcntl(ends[1], F_SETPIPE_SZ, PIPE_SIZE);
  pump();
  *pad = (struct open_pad){.used = 1, .fd = ends[0], .feed = ends[1]};
  const uint32_t time = now_ms();
  int count = 0;
  for (int b = 0; b < buttons(); ++b, ++count)
    put(pad,
        &(struct js_event){time, button_state[b], JS_EVENT_BUTTON | JS_EVENT_INIT, (uint8_t)b});
  for (int a = 0; a < axes(); ++a, ++count)
    put(pad, &(struct js_event){time, axis_state[a], JS_EVENT_AXIS | JS_EVENT_INIT, (uint8_t)a});
  __atomic_add_fetch(&open_count, 1, __ATOMIC_RELEASE);
  pthread_mutex_unlock(&lock);
  pthread_once(&pump_started, start_pump);
  trace("open %s flags %#x: fd %d, %d init events", PAD_PATH, (unsigned)flags, ends[0], count);
  return ends[0];
}

static int open_either(int dirfd, const char* path, int flags, mode_t mode, int at) {
  find_real();
  switch (joystick_path(path)) {
    case 1: return open_pad(flags);
    case -1:
      trace("open %s: no such pad", path);
      errno = ENOENT;
      return -1;
  }
  return at ? real_openat(dirfd, path, flags, mode) : real_open(path, flags, mode);
}

static mode_t mode_of(int flags, va_list args) {
  const int has_mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
  return has_mode ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_either(AT_FDCWD, path, flags, mode, 0);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_either(AT_FDCWD, path, flags | O_LARGEFILE, mode, 0);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_either(dirfd, path, flags, mode, 1);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_either(dirfd, path, flags | O_LARGEFILE, mode, 1);
}

/* The fortified opens, for callers built with _FORTIFY_SOURCE. */
int __open_2(const char* path, int flags) { return open_either(AT_FDCWD, path, flags, 0, 0); }
int __open64_2(const char* path, int flags) {
  return open_either(AT_FDCWD, path, flags | O_LARGEFILE, 0, 0);
}
int __openat_2(int dirfd, const char* path, int flags) {
  return open_either(dirfd, path, flags, 0, 1);
}
int __openat64_2(int dirfd, const char* path, int flags) {
  return open_either(dirfd, path, flags | O_LARGEFILE, 0, 1);
}

int ioctl(int fd, unsigned long request, ...) {
  find_real();
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  const enum pad_kind kind = kind_of(fd);
  if (kind == NOT_A_PAD) return real_ioctl(fd, request, arg);
  if (kind == PAD_DEAD) {
    errno = ENODEV;
    return -1;
  }
  if (request == JSIOCGVERSION) {
    *(uint32_t*)arg = PAD_VERSION;
    trace("ioctl JSIOCGVERSION");
    return 0;
  }
  if (request == JSIOCGAXES || request == JSIOCGBUTTONS) {
    const int count = request == JSIOCGAXES ? axes() : buttons();
    *(uint8_t*)arg = (uint8_t)count;
    trace("ioctl %s: %d", request == JSIOCGAXES ? "JSIOCGAXES" : "JSIOCGBUTTONS", count);
    return 0;
  }
  if ((request & ~((unsigned long)_IOC_SIZEMASK << _IOC_SIZESHIFT)) == JSIOCGNAME(0)) {
    /* As joydev: as much of the name and its end as fits, and how much. */
    const size_t room = _IOC_SIZE(request);
    size_t length = strlen(pad_name()) + 1;
    if (length > room) length = room;
    memcpy(arg, pad_name(), length);
    trace("ioctl JSIOCGNAME(%zu)", room);
    return (int)length;
  }
  trace("ioctl %#lx: passed on", request);
  return real_ioctl(fd, request, arg);
}

ssize_t read(int fd, void* buffer, size_t size) {
  find_real();
  if (kind_of(fd) == NOT_A_PAD) return real_read(fd, buffer, size);
  catch_up();
  if (kind_of(fd) == PAD_DEAD) {
    errno = ENODEV;
    return -1;
  }
  /* joydev hands out whole events only. */
  const size_t room = size / sizeof(struct js_event);
  if (room == 0) {
    errno = EINVAL;
    return -1;
  }
  const ssize_t got = real_read(fd, buffer, room * sizeof(struct js_event));
  /* The pipe's end: pulled out while a blocking read waited. */
  if (got == 0) {
    errno = ENODEV;
    return -1;
  }
  if (got > 0) trace("read fd %d: %zd events", fd, got / (ssize_t)sizeof(struct js_event));
  return got;
}

/* The fortified read, for callers built with _FORTIFY_SOURCE. */
extern void __chk_fail(void) __attribute__((noreturn));
ssize_t __read_chk(int fd, void* buffer, size_t size, size_t buffer_size) {
  if (size > buffer_size) __chk_fail();
  return read(fd, buffer, size);
}

/* Whether any pad is among the first `count` descriptors of the set. */
static int pads_in(const fd_set* set, int count) {
  if (!set || !any_open()) return 0;
  pthread_mutex_lock(&lock);
  int found = 0;
  for (int i = 0; i < MAX_OPEN; ++i)
    if (opened[i].used && opened[i].fd < count && FD_ISSET(opened[i].fd, set)) found = 1;
  pthread_mutex_unlock(&lock);
  return found;
}

static int pads_polled(const struct pollfd* fds, nfds_t count) {
  if (!fds || !any_open()) return 0;
  for (nfds_t i = 0; i < count; ++i)
    if (kind_of(fds[i].fd) != NOT_A_PAD) return 1;
  return 0;
}

/* A dead open's pipe shows only its end; joydev's shows an error too. */
static int after_poll(struct pollfd* fds, nfds_t count, int ready) {
  if (ready <= 0) return ready;
  const int error = errno;
  pthread_mutex_lock(&lock);
  for (nfds_t i = 0; i < count; ++i) {
    const struct open_pad* pad = fds[i].revents & POLLHUP ? find_open(fds[i].fd) : NULL;
    if (pad && pad->feed < 0) fds[i].revents |= POLLERR;
  }
  pthread_mutex_unlock(&lock);
  errno = error;
  return ready;
}

int select(int count, fd_set* reading, fd_set* writing, fd_set* failing, struct timeval* limit) {
  find_real();
  if (pads_in(reading, count)) catch_up();
  return real_select(count, reading, writing, failing, limit);
}

int pselect(int count, fd_set* reading, fd_set* writing, fd_set* failing,
            const struct timespec* limit, const sigset_t* mask) {
  find_real();
  if (pads_in(reading, count)) catch_up();
  return real_pselect(count, reading, writing, failing, limit, mask);
}

int poll(struct pollfd* fds, nfds_t count, int limit) {
  find_real();
  if (!pads_polled(fds, count)) return real_poll(fds, count, limit);
  catch_up();
  return after_poll(fds, count, real_poll(fds, count, limit));
}

int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* limit, const sigset_t* mask) {
  find_real();
  if (!pads_polled(fds, count)) return real_ppoll(fds, count, limit, mask);
  catch_up();
  return after_poll(fds, count, real_ppoll(fds, count, limit, mask));
}

/* The fortified poll and ppoll, for callers built with _FORTIFY_SOURCE. */
int __poll_chk(struct pollfd* fds, nfds_t count, int limit, size_t fds_size) {
  if (fds_size / sizeof *fds < count) __chk_fail();
  return poll(fds, count, limit);
}

int __ppoll_chk(struct pollfd* fds, nfds_t count, const struct timespec* limit,
                const sigset_t* mask, size_t fds_size) {
  if (fds_size / sizeof *fds < count) __chk_fail();
  return ppoll(fds, count, limit, mask);
}

int close(int fd) {
  find_real();
  if (any_open()) {
    pthread_mutex_lock(&lock);
    struct open_pad* pad = find_open(fd);
    if (pad) {
      end_feed(pad);
      pad->used = 0;
      __atomic_sub_fetch(&open_count, 1, __ATOMIC_RELEASE);
      trace("close fd %d", fd);
    }
    pthread_mutex_unlock(&lock);
  }
  return real_close(fd);
}

/* A child forked while the thread held the lock would find it held for
 * good. */
static void before_fork(void) { pthread_mutex_lock(&lock); }
static void after_fork(void) { pthread_mutex_unlock(&lock); }

__attribute__((constructor)) static void start(void) {
  find_real();
  pthread_atfork(before_fork, after_fork, after_fork);
}
