// A recorder in front of a tty line's terminal calls, for what a pty cannot
// show: a break, the modem lines of a port with a wire.
#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/lines/tty_control.h"

namespace kvt::host::testing {

// Records the terminal calls of a line. With modem_bits set it plays a
// port with a wire whose inputs read those bits, so the calls for DTR, RTS
// and the status can be checked on a pty; everything else goes to the pty.
class RecordingControl : public TtyControl {
 public:
  RecordingControl(std::shared_ptr<std::vector<std::string>> log, std::optional<int> modem_bits,
                   std::shared_ptr<termios> last_set = nullptr)
      : log_(std::move(log)), modem_bits_(modem_bits), last_set_(std::move(last_set)) {}

  int SetAttributes(int fd, const termios& attributes) override {
    if (last_set_) *last_set_ = attributes;
    return TtyControl::SetAttributes(fd, attributes);
  }

  int GetModemBits(int fd, int& bits) override {
    log_->push_back("TIOCMGET");
    if (!modem_bits_) return TtyControl::GetModemBits(fd, bits);
    bits = *modem_bits_;
    return 0;
  }
  int SetModemBits(int fd, int bits) override {
    log_->push_back("TIOCMBIS" + Names(bits));
    return modem_bits_ ? 0 : TtyControl::SetModemBits(fd, bits);
  }
  int ClearModemBits(int fd, int bits) override {
    log_->push_back("TIOCMBIC" + Names(bits));
    return modem_bits_ ? 0 : TtyControl::ClearModemBits(fd, bits);
  }
  int SetBreak(int fd, bool on) override {
    log_->push_back(on ? "TIOCSBRK" : "TIOCCBRK");
    return TtyControl::SetBreak(fd, on);
  }

 private:
  static std::string Names(int bits) {
    std::string names;
    if (bits & TIOCM_DTR) names += " DTR";
    if (bits & TIOCM_RTS) names += " RTS";
    return names;
  }

  std::shared_ptr<std::vector<std::string>> log_;
  std::optional<int> modem_bits_;
  std::shared_ptr<termios> last_set_;
};

}  // namespace kvt::host::testing
