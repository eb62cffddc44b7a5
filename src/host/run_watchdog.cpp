#include "host/run_watchdog.h"

#include <unistd.h>

#include "host/process_exit.h"
#include "host/video/terminal_session.h"

namespace kvt::host {

namespace {

constexpr int kWatchdogSignal = SIGALRM;

// The exit status travels with the timer's signal, so the handler needs no
// state of its own. A SIGALRM that some other process sent is not the
// watchdog's: it ends kvt as it would have, after the same giving back.
void OnWatchdog(int signal_number, siginfo_t* info, void* /*context*/) {
  ReleaseExclusiveDevices();
  RestoreTerminalNow();
  if (info != nullptr && info->si_code == SI_TIMER) _exit(info->si_value.sival_int);
  RaiseWithDefaultAction(signal_number);
}

}  // namespace

RunWatchdog::RunWatchdog(Nanos fire_at, int exit_status) {
  struct sigaction action {};
  action.sa_sigaction = OnWatchdog;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (sigaction(kWatchdogSignal, &action, &previous_) != 0) return;

  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = kWatchdogSignal;
  event.sigev_value.sival_int = exit_status;
  if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) {
    sigaction(kWatchdogSignal, &previous_, nullptr);
    return;
  }
  // An absolute time on the clock that RealClock reads, so the grace counts
  // from the limit however long the arming took. Zero would disarm: a time
  // at the clock's origin is long past anyway.
  const Nanos at = fire_at > 0 ? fire_at : 1;
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(at / kSecond);
  when.it_value.tv_nsec = static_cast<long>(at % kSecond);
  if (timer_settime(timer_, TIMER_ABSTIME, &when, nullptr) != 0) {
    timer_delete(timer_);
    sigaction(kWatchdogSignal, &previous_, nullptr);
    return;
  }
  armed_ = true;
}

RunWatchdog::~RunWatchdog() {
  if (!armed_) return;
  timer_delete(timer_);
  sigaction(kWatchdogSignal, &previous_, nullptr);
}

}  // namespace kvt::host
