#include "host/dos/terminal_child_runner.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "host/dos/child_spawn.h"
#include "host/dos/child_wait.h"

namespace kvt::host {

namespace {

// A key typed at the terminal, seen in the machine's idle wait, so the
// serial line goes on being served while the text after a child stands.
// A key that comes as several bytes (an escape sequence) is taken whole;
// a terminal that hung up counts as the key.
class KeyPress final : public Device {
 public:
  explicit KeyPress(int fd) : fd_(fd) {}
  bool pressed() const { return pressed_; }

  void Poll(Nanos /*now*/) override {
    if (pressed_) return;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return;
    pressed_ = true;
    std::array<char, 64> bytes{};
    while ((p.revents & POLLIN) != 0 && read(fd_, bytes.data(), bytes.size()) > 0) {
      p.revents = 0;
      if (poll(&p, 1, 0) <= 0) break;
    }
  }
  void AddWaits(WaitSet& set) override { set.Add(fd_, POLLIN); }

 private:
  int fd_;
  bool pressed_ = false;
};

// Shows the text under what the child left and waits for a key there,
// with echo, line editing and the signal keys off meanwhile, so that any
// key (Ctrl-C too) only ends the wait.
void Hold(Machine& machine, TerminalSession& session, const std::string& text) {
  const int in = session.in_fd();
  termios mode{};
  const bool have_mode = tcgetattr(in, &mode) == 0;
  if (have_mode) {
    termios waiting = mode;
    waiting.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    waiting.c_cc[VMIN] = 1;
    waiting.c_cc[VTIME] = 0;
    tcsetattr(in, TCSANOW, &waiting);
  }
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(session.out_fd(), text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  KeyPress key(in);
  if (machine.Attach(key)) {
    key.Poll(0);
    while (!key.pressed()) {
      machine.Idle();
      key.Poll(0);
    }
    machine.Detach(key);
  }
  if (have_mode) tcsetattr(in, TCSANOW, &mode);
}

}  // namespace

DosResult<std::uint16_t> TerminalChildRunner::Run(const ChildCommand& command,
                                                  ChildOutput& /*output*/) {
  ChildWait wait;
  if (!wait.ok()) return {.code = ExecFailureCode(errno)};
  if (!machine_.Attach(wait)) return {.code = kDosInsufficientMemory};
  renderer_.Suspend();
  machine_.Detach(keyboard_);
  const int terminal = session_.in_fd();
  const int foreground = tcgetpgrp(terminal) == getpgrp() ? terminal : -1;
  const SpawnedChild child = SpawnChild(command, ChildSetup{.in = terminal,
                                                            .out = session_.out_fd(),
                                                            .err = session_.out_fd(),
                                                            .foreground = foreground});
  DosResult<std::uint16_t> result{.code = child.code};
  if (child.code == kDosOk) {
    wait.Watch(child.pid, foreground);
    result.value = WaitInMachine(machine_, wait);
    if (!command.hold_text.empty()) Hold(machine_, session_, command.hold_text);
  } else {
    machine_.Detach(wait);
  }
  machine_.Attach(keyboard_);
  renderer_.Resume();
  return result;
}

}  // namespace kvt::host
