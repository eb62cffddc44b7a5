// The last resort of the run-time limit. The limit's own path (RunDeadline)
// runs at the system's next look at the clock, which a read blocked in the
// kernel (a FIFO, a file system that stops answering) or a dump that cannot
// be written never reaches. The watchdog is a timer of the kernel that
// expires some grace time after the limit: its signal handler gives back
// the held devices and the user's terminal and ends the process with the
// limit's exit status from wherever it is. It costs nothing while it waits
// (no thread, no polling) and is gone when the run ends first.
#pragma once

#include <signal.h>
#include <time.h>

#include "host/clock/clock.h"

namespace kvt::host {

// How long the limit's own path has, past the limit, to write the screen
// dump and end the run before the watchdog ends it without one.
inline constexpr Nanos kWatchdogGrace = 2 * kSecond;

class RunWatchdog {
 public:
  // Arms the watchdog for fire_at, a time of RealClock::Now (the monotonic
  // clock); a time already past fires at once. exit_status is the status
  // the process ends with when it fires.
  RunWatchdog(Nanos fire_at, int exit_status);
  // Disarms the watchdog and puts the signal's earlier action back.
  ~RunWatchdog();
  RunWatchdog(const RunWatchdog&) = delete;
  RunWatchdog& operator=(const RunWatchdog&) = delete;

  // False when the kernel refused the timer: the run then has only the
  // limit's own path.
  bool armed() const { return armed_; }

 private:
  timer_t timer_{};
  struct sigaction previous_ {};
  bool armed_ = false;
};

}  // namespace kvt::host
