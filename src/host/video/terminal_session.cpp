#include "host/video/terminal_session.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/process_exit.h"

namespace kvt::host {

namespace {

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                   SIGBUS, SIGFPE,  SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kHandledSignals / sizeof kHandledSignals[0];

// The saved terminal, for the signal handlers and the exit hook.
struct SavedTerminal {
  int in_fd = -1;   // whose mode was saved
  int out_fd = -1;  // where the reset string goes
  termios mode{};
  char reset[256] = {};
  std::size_t reset_size = 0;
  volatile sig_atomic_t armed = 0;
  struct sigaction previous[kSignalCount] = {};
  bool exit_hook_installed = false;
};
SavedTerminal saved_terminal;

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return;  // the terminal is gone (hang-up): nothing more to show
    }
  }
}

// Async-signal-safe: writes the reset string and puts the saved mode back,
// once.
void RestoreSavedTerminal() {
  if (!saved_terminal.armed) return;
  saved_terminal.armed = 0;
  int saved_errno = errno;
  WriteAll(saved_terminal.out_fd, saved_terminal.reset, saved_terminal.reset_size);
  tcsetattr(saved_terminal.in_fd, TCSADRAIN, &saved_terminal.mode);
  errno = saved_errno;
}

void OnFatalSignal(int signal_number) {
  ReleaseExclusiveDevices();
  RestoreSavedTerminal();
  // The default action, taken again with the signal unblocked, ends the
  // process as the signal would have (exit status, core dump).
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal_number, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
}

void OnExit() {
  ReleaseExclusiveDevices();
  RestoreSavedTerminal();
}

}  // namespace

bool TerminalSession::Start(std::string& error) {
  if (active_) return true;
  if (saved_terminal.armed) {
    error = "another terminal session is active";
    return false;
  }
  termios mode{};
  if (!isatty(in_fd_) || !isatty(out_fd_) || tcgetattr(in_fd_, &mode) != 0) {
    error = "standard input and output must be a terminal (or use --headless)";
    return false;
  }
  strings_ = LoadTerminalStrings(out_fd_);
  std::string reset = strings_.reset_attributes + strings_.show_cursor + strings_.leave_screen;
  if (reset.size() > sizeof saved_terminal.reset) reset = "\x1b[0m\x1b[?25h";

  // Record the state before a handler can look at it.
  saved_terminal.in_fd = in_fd_;
  saved_terminal.out_fd = out_fd_;
  saved_terminal.mode = mode;
  std::memcpy(saved_terminal.reset, reset.data(), reset.size());
  saved_terminal.reset_size = reset.size();
  saved_terminal.armed = 1;
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kHandledSignals[i], &action, &saved_terminal.previous[i]);
  }
  if (!saved_terminal.exit_hook_installed) {
    std::atexit(OnExit);
    saved_terminal.exit_hook_installed = true;
  }

  // Resizes arrive as a readable descriptor, so the idle wait wakes for them
  // without a handler.
  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  sigprocmask(SIG_BLOCK, &winch, nullptr);
  resize_fd_ = signalfd(-1, &winch, SFD_NONBLOCK | SFD_CLOEXEC);

  active_ = true;
  suspended_ = false;
  EnterRawMode();
  const std::string enter = strings_.enter_screen + strings_.reset_attributes + "\x1b[H\x1b[2J";
  Write(enter.data(), enter.size());
  return true;
}

void TerminalSession::EnterRawMode() {
  termios raw = saved_terminal.mode;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_fd_, TCSADRAIN, &raw);
}

void TerminalSession::Stop() {
  if (!active_) return;
  if (!suspended_) RestoreSavedTerminal();
  saved_terminal.armed = 0;
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kHandledSignals[i], &saved_terminal.previous[i], nullptr);
  }
  if (resize_fd_ >= 0) close(resize_fd_);
  resize_fd_ = -1;
  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  sigprocmask(SIG_UNBLOCK, &winch, nullptr);
  active_ = false;
  suspended_ = false;
}

void TerminalSession::Suspend() {
  if (!active_ || suspended_) return;
  RestoreSavedTerminal();
  // A child inherits the signal mask: it must see its own resizes.
  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  sigprocmask(SIG_UNBLOCK, &winch, nullptr);
  suspended_ = true;
}

void TerminalSession::Resume() {
  if (!active_ || !suspended_) return;
  // The mode given back at the end stays the one found at Start, whatever
  // the child left behind.
  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  sigprocmask(SIG_BLOCK, &winch, nullptr);
  saved_terminal.armed = 1;
  suspended_ = false;
  EnterRawMode();
  const std::string enter = strings_.enter_screen + strings_.reset_attributes + "\x1b[H\x1b[2J";
  Write(enter.data(), enter.size());
}

void TerminalSession::Write(const char* data, std::size_t size) {
  if (active_ && !suspended_) WriteAll(out_fd_, data, size);
}

TerminalSize TerminalSession::Size() {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0) return {};
  return TerminalSize{ws.ws_row, ws.ws_col};
}

bool TerminalSession::ResizeSeen() {
  if (resize_fd_ < 0) return false;
  bool seen = false;
  signalfd_siginfo info;
  while (read(resize_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) seen = true;
  return seen;
}

}  // namespace kvt::host
