#include "host/lines/fd_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "host/lines/transient_error.h"

namespace kvt::host {

FdLine::FdLine(UniqueFd fd, std::string name, const std::string& slave_path)
    : fd_(std::move(fd)),
      name_(std::move(name)),
      ahead_(std::make_unique<ReadAhead>(fd_.get(), slave_path)) {}

std::size_t FdLine::Read(std::span<std::uint8_t> buffer) {
  if (!Reading() || buffer.empty()) return 0;
  const std::size_t n = ahead_->Take(buffer);
  if (n > 0) return n;
  // End of file, EIO from a pty whose other side closed, a reset
  // connection: the far side is gone.
  if (ahead_->Ended()) MarkClosed(ahead_->EndError());
  return 0;
}

Nanos FdLine::WakeAt() const {
  return Reading() && ahead_->Pending() ? 0 : kNoDeadline;
}

std::size_t FdLine::Write(std::span<const std::uint8_t> data) {
  if (closed_) return data.size();
  if (!ahead_ || data.empty()) return 0;
  ssize_t n = WriteSome(data.data(), data.size());
  if (n >= 0) return static_cast<std::size_t>(n);
  if (TransientError(errno)) return 0;
  MarkClosed(errno);
  return data.size();
}

std::size_t FdLine::Untaken() const {
  if (!Reading() || PeerAbsent()) return 0;
  int queued = 0;
  // A pty's own queue is empty as soon as a byte is written: the byte waits
  // in its slave's input, which a descriptor of the slave can count.
  const int slave = ::ioctl(fd_.get(), TIOCGPTPEER, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave >= 0) {
    if (::ioctl(slave, FIONREAD, &queued) != 0) queued = 0;
    ::close(slave);
  } else if (::ioctl(fd_.get(), TIOCOUTQ, &queued) != 0) {
    queued = 0;
  }
  return queued > 0 ? static_cast<std::size_t>(queued) : 0;
}

ssize_t FdLine::WriteSome(const std::uint8_t* data, std::size_t size) {
  return ::write(fd_.get(), data, size);
}

std::string FdLine::ClosedReason() const {
  if (!closed_) return {};
  if (!close_text_.empty()) return close_text_;
  return close_error_ != 0 ? std::string(std::strerror(close_error_)) : EndedReason();
}

void FdLine::MarkClosed(int error) {
  if (closed_) return;
  closed_ = true;
  close_error_ = error;
  OnClosed();
}

void FdLine::MarkClosed(std::string reason) {
  if (closed_) return;
  close_text_ = std::move(reason);
  MarkClosed(0);
}

UniqueFd FdLine::Suspend() {
  // The thread reads fd_ until it is joined here; only then may the
  // descriptor close, or its number be reused under a read in flight.
  ahead_.reset();
  return std::move(fd_);
}

void FdLine::Resume(UniqueFd fd) {
  fd_ = std::move(fd);
  ahead_ = std::make_unique<ReadAhead>(fd_.get());
}

}  // namespace kvt::host
