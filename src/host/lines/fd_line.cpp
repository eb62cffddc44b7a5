#include "host/lines/fd_line.h"

#include <unistd.h>

#include <cerrno>

#include "host/lines/transient_error.h"

namespace kvt::host {

FdLine::FdLine(UniqueFd fd, std::string name)
    : fd_(std::move(fd)), name_(std::move(name)), ahead_(std::make_unique<ReadAhead>(fd_.get())) {}

std::size_t FdLine::Read(std::span<std::uint8_t> buffer) {
  if (closed_ || buffer.empty()) return 0;
  const std::size_t n = ahead_->Take(buffer);
  if (n > 0) return n;
  // End of file, EIO from a pty whose other side closed, a reset
  // connection: the far side is gone.
  if (ahead_->Ended()) MarkClosed();
  return 0;
}

Nanos FdLine::WakeAt() const {
  return !closed_ && ahead_->Pending() ? 0 : kNoDeadline;
}

std::size_t FdLine::Write(std::span<const std::uint8_t> data) {
  if (closed_) return data.size();
  if (data.empty()) return 0;
  ssize_t n = WriteSome(data.data(), data.size());
  if (n >= 0) return static_cast<std::size_t>(n);
  if (TransientError(errno)) return 0;
  MarkClosed();
  return data.size();
}

ssize_t FdLine::WriteSome(const std::uint8_t* data, std::size_t size) {
  return ::write(fd_.get(), data, size);
}

void FdLine::MarkClosed() {
  if (closed_) return;
  closed_ = true;
  OnClosed();
}

}  // namespace kvt::host
