// A peer that echoes everything, with small buffers of its own, as cat on
// the far side of a pty: it takes more output only while it can hand back
// its answer. The driver sends in bulk and reads what comes back; the two
// must never end up waiting for each other.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "host/absent_parts.h"
#include "host/clock/clock.h"
#include "host/dos/posix_dos.h"
#include "host/lines/plain_line.h"
#include "host/uart/uart.h"
#include "serial/driver_setup.h"
#include "serial/transmit.h"
#include "serial/uart_driver.h"
#include "system/system.h"

namespace kvt {
namespace {

class EchoLine final : public host::PlainLine {
 public:
  // The pty's buffer each way; the peer copies from one to the other at
  // its own pace, and only while the way back has room.
  static constexpr std::size_t kBuffer = 4 * 1024;
  static constexpr host::Nanos kPerByte = 4 * host::kMicro;

  explicit EchoLine(host::Clock& clock) : clock_(clock) {}

  std::size_t Read(std::span<std::uint8_t> buffer) override {
    Echo();
    std::size_t n = 0;
    while (n < buffer.size() && !back_.empty()) {
      buffer[n++] = back_.front();
      back_.pop_front();
    }
    return n;
  }
  std::size_t Write(std::span<const std::uint8_t> data) override {
    Echo();
    std::size_t n = 0;
    while (n < data.size() && to_peer_.size() < kBuffer) to_peer_.push_back(data[n++]);
    return n;
  }
  host::Nanos WakeAt() const override {
    return back_.empty() && to_peer_.empty() ? host::kNoDeadline : 0;
  }
  std::string Name() const override { return "echo"; }

 private:
  void Echo() {
    const host::Nanos now = clock_.Now();
    while (last_ + kPerByte <= now && !to_peer_.empty() && back_.size() < kBuffer) {
      back_.push_back(to_peer_.front());
      to_peer_.pop_front();
      last_ += kPerByte;
    }
    if (to_peer_.empty() || back_.size() >= kBuffer) last_ = now;
  }

  host::Clock& clock_;
  host::Nanos last_ = 0;
  std::deque<std::uint8_t> to_peer_;
  std::deque<std::uint8_t> back_;
};

struct EchoRig {
  EchoRig() { StartDriver(sys); }
  host::FakeClock clock;
  host::Machine machine{clock};
  EchoLine line{clock};
  host::Uart uart{machine, line, host::UartModel::k16550A, 0x3F8, 4};
  host::GivenUartOpener port_opener{uart};
  host::PosixDos dos{machine, {}, {}};
  host::VideoMemory video;
  host::AbsentParts absent;
  System sys{Host{.clock = clock,
                  .machine = machine,
                  .dos = dos,
                  .video = video,
                  .keyboard = absent.keyboard,
                  .status = absent.status,
                  .charset = absent.charset,
                  .port_opener = port_opener,
                  .uart = &uart}};
};

// Twice the host's output buffer goes out and comes back whole and
// in order, with each flow mode.
TEST(EchoPeerTest, BulkSendingAndReadingTheEchoNeverDeadlocks) {
  constexpr std::size_t kBytes = 2 * host::Uart::kOutputBufferSize;
  for (const char* flow : {"XN", "XH"}) {
    SCOPED_TRACE(flow);
    EchoRig rig;
    ASSERT_TRUE(ApplySettings(rig.sys, flow));
    std::vector<std::uint8_t> received;
    received.reserve(kBytes);
    std::size_t sent = 0;
    int idle_rounds = 0;
    while (received.size() < kBytes && idle_rounds < 10'000) {
      bool moved = false;
      for (int i = 0; i < 512 && sent < kBytes; ++i) {
        SendByte(rig.sys, static_cast<std::uint8_t>(sent++ * 7));
        moved = true;
      }
      while (const std::optional<std::uint8_t> b = ReadReceived(rig.sys)) {
        received.push_back(*b);
        moved = true;
      }
      idle_rounds = moved ? 0 : idle_rounds + 1;
      if (moved) {
        rig.machine.MarkProgress();
      } else {
        rig.machine.Idle();
      }
    }
    ASSERT_EQ(received.size(), kBytes) << "sent " << sent;
    for (std::size_t i = 0; i < kBytes; ++i) {
      ASSERT_EQ(received[i], static_cast<std::uint8_t>(i * 7)) << i;
    }
  }
}

}  // namespace
}  // namespace kvt
