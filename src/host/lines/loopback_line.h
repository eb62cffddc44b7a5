// The loopback line: what is sent comes back, as with a loopback plug on the
// port but without a wire, so it is as fast as the system can take it. The
// line holds up to 64 KiB in flight; a write finds room only for what fits.
#pragma once

#include "host/lines/line.h"
#include "host/uart/byte_queue.h"

namespace kvt::host {

class LoopbackLine final : public Line {
 public:
  static constexpr std::size_t kCapacity = std::size_t{1} << 16;

  LoopbackLine() : held_(kCapacity) {}

  bool HasWire() const override { return false; }
  int WaitFd() const override { return -1; }
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  std::size_t Write(std::span<const std::uint8_t> data) override;
  bool Closed() const override { return false; }
  void SetFormat(const LineFormat& format) override { format_ = format; }
  void SetModemControl(bool, bool) override {}
  ModemStatus GetModemStatus() override { return ModemStatus{}; }
  void SetBreak(bool) override {}
  // Bytes held are input at once; there is no descriptor to announce them.
  Nanos WakeAt() const override { return held_.empty() ? kNoDeadline : 0; }
  std::string Name() const override { return "loopback"; }

  const LineFormat& format() const { return format_; }

 private:
  ByteQueue held_;
  LineFormat format_{};
};

}  // namespace kvt::host
