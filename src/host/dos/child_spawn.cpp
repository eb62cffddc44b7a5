#include "host/dos/child_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/dos/dos_errors.h"
#include "host/exec_signals.h"
#include "host/process_exit.h"

extern char** environ;

namespace kvt::host {
namespace {

// DOS's answer to a program file it cannot load.
constexpr std::uint16_t kDosInvalidFormat = 11;
// The descriptors marked one by one where close_range is missing: the
// usual limit of open files.
constexpr int kMarkedWithoutCloseRange = 1024;

// Moves the descriptors the child gets out of the way of 0, 1 and 2, so
// that putting one in place never closes another still to be placed.
void MoveAboveStandard(int (&from)[3]) {
  for (int i = 0; i < 3; ++i) {
    if (from[i] >= 0 && from[i] < 3 && from[i] != i) from[i] = fcntl(from[i], F_DUPFD, 3);
  }
}

// In the child, between fork and exec: only async-signal-safe calls. The
// signals are all blocked here (SpawnChild blocked them before the fork),
// so the terminal's foreground can be taken from the background and none
// of kvt's handlers runs in the child.
[[noreturn]] void StartChild(const ChildSetup& setup, const char* path, char* const argv[],
                             int status_fd) {
  setpgid(0, 0);
  if (setup.foreground >= 0) tcsetpgrp(setup.foreground, getpid());
  int from[3] = {setup.in, setup.out, setup.err};
  MoveAboveStandard(from);
  for (int i = 0; i < 3; ++i) {
    if (from[i] == i) {
      fcntl(i, F_SETFD, 0);  // kept across the exec
    } else if (from[i] >= 0) {
      dup2(from[i], i);
    }
  }
  // No descriptor of kvt's (the line, the renderer's signals) reaches the
  // program; the status pipe closes at the exec. A kernel without the call
  // has each of the usual range marked.
  if (close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = 3; fd < kMarkedWithoutCloseRange; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ResetSignalsForExec();
  execve(path, argv, environ);
  const int error = errno;
  ssize_t ignored = write(status_fd, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// The errno the child sent before it ended, or 0 when the exec worked (the
// pipe closed without a word).
int ReadExecError(int status_fd) {
  int error = 0;
  ssize_t n;
  do {
    n = read(status_fd, &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

std::uint16_t ExecFailureCode(int error) {
  switch (error) {
    case ENOEXEC:
      return kDosInvalidFormat;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
      return kDosInsufficientMemory;
    default:
      return DosCodeFromErrno(error, false);
  }
}

SpawnedChild SpawnChild(const ChildCommand& command, const ChildSetup& setup) {
  if (command.argv.empty()) return {.code = kDosInvalidFunction};
  // Everything the child needs is made here, where allocating is safe.
  std::vector<char*> argv;
  argv.reserve(command.argv.size() + 1);
  for (const std::string& argument : command.argv)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) return {.code = ExecFailureCode(errno)};

  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &old);
  const pid_t pid = fork();
  if (pid == 0) StartChild(setup, command.path.c_str(), argv.data(), status[1]);
  const int fork_error = errno;
  if (pid > 0) {
    // Either side may come first; the one that comes second finds it done.
    setpgid(pid, pid);
    if (setup.foreground >= 0) tcsetpgrp(setup.foreground, pid);
    HoldChildUntilExit(pid, setup.foreground);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  close(status[1]);
  if (pid < 0) {
    close(status[0]);
    return {.code = ExecFailureCode(fork_error)};
  }

  const int exec_error = ReadExecError(status[0]);
  close(status[0]);
  if (exec_error == 0) return {.pid = pid};
  ForgetChild();
  int ignored;
  while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
  }
  if (setup.foreground >= 0) TakeForeground(setup.foreground);
  return {.code = ExecFailureCode(exec_error)};
}

}  // namespace kvt::host
