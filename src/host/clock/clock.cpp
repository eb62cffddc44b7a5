/*
 * Reads host time and performs the blocking wait, either through clock_gettime and poll or on a
 * counter that moves only when it is read, waited on or set. Both forms of Wait clear revents
 * first, so readiness left from an earlier wait is not seen again.
 */
#include "host/clock/clock.h"

#include <cerrno>
#include <ctime>

namespace kvt::host {

namespace {
Nanos Read(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<Nanos>(ts.tv_sec) * kSecond + ts.tv_nsec;
}
}  // namespace

Nanos RealClock::Now() {
  return Read(CLOCK_MONOTONIC);
}
Nanos RealClock::WallNow() {
  return Read(CLOCK_REALTIME);
}

int RealClock::Wait(WaitSet& set) {
  for (int i = 0; i < set.count; ++i) set.fds[i].revents = 0;
  int timeout_ms = -1;
  if (set.deadline != kNoDeadline) {
    Nanos left = set.deadline - Now();
    if (left <= 0) {
      timeout_ms = 0;
    } else {
      // Round up so the wait never ends just before its deadline.
      Nanos ms = (left + kMilli - 1) / kMilli;
      // The cap keeps the value within poll's int. With a deadline further off, Wait can return 0
      // after 60 s, so a zero result does not prove that the deadline has passed.
      timeout_ms = ms > 60'000 ? 60'000 : static_cast<int>(ms);
    }
  }
  int n = poll(set.fds, static_cast<nfds_t>(set.count), timeout_ms);
  if (n < 0 && errno == EINTR) return 0;
  return n < 0 ? 0 : n;
}

FakeClock::FakeClock(std::int64_t wall_start_seconds, Nanos step)
    : wall_start_(wall_start_seconds * kSecond), step_(step) {}

Nanos FakeClock::Now() {
  now_ += step_;
  return now_;
}

Nanos FakeClock::WallNow() {
  // Goes through Now, so a wall read moves monotonic time by one step too.
  return wall_start_ + Now();
}

int FakeClock::Wait(WaitSet& set) {
  ++waits_;
  for (int i = 0; i < set.count; ++i) set.fds[i].revents = 0;
  if (set.deadline == kNoDeadline) {
    now_ += kEmptyWaitStep;
  } else if (set.deadline > now_) {
    now_ = set.deadline;
  }
  return 0;
}

}  // namespace kvt::host
