// A scripted line for tests: the outside world as a test wants it. Bytes
// arrive at chosen times of the fake clock, the test sets CTS and the other
// modem lines, and everything the system does to the line is recorded: the
// bytes sent with their times, the formats, DTR and RTS, the break, and
// the line given up and taken back around a child program. It can pose as
// a line with a wire (paced by the UART) or without one.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/clock/clock.h"
#include "host/lines/line.h"

namespace kvt::host {

class FakeLine final : public Line {
 public:
  struct SentByte {
    Nanos at;
    std::uint8_t byte;
  };
  struct Event {
    enum class Kind { kFormat, kModemControl, kBreak, kRelease, kReacquire };
    Nanos at;
    Kind kind;
    LineFormat format;  // kFormat
    bool dtr = false;   // kModemControl
    bool rts = false;
    bool on = false;  // kBreak; kReacquire: it succeeded
  };

  FakeLine(FakeClock& clock, bool has_wire) : clock_(clock), wire_(has_wire) {}

  // Script: bytes that become readable at the given fake time.
  void Arrive(Nanos at, std::span<const std::uint8_t> bytes);
  void Arrive(Nanos at, std::string_view text);
  void SetModemStatus(ModemStatus status) { status_ = status; }
  void SetCts(bool on) { status_.cts = on; }
  // How many more bytes Write takes; unlimited by default.
  void SetWriteRoom(std::size_t room) { write_room_ = room; }
  // The far side ends, for the reason given.
  void Close(std::string reason = {}) {
    closed_ = true;
    closed_reason_ = std::move(reason);
  }
  // The next Reacquire fails, and the line is closed for the reason given.
  void FailReacquire(std::string reason) { reacquire_failure_ = std::move(reason); }
  // Poses as a pty nobody holds open on its other side.
  void SetPeerAbsent(bool absent) { peer_absent_ = absent; }
  void SetDetail(std::string detail) { detail_ = std::move(detail); }

  // Record.
  const std::vector<SentByte>& sent() const { return sent_; }
  std::string SentText() const;
  const std::vector<Event>& events() const { return events_; }
  std::size_t waiting() const { return arrivals_.size(); }
  const LineFormat& format() const { return format_; }
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  bool break_on() const { return break_; }
  int releases() const { return releases_; }
  int reacquires() const { return reacquires_; }
  void ClearRecord() {
    sent_.clear();
    events_.clear();
  }

  bool HasWire() const override { return wire_; }
  int WaitFd() const override { return -1; }
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  std::size_t Write(std::span<const std::uint8_t> data) override;
  bool Closed() const override { return closed_; }
  std::string ClosedReason() const override { return closed_ ? closed_reason_ : std::string(); }
  bool PeerAbsent() const override { return peer_absent_; }
  // Poses as a device kvt opened by its path: while released it reads
  // nothing (arrivals wait) and takes no writes.
  void Release() override;
  bool Reacquire() override;
  bool Released() const override { return released_; }
  void SetFormat(const LineFormat& format) override;
  void SetModemControl(bool dtr, bool rts) override;
  ModemStatus GetModemStatus() override { return status_; }
  void SetBreak(bool on) override;
  Nanos WakeAt() const override;
  std::string Name() const override { return "fake"; }
  std::string Detail() const override { return detail_; }

 private:
  struct Arrival {
    Nanos at;
    std::uint8_t byte;
  };

  FakeClock& clock_;
  bool wire_;
  std::deque<Arrival> arrivals_;  // in time order
  ModemStatus status_{};
  std::size_t write_room_ = std::numeric_limits<std::size_t>::max();
  bool closed_ = false;
  std::string closed_reason_;
  bool peer_absent_ = false;
  bool released_ = false;
  int releases_ = 0;
  int reacquires_ = 0;
  std::string reacquire_failure_;  // empty: the next Reacquire succeeds
  std::string detail_;
  std::vector<SentByte> sent_;
  std::vector<Event> events_;
  LineFormat format_{};
  bool dtr_ = false, rts_ = false, break_ = false;
};

}  // namespace kvt::host
