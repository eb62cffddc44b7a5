#include "host/lines/read_ahead.h"

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/lines/transient_error.h"

namespace kvt::host {

namespace {

// How long Take waits for the thread's read in progress to be published,
// in spins: a read of a few KiB takes microseconds.
constexpr int kReadSpins = 4000;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

void Drain(int fd) {
  std::uint64_t count = 0;
  while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

}  // namespace

ReadAhead::ReadAhead(int fd, const std::string& slave_path)
    : fd_(fd),
      ready_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      data_(new std::uint8_t[kSize]) {
  if (!slave_path.empty()) {
    opens_.Reset(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (opens_.valid() && ::inotify_add_watch(opens_.get(), slave_path.c_str(), IN_OPEN) < 0) {
      opens_.Reset();
    }
  }
  // Whether a program holds the slave is known before anyone asks: a
  // transfer that looks at once must not take the first look for a peer.
  if (opens_.valid()) {
    pollfd master{fd_, 0, 0};
    peer_absent_.store(::poll(&master, 1, 0) >= 0 && (master.revents & POLLHUP) != 0,
                       std::memory_order_release);
  }
  // Signals go to the system's thread, where the handlers that give the
  // terminal back are; the reader blocks them all from its start.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  room_.notify_one();
  const std::uint64_t one = 1;
  while (::write(stop_.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
  thread_.join();
}

std::size_t ReadAhead::Take(std::span<std::uint8_t> out) {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  std::size_t tail = tail_.load(std::memory_order_acquire);
  if (head == tail) {
    // Emptied before the last look, so that bytes published after it wake
    // the next wait.
    Drain(ready_.get());
    tail = tail_.load(std::memory_order_acquire);
    if (head == tail) {
      const std::size_t direct = TakeDirect(out, head);
      if (direct != 0) return direct;
      tail = tail_.load(std::memory_order_acquire);
    }
    if (head == tail) {
      // The end stays announced until the line has seen it.
      if (ended_.load(std::memory_order_acquire)) Signal();
      return 0;
    }
  }
  const std::size_t n = std::min(out.size(), tail - head);
  const std::size_t at = head % kSize;
  const std::size_t first = std::min(n, kSize - at);
  std::memcpy(out.data(), data_.get() + at, first);
  std::memcpy(out.data() + first, data_.get(), n - first);
  head_.store(head + n);  // seq_cst: ordered with the look at waiting_for_room_
  if (waiting_for_room_.load()) {
    std::lock_guard<std::mutex> lock(mutex_);
    room_.notify_one();
  }
  if (head + n == tail) {
    // All taken: the signal goes quiet, unless more came meanwhile.
    Drain(ready_.get());
    if (tail_.load(std::memory_order_acquire) != head + n || ended_.load()) Signal();
  }
  return n;
}

bool ReadAhead::BeginRead() {
  bool idle = false;
  return reading_.compare_exchange_strong(idle, true, std::memory_order_acq_rel);
}

int ReadAhead::DirectFd() const {
  if (peer_absent_.load(std::memory_order_acquire) || ended_.load(std::memory_order_acquire)) {
    return -1;
  }
  if (direct_off_ && tail_.load(std::memory_order_acquire) == direct_off_tail_) return -1;
  return fd_;
}

std::size_t ReadAhead::TakeDirect(std::span<std::uint8_t> out, std::size_t head) {
  if (DirectFd() < 0) return 0;
  direct_off_ = false;
  if (!BeginRead()) {
    // The thread is reading: its bytes come first, and are published in a
    // moment.
    for (int i = 0; i < kReadSpins && reading_.load(std::memory_order_acquire); ++i) Pause();
    return 0;
  }
  std::size_t n = 0;
  // Bytes the thread published before giving up the read come first.
  if (tail_.load(std::memory_order_acquire) == head) {
    const ssize_t got = ::read(fd_, out.data(), out.size());
    if (got > 0) {
      n = static_cast<std::size_t>(got);
    } else if (got == 0 || !TransientError(errno)) {
      // An end, a hang-up or a reset: the thread, which sees it too, says
      // what it means. Reading on here would only race it for the flag.
      if (got < 0) direct_error_.store(errno, std::memory_order_release);
      direct_off_ = true;
      direct_off_tail_ = head;
    }
  }
  EndRead();
  return n;
}

bool ReadAhead::Ended() const {
  return ended_.load(std::memory_order_acquire) &&
         head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire);
}

bool ReadAhead::Pending() const {
  return ended_.load(std::memory_order_acquire) ||
         head_.load(std::memory_order_relaxed) != tail_.load(std::memory_order_acquire);
}

void ReadAhead::Signal() const {
  const std::uint64_t one = 1;
  while (::write(ready_.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

bool ReadAhead::WaitForRoom() {
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_for_room_ = true;
  room_.wait(lock, [this] {
    return stopping_ || tail_.load(std::memory_order_relaxed) - head_.load() < kSize;
  });
  waiting_for_room_ = false;
  return !stopping_;
}

bool ReadAhead::WaitForPeer() {
  peer_absent_.store(true, std::memory_order_release);
  Signal();
  for (;;) {
    // Opens before this drain show in the look at the master below; those
    // after it wake the wait.
    std::uint8_t events[1024];
    while (::read(opens_.get(), events, sizeof events) > 0) {
    }
    pollfd master{fd_, 0, 0};
    if (::poll(&master, 1, 0) >= 0 && (master.revents & POLLHUP) == 0) break;
    pollfd fds[2] = {{opens_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return false;
    if (fds[1].revents != 0) return false;
  }
  peer_absent_.store(false, std::memory_order_release);
  Signal();
  return true;
}

void ReadAhead::Run() {
  int error = 0;
  const bool watched = opens_.valid();
  for (;;) {
    if (watched && peer_absent_.load(std::memory_order_relaxed)) {
      // Absent at the first look, before this thread ran. A program may
      // open the slave at any moment from then on and send nothing: only
      // the wait on the opens sees every one of them.
      if (!WaitForPeer()) return;
      continue;
    }
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t room = kSize - (tail - head_.load(std::memory_order_acquire));
    if (room == 0) {
      if (!WaitForRoom()) return;
      continue;
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) return;
    // A hung-up slave with nothing left to read: nobody is there for now.
    if (watched && (fds[0].revents & (POLLHUP | POLLIN)) == POLLHUP) {
      if (!WaitForPeer()) return;
      continue;
    }
    if (!BeginRead()) {
      // The system is reading it directly.
      sched_yield();
      continue;
    }
    const std::size_t at = tail % kSize;
    const ssize_t n = ::read(fd_, data_.get() + at, std::min(room, kSize - at));
    const int read_error = n < 0 ? errno : 0;
    if (n > 0) tail_.store(tail + static_cast<std::size_t>(n), std::memory_order_release);
    EndRead();
    if (n > 0) {
      Signal();
    } else if (n < 0 && watched && read_error == EIO) {
      if (!WaitForPeer()) return;
    } else if (n == 0 || !TransientError(read_error)) {
      // A reset seen first by a direct read reads as an end of file now.
      error = n == 0 ? direct_error_.load(std::memory_order_acquire) : read_error;
      break;
    }
  }
  end_error_.store(error, std::memory_order_release);
  ended_.store(true, std::memory_order_release);
  Signal();
}

}  // namespace kvt::host
