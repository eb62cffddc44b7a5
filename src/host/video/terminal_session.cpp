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

// Read from a descriptor rather than handled: a resize, and the end of a
// stop.
constexpr int kRedrawSignals[] = {SIGWINCH, SIGCONT};

// The saved terminal, for the signal handlers and the exit hook.
struct SavedTerminal {
  int in_fd = -1;   // whose mode was saved
  int out_fd = -1;  // where the reset string goes
  termios mode{};
  char reset[256] = {};
  std::size_t reset_size = 0;
  volatile sig_atomic_t armed = 0;
  // The terminal is lent to a child program, which may leave any mode and
  // screen behind: the ways out put the saved ones back all the same.
  volatile sig_atomic_t lent = 0;
  struct sigaction previous[kExitSignalCount] = {};
  struct sigaction previous_stop = {};
  bool stop_handled = false;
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
// once. With lent_too, also while the terminal is lent to a child: for the
// ways out, once the child has been ended and the terminal's foreground
// is kvt's again.
void RestoreSavedTerminal(bool lent_too = false) {
  if (!saved_terminal.armed && !(lent_too && saved_terminal.lent)) return;
  saved_terminal.armed = 0;
  saved_terminal.lent = 0;
  int saved_errno = errno;
  WriteAll(saved_terminal.out_fd, saved_terminal.reset, saved_terminal.reset_size);
  tcsetattr(saved_terminal.in_fd, TCSADRAIN, &saved_terminal.mode);
  errno = saved_errno;
}

void OnFatalSignal(int signal_number) {
  EndChildNow();
  ReleaseExclusiveDevices();
  RestoreSavedTerminal(true);
  // The default action ends the process as the signal would have (exit
  // status, core dump).
  RaiseWithDefaultAction(signal_number);
}

// Async-signal-safe: gives the terminal back and stops as the signal would
// have; the session takes the terminal again when it reads the SIGCONT.
void OnStopSignal(int signal_number) {
  int saved_errno = errno;
  RestoreSavedTerminal();
  RaiseWithDefaultAction(signal_number);  // stopped here until continued
  struct sigaction again {};
  again.sa_handler = OnStopSignal;
  again.sa_flags = SA_RESTART;
  sigemptyset(&again.sa_mask);
  sigaction(signal_number, &again, nullptr);
  errno = saved_errno;
}

sigset_t RedrawSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kRedrawSignals) sigaddset(&set, s);
  return set;
}

void BlockRedrawSignals(int how) {
  sigset_t set = RedrawSignals();
  sigprocmask(how, &set, nullptr);
}

void OnExit() {
  EndChildNow();
  ReleaseExclusiveDevices();
  RestoreSavedTerminal(true);
}

}  // namespace

void RestoreTerminalNow() {
  EndChildNow();
  RestoreSavedTerminal(true);
}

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
  for (int i = 0; i < kExitSignalCount; ++i) {
    sigaction(kExitSignals[i], &action, &saved_terminal.previous[i]);
  }
  if (!saved_terminal.exit_hook_installed) {
    std::atexit(OnExit);
    saved_terminal.exit_hook_installed = true;
  }

  // Stops give the terminal back first, unless whoever started kvt wants
  // them ignored.
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  stop.sa_flags = SA_RESTART;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, nullptr, &saved_terminal.previous_stop);
  saved_terminal.stop_handled = saved_terminal.previous_stop.sa_handler != SIG_IGN;
  if (saved_terminal.stop_handled) sigaction(SIGTSTP, &stop, nullptr);

  // Resizes and continues arrive as a readable descriptor, so the idle wait
  // wakes for them without a handler.
  sigset_t redraw = RedrawSignals();
  BlockRedrawSignals(SIG_BLOCK);
  redraw_fd_ = signalfd(-1, &redraw, SFD_NONBLOCK | SFD_CLOEXEC);

  active_ = true;
  suspended_ = false;
  TakeTerminal();
  return true;
}

// Raw mode, the promise to give the terminal back, and the alternate
// screen, cleared.
void TerminalSession::TakeTerminal() {
  termios raw = saved_terminal.mode;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_fd_, TCSADRAIN, &raw);
  saved_terminal.armed = 1;
  const std::string enter = strings_.enter_screen + strings_.reset_attributes + "\x1b[H\x1b[2J";
  Write(enter.data(), enter.size());
}

void TerminalSession::Stop() {
  if (!active_) return;
  EndChildNow();
  RestoreSavedTerminal(true);
  saved_terminal.armed = 0;
  saved_terminal.lent = 0;
  for (int i = 0; i < kExitSignalCount; ++i) {
    sigaction(kExitSignals[i], &saved_terminal.previous[i], nullptr);
  }
  if (saved_terminal.stop_handled) sigaction(SIGTSTP, &saved_terminal.previous_stop, nullptr);
  saved_terminal.stop_handled = false;
  if (redraw_fd_ >= 0) close(redraw_fd_);
  redraw_fd_ = -1;
  BlockRedrawSignals(SIG_UNBLOCK);
  active_ = false;
  suspended_ = false;
}

void TerminalSession::Suspend() {
  if (!active_ || suspended_) return;
  RestoreSavedTerminal();
  saved_terminal.lent = 1;
  // A child inherits the signal mask: it must see its own resizes and
  // continues.
  BlockRedrawSignals(SIG_UNBLOCK);
  suspended_ = true;
}

void TerminalSession::Resume() {
  if (!active_ || !suspended_) return;
  // The mode given back at the end stays the one found at Start, whatever
  // the child left behind.
  BlockRedrawSignals(SIG_BLOCK);
  saved_terminal.lent = 0;
  suspended_ = false;
  TakeTerminal();
}

// Continued after a stop: raw mode and the alternate screen again. A stop
// that did not give the terminal back (SIGSTOP) may have left the shell's
// mode behind: raw mode is set either way. Continued in the background,
// setting the mode stops kvt again (SIGTTOU) until the shell brings it to
// the foreground, and nothing is drawn over the shell meanwhile.
void TerminalSession::TakeBack() {
  if (!active_ || suspended_) return;
  TakeTerminal();
}

// Nothing is drawn while the terminal is given back: to a child, or to the
// shell while kvt is stopped or in the background.
void TerminalSession::Write(const char* data, std::size_t size) {
  if (active_ && !suspended_ && saved_terminal.armed) WriteAll(out_fd_, data, size);
}

TerminalSize TerminalSession::Size() {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0) return {};
  return TerminalSize{ws.ws_row, ws.ws_col};
}

bool TerminalSession::RedrawDue() {
  if (redraw_fd_ < 0) return false;
  bool due = false;
  bool continued = false;
  signalfd_siginfo info;
  while (read(redraw_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    due = true;
    if (info.ssi_signo == SIGCONT) continued = true;
  }
  if (continued) TakeBack();
  return due;
}

}  // namespace kvt::host
