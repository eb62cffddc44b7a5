#include "host/lines/tty_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kvt::host {

OpenResult TtyLine::Open(const std::string& path, std::unique_ptr<TtyControl> control,
                         std::span<const std::string_view> lock_dirs) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == EBUSY) return OpenResult::Failure(path, InUseReason(path, lock_dirs));
    return OpenResult::Failure(path, std::strerror(errno));
  }
  if (!isatty(fd.get())) return OpenResult::Failure(path, "not a terminal device");
  std::string in_use = LockDevice(fd.get(), path, *control, lock_dirs);
  if (!in_use.empty()) return OpenResult::Failure(path, in_use);

  termios original{};
  if (control->GetAttributes(fd.get(), original) != 0) {
    std::string reason = std::strerror(errno);
    ReleaseDevice(fd.get(), *control);
    return OpenResult::Failure(path, reason);
  }
  termios raw = original;
  MakeRaw(raw);
  if (control->SetAttributes(fd.get(), raw) != 0) {
    std::string reason = std::strerror(errno);
    ReleaseDevice(fd.get(), *control);
    return OpenResult::Failure(path, reason);
  }
  int bits = 0;
  bool has_wire = control->GetModemBits(fd.get(), bits) == 0;
  return OpenResult{std::unique_ptr<Line>(new TtyLine(std::move(fd), path, std::move(control),
                                                      original, raw, has_wire)),
                    {}};
}

TtyLine::TtyLine(UniqueFd fd, const std::string& path, std::unique_ptr<TtyControl> control,
                 const termios& original, const termios& raw, bool has_wire)
    : FdLine(std::move(fd), path),
      control_(std::move(control)),
      original_(original),
      current_(raw),
      has_wire_(has_wire) {}

TtyLine::~TtyLine() {
  // A line still in break would hold the wire at space for the next user.
  if (in_break_) control_->SetBreak(fd(), false);
  control_->SetAttributes(fd(), original_);
  ReleaseDevice(fd(), *control_);
}

namespace {
// Field by field: termios has padding that memcmp would compare too.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}
}  // namespace

void TtyLine::SetFormat(const LineFormat& format) {
  termios wanted = current_;
  if (!ApplyLineFormat(wanted, format)) return;
  // The driver programs the UART again on every settings change; an
  // unchanged format costs no call.
  if (SameSettings(wanted, current_)) return;
  if (control_->SetAttributes(fd(), wanted) == 0) current_ = wanted;
}

void TtyLine::SetModemControl(bool dtr, bool rts) {
  if (!has_wire_) return;
  int on = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int off = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  if (on != 0) control_->SetModemBits(fd(), on);
  if (off != 0) control_->ClearModemBits(fd(), off);
}

ModemStatus TtyLine::GetModemStatus() {
  if (!has_wire_) return ModemStatus{};
  int bits = 0;
  // A port that stops answering (unplugged) keeps its last known state;
  // the next read finds it gone and closes the line.
  if (control_->GetModemBits(fd(), bits) != 0) return last_status_;
  last_status_ = ModemStatus{
      .cts = (bits & TIOCM_CTS) != 0,
      .dsr = (bits & TIOCM_DSR) != 0,
      .dcd = (bits & TIOCM_CAR) != 0,
      .ri = (bits & TIOCM_RNG) != 0,
  };
  return last_status_;
}

void TtyLine::SetBreak(bool on) {
  if (control_->SetBreak(fd(), on) == 0) in_break_ = on;
}

}  // namespace kvt::host
