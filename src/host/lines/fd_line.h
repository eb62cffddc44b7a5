// The part every descriptor-backed line shares: reads ahead of the system
// (ReadAhead), non-blocking writes, and the end of the far side. A read that finds the peer gone
// (end of file, a hung-up pty or tty, a reset connection) closes the line for good, so the idle
// wait is never woken again by a dead descriptor. A line that gives its descriptor up for a while
// (a tty device released to a child program) holds none meanwhile: it reads nothing, takes no
// writes and has nothing to wait on.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "host/lines/line.h"
#include "host/lines/read_ahead.h"
#include "host/lines/unique_fd.h"

namespace kvt::host {

class FdLine : public Line {
 public:
  bool HasWire() const override { return false; }
  // -1 once the line is closed, and while it holds no descriptor.
  int WaitFd() const override { return Reading() ? fd_.get() : -1; }
  // Input is read ahead on a thread of its own (ReadAhead): its signal.
  int ReadWaitFd() const override { return Reading() ? ahead_->WaitFd() : -1; }
  int InputFd() const override { return Reading() ? ahead_->DirectFd() : -1; }
  // 0 when nothing has arrived, and always after the line closed or while
  // it holds no descriptor.
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  // Once the line is closed the bytes are taken and dropped, as a wire
  // with nobody at its end would, so senders never wait on a dead line.
  // While it holds no descriptor none are taken.
  std::size_t Write(std::span<const std::uint8_t> data) override;
  bool Closed() const override { return closed_; }
  // The errno text of the read or write that found the far side gone, or
  // EndedReason() when it ended with an end of file, or the text the line
  // was closed with.
  std::string ClosedReason() const override;
  bool PeerAbsent() const override { return Reading() && ahead_->PeerAbsent(); }
  // Gave its descriptor up (Suspend) and has not closed.
  bool Released() const override { return !closed_ && !ahead_; }
  // Now, while the read-ahead buffer holds bytes or an end the line has
  // not taken: the idle wait must not rely on its signal alone, which a
  // look that found the buffer empty may have read quiet already.
  Nanos WakeAt() const override;
  // A pty master: what its slave's input holds; a tty or a socket: its
  // output queue.
  std::size_t Untaken() const override;

  // A line without a wire has no format, no modem lines and no break; the
  // backends that have them override these.
  void SetFormat(const LineFormat& /*format*/) override {}
  void SetModemControl(bool /*dtr*/, bool /*rts*/) override {}
  ModemStatus GetModemStatus() override { return ModemStatus{}; }
  void SetBreak(bool /*on*/) override {}

  std::string Name() const override { return name_; }

 protected:
  // slave_path: for a pty master, its slave's path (see ReadAhead).
  FdLine(UniqueFd fd, std::string name, const std::string& slave_path = {});

  // -1 while the line holds no descriptor.
  int fd() const { return fd_.get(); }
  // Marks the far side gone, with the errno that showed it (0: an end of
  // file); OnClosed runs once.
  void MarkClosed(int error);
  // The same with the reason in words, for an end no errno tells alone.
  void MarkClosed(std::string reason);
  // Stops reading ahead, the thread joined so nothing reads the descriptor
  // any more, and hands the descriptor over; what was read ahead and not
  // taken is dropped. The line holds no descriptor until Resume. Returns
  // an invalid descriptor when it held none.
  UniqueFd Suspend();
  // Carries the line on fd from now on, read ahead afresh.
  void Resume(UniqueFd fd);
  // An end of file, in a few words for the user.
  virtual std::string EndedReason() const { return "end of file"; }
  virtual void OnClosed() {}
  // One write attempt; a socket overrides it to avoid SIGPIPE.
  virtual ssize_t WriteSome(const std::uint8_t* data, std::size_t size);

 private:
  // Open, with a descriptor that is read ahead.
  bool Reading() const { return !closed_ && ahead_; }

  UniqueFd fd_;
  std::string name_;
  bool closed_ = false;
  int close_error_ = 0;
  std::string close_text_;            // MarkClosed with a reason
  std::unique_ptr<ReadAhead> ahead_;  // ends before fd_ closes; none while suspended
};

}  // namespace kvt::host
