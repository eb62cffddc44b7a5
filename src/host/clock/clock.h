// Host time for the emulated machine: a monotonic clock for deadlines, the
// wall clock behind the DOS time of day, and the one blocking wait of the
// program. Tests use FakeClock, which never sleeps.
#pragma once

#include <poll.h>

#include <cstdint>
#include <limits>

namespace kvt::host {

using Nanos = std::int64_t;
inline constexpr Nanos kNoDeadline = std::numeric_limits<Nanos>::max();
inline constexpr Nanos kMicro = 1'000;
inline constexpr Nanos kMilli = 1'000'000;
inline constexpr Nanos kSecond = 1'000'000'000;

// What the idle wait sleeps on: a few descriptors and the earliest deadline.
// Fixed storage; nothing here allocates.
struct WaitSet {
  static constexpr int kMaxFds = 12;
  pollfd fds[kMaxFds] = {};
  int count = 0;
  Nanos deadline = kNoDeadline;  // monotonic

  // Returns the index of the added entry, or -1 when the set is full.
  int Add(int fd, short events) {
    if (fd < 0 || count == kMaxFds) return -1;
    fds[count] = pollfd{fd, events, 0};
    return count++;
  }
  void WakeAt(Nanos when) {
    if (when < deadline) deadline = when;
  }
  bool Ready(int index) const { return index >= 0 && index < count && fds[index].revents != 0; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time in nanoseconds.
  virtual Nanos Now() = 0;
  // Wall-clock time in nanoseconds since the Unix epoch.
  virtual Nanos WallNow() = 0;
  // Sleeps until a descriptor of the set is ready or its deadline passes;
  // fills in revents. Returns the number of ready descriptors.
  virtual int Wait(WaitSet& set) = 0;
};

// The real clock: CLOCK_MONOTONIC (read through the vDSO, no system call),
// CLOCK_REALTIME, and poll(2).
class RealClock final : public Clock {
 public:
  Nanos Now() override;
  Nanos WallNow() override;
  int Wait(WaitSet& set) override;
};

// Test clock: every read advances it by a small step, and a wait jumps to
// the deadline at once, so a five-second wait takes microseconds. Descriptors
// are never reported ready; tests feed input through fakes keyed to its time.
class FakeClock final : public Clock {
 public:
  // wall_start: the wall time at monotonic 0 (seconds since the epoch).
  explicit FakeClock(std::int64_t wall_start_seconds = 986'126'400,  // 2001-04-01 12:00 UTC
                     Nanos step = 1 * kMicro);
  Nanos Now() override;
  Nanos WallNow() override;
  int Wait(WaitSet& set) override;

  // Test controls.
  void Advance(Nanos by) { now_ += by; }
  void Set(Nanos monotonic) { now_ = monotonic; }
  Nanos Peek() const { return now_; }
  void SetStep(Nanos step) { step_ = step; }
  int waits() const { return waits_; }

  // A wait with nothing to wake it advances this much, so a test that forgot
  // a deadline still moves time forward instead of freezing it.
  static constexpr Nanos kEmptyWaitStep = 10 * kMilli;

 private:
  Nanos now_ = 0;
  Nanos wall_start_;
  Nanos step_;
  int waits_ = 0;
};

}  // namespace kvt::host
