// The user's terminal while kvt runs: raw mode for the keyboard, the
// alternate screen for the renderer, and the promise to give the terminal
// back as it was on every way out (normal exit, SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, and the crashes SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT).
// A stop (SIGTSTP) gives the terminal back before the process stops, as on
// the way out; when the process continues in the foreground, the session
// takes it again and the renderer draws everything anew.
//
// The signal handlers need the saved terminal mode and the reset string
// without any object to reach them through: that record, with the table of
// exclusively held ttys beside it (process_exit.h), is the state the signal
// handlers restore and the program's only mutable global, written only while
// no handler can run and read only by async-signal-safe code (write(2),
// tcsetattr(3), ioctl(2)). One session is active at a time.
#pragma once

#include <string>

#include "host/video/terminal_io.h"

namespace kvt::host {

class TerminalSession final : public TerminalIo {
 public:
  // in_fd is read by the keyboard; out_fd gets the drawing. Usually 0 and 1.
  TerminalSession(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}
  ~TerminalSession() override { Stop(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Saves the terminal mode, installs the handlers, enters raw mode and the
  // alternate screen. Returns false with a one-line reason (not a terminal,
  // another session active) and changes nothing then.
  bool Start(std::string& error);
  // Gives the terminal back, a child program that still holds it ended
  // first; also done by the destructor. Idempotent.
  void Stop();
  bool active() const { return active_; }

  int in_fd() const { return in_fd_; }
  int out_fd() const { return out_fd_; }

  void Write(const char* data, std::size_t size) override;
  TerminalSize Size() override;
  const TerminalStrings& strings() const override { return strings_; }
  int redraw_fd() const override { return redraw_fd_; }
  bool RedrawDue() override;
  void Suspend() override;
  void Resume() override;

 private:
  void TakeTerminal();
  void TakeBack();

  int in_fd_;
  int out_fd_;
  int redraw_fd_ = -1;  // SIGWINCH and SIGCONT, read instead of handled
  bool active_ = false;
  bool suspended_ = false;
  TerminalStrings strings_;
};

// Gives the terminal of the active session back as the signal handlers do
// (a running child program ended and the foreground taken back, the reset
// string written, the saved mode put back), once; nothing when no session
// holds the terminal. Async-signal-safe, for a way out that ends the
// process from wherever it is (the run-time limit's watchdog).
void RestoreTerminalNow();

}  // namespace kvt::host
