// A host line behind the emulated UART: a tty device, a pty, a spawned
// command, a TCP device server, a loopback, or a scripted fake in tests.
// Every operation is non-blocking; the UART decides when to call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/clock/clock.h"

namespace kvt::host {

enum class Parity : std::uint8_t { kNone, kOdd, kEven };

struct LineFormat {
  std::uint32_t baud = 9600;
  std::uint8_t data_bits = 8;  // 5 to 8
  Parity parity = Parity::kNone;
  std::uint8_t stop_bits = 1;  // 1 or 2
  bool operator==(const LineFormat&) const = default;
};

struct ModemStatus {
  bool cts = true;
  bool dsr = true;
  bool dcd = true;
  bool ri = false;
};

class Line {
 public:
  virtual ~Line() = default;

  // A line with a wire carries bytes at its programmed rate and has modem
  // lines that can be read (a tty device where TIOCMGET works). The UART
  // paces such a line; a line without a wire hands its bytes over at the
  // system's receive polls.
  virtual bool HasWire() const = 0;
  // The descriptor to wait on for input and output readiness, or -1.
  virtual int WaitFd() const = 0;
  // The one to wait on for input, when the line has one of its own.
  virtual int ReadWaitFd() const { return WaitFd(); }
  // One more to wait on for input, when Read reads it directly while
  // nothing is buffered (see ReadAhead); -1 when there is none.
  virtual int InputFd() const { return -1; }
  // Takes what has arrived, up to the buffer's size; 0 when nothing has.
  virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
  // Offers bytes to the host; returns how many it took (possibly 0).
  virtual std::size_t Write(std::span<const std::uint8_t> data) = 0;
  // The far side went away (an exec: command ended, a TCP peer closed): the
  // line carries nothing more.
  virtual bool Closed() const = 0;
  // Why the far side ended, in a few words for the user ("command exited
  // with status 1", "connection closed by the peer"), once Closed() holds;
  // empty before.
  virtual std::string ClosedReason() const { return {}; }
  // A line that stays usable while nobody is on its far side (a pty whose
  // other side no program holds open): another program may open it again,
  // so it is not Closed(), but nothing arrives until one does.
  virtual bool PeerAbsent() const { return false; }

  // Bytes written that the far side has not taken yet, as far as the host
  // can tell (what waits in a pty for the program on its slave, in a tty's
  // or a socket's output queue); 0 when it cannot tell. The line's end
  // waits for them: a pty drops what its slave has not read when it closes.
  virtual std::size_t Untaken() const { return 0; }

  // Gives the line up for another program while a child runs: a device
  // kvt opened by its path is closed, so the child may open it. Lines kvt
  // made itself (a pty, a command, a connection, a loopback) have nobody
  // else to hand over to and keep running. While released the line reads
  // nothing, takes no writes, has no descriptor to wait on and is not
  // Closed(); what is set on it (format, modem control, break) is kept
  // for Reacquire.
  virtual void Release() {}
  // Takes the released line back with the checks of the first open, and
  // puts back the format, modem control and break last set. Returns true
  // when the line carries bytes again (at once for a line that was not
  // released); false when it cannot, and the line is Closed() from then
  // on with ClosedReason() saying why.
  virtual bool Reacquire() { return true; }
  // Between Release and Reacquire of a line that gave itself up.
  virtual bool Released() const { return false; }

  virtual void SetFormat(const LineFormat& format) = 0;
  virtual void SetModemControl(bool dtr, bool rts) = 0;
  // Lines without modem lines report CTS, DSR and DCD on.
  virtual ModemStatus GetModemStatus() = 0;
  virtual void SetBreak(bool on) = 0;

  // When the line will have input that its descriptor does not announce
  // (a loopback holding bytes, a scripted fake's next arrival); the idle
  // wait ends then. Lines whose descriptor tells everything keep the default.
  virtual Nanos WakeAt() const { return kNoDeadline; }

  // The spec the line was opened from, for messages.
  virtual std::string Name() const = 0;
  // What the user needs beyond the spec to reach the line's far side: a
  // pty's slave path. Empty for most lines.
  virtual std::string Detail() const { return {}; }
};

}  // namespace kvt::host
