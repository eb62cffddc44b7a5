#include "host/process_exit.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace kvt::host {

namespace {

// One port is open at a time; tests hold a few more.
constexpr int kMaxHeld = 8;

// One held tty. The slot is free while fd_plus_one is 0, so the zeroed
// record needs no start-up; pid tells a forked child's inherited copy from
// the holder's own.
struct HeldDevice {
  std::atomic<int> fd_plus_one{0};
  std::atomic<pid_t> pid{0};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handlers read the table");

struct ExitRecord {
  HeldDevice held[kMaxHeld];
  struct sigaction previous[kExitSignalCount] = {};
  bool handlers_installed = false;
};
ExitRecord exit_record;

// Takes the signal again, unblocked, with the action it has now.
void RaiseUnblocked(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
}

bool IsFault(int signal_number) {
  return signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE ||
         signal_number == SIGILL;
}

void OnExitSignal(int signal_number, siginfo_t* info, void* /*context*/) {
  const int saved_errno = errno;
  ReleaseExclusiveDevices();
  int index = 0;
  while (index < kExitSignalCount && kExitSignals[index] != signal_number) ++index;
  if (index < kExitSignalCount) sigaction(signal_number, &exit_record.previous[index], nullptr);
  errno = saved_errno;
  // A fault of an instruction comes again when the handler returns, now to
  // the earlier action, which then sees where it happened (a sanitizer's
  // report). A signal that a process sent is sent again.
  if (IsFault(signal_number) && info != nullptr && info->si_code > 0) return;
  RaiseUnblocked(signal_number);
}

}  // namespace

bool HoldExclusiveUntilExit(int fd) {
  if (fd < 0) return false;
  for (HeldDevice& slot : exit_record.held) {
    if (slot.fd_plus_one.load() != 0) continue;
    slot.pid.store(getpid());
    slot.fd_plus_one.store(fd + 1);
    return true;
  }
  return false;
}

void ForgetExclusive(int fd) {
  const pid_t self = getpid();
  for (HeldDevice& slot : exit_record.held) {
    if (slot.fd_plus_one.load() == fd + 1 && slot.pid.load() == self) {
      slot.fd_plus_one.store(0);
      return;
    }
  }
}

void ReleaseExclusiveDevices() {
  const int saved_errno = errno;
  const pid_t self = getpid();
  for (HeldDevice& slot : exit_record.held) {
    const int fd = slot.fd_plus_one.load() - 1;
    if (fd >= 0 && slot.pid.load() == self) ioctl(fd, TIOCNXCL);
  }
  errno = saved_errno;
}

void ReleaseExclusiveOnSignals() {
  if (exit_record.handlers_installed) return;
  exit_record.handlers_installed = true;
  struct sigaction action {};
  action.sa_sigaction = OnExitSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kExitSignalCount; ++i) {
    struct sigaction& previous = exit_record.previous[i];
    sigaction(kExitSignals[i], nullptr, &previous);
    // A signal the caller chose to ignore (a hang-up under nohup) keeps
    // being ignored: it ends nothing, so nothing is released.
    if (previous.sa_handler == SIG_IGN) continue;
    sigaction(kExitSignals[i], &action, nullptr);
  }
}

void RaiseWithDefaultAction(int signal_number) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal_number, &dfl, nullptr);
  RaiseUnblocked(signal_number);
}

}  // namespace kvt::host
