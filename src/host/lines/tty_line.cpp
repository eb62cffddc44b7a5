#include "host/lines/tty_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kvt::host {

namespace {

// The device at path opened non-blocking and taken for this process alone
// (lock files, flock, exclusive mode), its attributes as found read into
// found. On failure an invalid descriptor, with why in reason.
UniqueFd TakeDevice(const std::string& path, TtyControl& control,
                    std::span<const std::string_view> lock_dirs, termios& found,
                    std::string& reason) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    reason = errno == EBUSY ? InUseReason(path, lock_dirs) : std::strerror(errno);
    return fd;
  }
  if (!isatty(fd.get())) {
    reason = "not a terminal device";
    return UniqueFd();
  }
  reason = LockDevice(fd.get(), path, control, lock_dirs);
  if (!reason.empty()) return UniqueFd();
  if (control.GetAttributes(fd.get(), found) != 0) {
    reason = std::strerror(errno);
    ReleaseDevice(fd.get(), control);
    return UniqueFd();
  }
  return fd;
}

// Puts attributes on the device taken by TakeDevice; on failure gives the
// device up again and says why in reason.
bool SetOrGiveUp(UniqueFd& fd, TtyControl& control, const termios& attributes,
                 std::string& reason) {
  if (control.SetAttributes(fd.get(), attributes) == 0) return true;
  reason = std::strerror(errno);
  ReleaseDevice(fd.get(), control);
  fd.Reset();
  return false;
}

// Field by field: termios has padding that memcmp would compare too.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace

OpenResult TtyLine::Open(const std::string& path, std::unique_ptr<TtyControl> control,
                         std::span<const std::string_view> lock_dirs) {
  termios original{};
  std::string reason;
  UniqueFd fd = TakeDevice(path, *control, lock_dirs, original, reason);
  termios raw = original;
  MakeRaw(raw);
  if (!fd.valid() || !SetOrGiveUp(fd, *control, raw, reason)) {
    return OpenResult::Failure(path, reason);
  }
  int bits = 0;
  bool has_wire = control->GetModemBits(fd.get(), bits) == 0;
  return OpenResult{std::unique_ptr<Line>(new TtyLine(std::move(fd), path, std::move(control),
                                                      lock_dirs, original, raw, has_wire)),
                    {}};
}

TtyLine::TtyLine(UniqueFd fd, const std::string& path, std::unique_ptr<TtyControl> control,
                 std::span<const std::string_view> lock_dirs, const termios& original,
                 const termios& raw, bool has_wire)
    : FdLine(std::move(fd), path),
      control_(std::move(control)),
      lock_dirs_(lock_dirs.begin(), lock_dirs.end()),
      original_(original),
      current_(raw),
      has_wire_(has_wire) {}

TtyLine::~TtyLine() {
  if (fd() < 0) return;  // released, or not taken back
  // A line still in break would hold the wire at space for the next user.
  if (in_break_) control_->SetBreak(fd(), false);
  control_->SetAttributes(fd(), original_);
  ReleaseDevice(fd(), *control_);
}

void TtyLine::Release() {
  if (Released() || Closed()) return;
  // Nothing reads the descriptor once this returns.
  UniqueFd fd = Suspend();
  // The driver has dropped DTR and RTS already; a modem on the port hangs
  // up whatever the system did last.
  if (has_wire_) control_->ClearModemBits(fd.get(), TIOCM_DTR | TIOCM_RTS);
  if (in_break_) control_->SetBreak(fd.get(), false);
  control_->SetAttributes(fd.get(), original_);
  ReleaseDevice(fd.get(), *control_);
}  // the descriptor closes here, and the flock with it

bool TtyLine::Reacquire() {
  if (!Released()) return !Closed();
  const std::vector<std::string_view> dirs(lock_dirs_.begin(), lock_dirs_.end());
  termios found{};
  std::string reason;
  UniqueFd fd = TakeDevice(Name(), *control_, dirs, found, reason);
  if (!fd.valid() || !SetOrGiveUp(fd, *control_, current_, reason)) {
    MarkClosed("cannot reopen " + Name() + ": " + reason);
    return false;
  }
  Resume(std::move(fd));
  if (modem_set_) ApplyModemControl();
  if (in_break_) control_->SetBreak(this->fd(), true);
  return true;
}

void TtyLine::SetFormat(const LineFormat& format) {
  termios wanted = current_;
  if (!ApplyLineFormat(wanted, format)) return;
  // The driver programs the UART again on every settings change; an
  // unchanged format costs no call.
  if (SameSettings(wanted, current_)) return;
  if (fd() < 0 || control_->SetAttributes(fd(), wanted) == 0) current_ = wanted;
}

void TtyLine::SetModemControl(bool dtr, bool rts) {
  modem_set_ = true;
  dtr_ = dtr;
  rts_ = rts;
  if (fd() >= 0) ApplyModemControl();
}

void TtyLine::ApplyModemControl() {
  if (!has_wire_) return;
  int on = (dtr_ ? TIOCM_DTR : 0) | (rts_ ? TIOCM_RTS : 0);
  int off = (dtr_ ? 0 : TIOCM_DTR) | (rts_ ? 0 : TIOCM_RTS);
  if (on != 0) control_->SetModemBits(fd(), on);
  if (off != 0) control_->ClearModemBits(fd(), off);
}

ModemStatus TtyLine::GetModemStatus() {
  if (fd() < 0) return ModemStatus{.cts = false, .dsr = false, .dcd = false, .ri = false};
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
  if (fd() < 0 || control_->SetBreak(fd(), on) == 0) in_break_ = on;
}

}  // namespace kvt::host
