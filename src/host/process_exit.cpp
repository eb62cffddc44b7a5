#include "host/process_exit.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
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

// The running child: group 0 while there is none. The owner tells a forked
// process's inherited copy from the runner's own, as with the devices.
struct HeldChild {
  std::atomic<pid_t> group{0};
  std::atomic<pid_t> owner{0};
  std::atomic<int> terminal_fd{-1};
};

// How long a child's group has to end on its hang-up before it is killed,
// in steps of kEndStep.
constexpr int kEndSteps = 100;
constexpr long kEndStepNanos = 10'000'000;

struct ExitRecord {
  HeldDevice held[kMaxHeld];
  HeldChild child;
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

// Whether the leader of the group has ended, waiting up to kEndSteps
// steps; it is left to be reaped.
bool LeaderEnds(pid_t leader) {
  for (int step = 0;; ++step) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(leader), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      return errno != EINTR;  // gone already (reaped elsewhere): nothing to wait for
    }
    if (info.si_pid == leader) return true;
    if (step == kEndSteps) return false;
    timespec pause{0, kEndStepNanos};
    nanosleep(&pause, nullptr);
  }
}

void OnExitSignal(int signal_number, siginfo_t* info, void* /*context*/) {
  const int saved_errno = errno;
  EndChildNow();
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

void TakeForeground(int terminal_fd) {
  const int saved_errno = errno;
  // From the background the change would stop kvt, unless the signal is
  // held back.
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(terminal_fd, getpgrp());
  sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = saved_errno;
}

void HoldChildUntilExit(pid_t group, int terminal_fd) {
  HeldChild& child = exit_record.child;
  child.owner.store(getpid());
  child.terminal_fd.store(terminal_fd);
  child.group.store(group);  // last: a handler sees the whole record or none
}

void ForgetChild() {
  if (exit_record.child.owner.load() == getpid()) exit_record.child.group.store(0);
}

bool EndChildNow() {
  HeldChild& child = exit_record.child;
  pid_t group = child.group.load();
  if (group <= 0 || child.owner.load() != getpid()) return false;
  // Taken once: a signal that comes while the run-time limit ends the
  // child finds nothing more to do.
  if (!child.group.compare_exchange_strong(group, 0)) return false;
  const int saved_errno = errno;
  // The foreground first, so that a way out that comes while the group
  // ends (the watchdog) finds the terminal kvt's to set.
  const int terminal_fd = child.terminal_fd.load();
  if (terminal_fd >= 0) TakeForeground(terminal_fd);
  // A shell ends on a hang-up and passes it to its jobs; other programs end
  // on either. A stopped group is continued to take them.
  kill(-group, SIGHUP);
  kill(-group, SIGTERM);
  kill(-group, SIGCONT);
  if (!LeaderEnds(group)) {
    kill(-group, SIGKILL);
    LeaderEnds(group);
  }
  errno = saved_errno;
  return true;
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
