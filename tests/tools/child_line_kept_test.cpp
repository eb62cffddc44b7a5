// A child run with the serial line kept, on a wire at 115200 baud with a
// peer that keeps sending: while the child runs, the interrupt handler goes
// on filling the receive ring, and with RTS/CTS the peer is stopped before
// it overflows, so everything it sent is read afterwards, in order. Without
// flow control what the ring cannot hold is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "host/lines/fake_line.h"
#include "host/uart/uart.h"
#include "serial/driver_setup.h"
#include "serial/uart_driver.h"
#include "system/system.h"
#include "tools/dos_shell.h"
#include "tools/scripted_child.h"
#include "widgets/dialogs.h"

namespace kvt::testing {
namespace {

using Kind = host::FakeLine::Event::Kind;

// The tail of a command line the child is given: "/C DIR".
CommandTail ListingTail() {
  static constexpr std::uint8_t kDir[] = {'D', 'I', 'R'};
  return CommandLineTail(kDir);
}

// The far end of the wire: its data at the line's rate, one character
// time apart, and when it obeys flow control only while it sees RTS on,
// as a modem looks at CTS before each character. It commits a character a
// little ahead of its time, as a sender's own buffer does, so a few may
// still come after RTS drops.
class PacedPeer final : public host::Device {
 public:
  static constexpr host::Nanos kLead = host::kMilli;

  PacedPeer(host::Machine& machine, host::FakeLine& line, host::Nanos char_time, std::string data,
            bool obeys_rts)
      : machine_(machine),
        line_(line),
        char_time_(char_time),
        data_(std::move(data)),
        obeys_rts_(obeys_rts) {
    machine_.Attach(*this);
  }
  ~PacedPeer() override { machine_.Detach(*this); }
  PacedPeer(const PacedPeer&) = delete;
  PacedPeer& operator=(const PacedPeer&) = delete;

  void Poll(host::Nanos now) override {
    next_at_ = std::max(next_at_, now);
    while (Sending() && next_at_ <= now + kLead) {
      line_.Arrive(next_at_, std::string_view(&data_[sent_], 1));
      ++sent_;
      next_at_ += char_time_;
    }
  }
  void AddWaits(host::WaitSet& set) override {
    if (Sending()) set.WakeAt(next_at_ - kLead);
  }

  std::size_t sent() const { return sent_; }

 private:
  bool Sending() const { return sent_ < data_.size() && (!obeys_rts_ || line_.rts()); }

  host::Machine& machine_;
  host::FakeLine& line_;
  host::Nanos char_time_;
  std::string data_;
  bool obeys_rts_;
  std::size_t sent_ = 0;
  host::Nanos next_at_ = 0;
};

// The system on COM1 with a wire, its DOS's execute call played by the test.
struct WireRig {
  WireRig() { StartDriver(sys); }

  host::FakeClock clock;
  host::Machine machine{clock};
  host::FakeLine line{clock, true};
  host::Uart uart{machine, line, host::UartModel::k16550A, 0x3F8, 4};
  host::GivenUartOpener port_opener{uart};
  host::PosixDos posix{machine, {}, {}};
  ObservedDos dos{posix};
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

// 100 KB in which a lost, doubled or moved byte shows.
std::string Data() {
  std::string data(std::size_t{100} * 1024, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) {
    data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  }
  return data;
}

struct Outcome {
  std::string received;
  std::size_t ring_at_end_of_child = 0;
  bool rts_at_end_of_child = true;
  int rts_drops_during_child = 0;
};

// Runs a five-second child with the line kept, then reads what arrives,
// serving the peer, until it has all been sent and nothing more comes.
Outcome RunChildUnderTheStream(const char* settings, bool obeys_rts) {
  WireRig rig;
  EXPECT_TRUE(ApplySettings(rig.sys, settings));
  const std::string data = Data();
  PacedPeer peer(rig.machine, rig.line, rig.uart.CharacterTime(), data, obeys_rts);
  ScriptedChild child(rig.dos, rig.line);
  Outcome out;
  child.while_running = [&] {
    rig.line.ClearRecord();
    // The host waits for the child in the machine's idle loop.
    rig.machine.WaitUntil(rig.clock.Now() + 5 * host::kSecond);
    out.ring_at_end_of_child = rig.sys.serial.receive_ring.count;
    out.rts_at_end_of_child = rig.line.rts();
    for (const auto& e : rig.line.events()) {
      if (e.kind == Kind::kModemControl && e.dtr && !e.rts) ++out.rts_drops_during_child;
    }
  };
  SaveScreen(rig.sys);
  RunChild(rig.sys, kChildKeepLine, ListingTail());
  EXPECT_EQ(child.calls.size(), 1u);
  // Far more than the rest needs at the line's rate.
  const host::Nanos give_up = rig.clock.Now() + 30 * host::kSecond;
  while (rig.clock.Now() < give_up && out.received.size() < data.size()) {
    if (const std::optional<std::uint8_t> b = ReadReceived(rig.sys)) {
      out.received.push_back(static_cast<char>(*b));
    } else if (peer.sent() == data.size() && rig.line.waiting() == 0) {
      // Sent and on the wire: what is still to come is in the UART.
      rig.machine.WaitUntil(rig.clock.Now() + 10 * host::kMilli);
      if (rig.sys.serial.receive_ring.count == 0) break;
    } else {
      rig.machine.Idle();
    }
  }
  return out;
}

TEST(ChildLineKeptTest, WithRtsCtsNothingSentWhileTheChildRunsIsLost) {
  const Outcome out = RunChildUnderTheStream("B11520,XH", true);
  // The ring filled past its stop mark while the child ran, RTS went off
  // and the peer waited for the system.
  EXPECT_GT(out.ring_at_end_of_child, std::size_t{1024});
  EXPECT_LT(out.ring_at_end_of_child, std::size_t{kReceiveRingSize});
  EXPECT_FALSE(out.rts_at_end_of_child);
  EXPECT_EQ(out.rts_drops_during_child, 1);
  const std::string data = Data();
  EXPECT_EQ(out.received.size(), data.size());
  EXPECT_TRUE(out.received == data)
      << "the bytes differ from the first at "
      << std::mismatch(out.received.begin(), out.received.end(), data.begin(), data.end()).first -
             out.received.begin();
}

TEST(ChildLineKeptTest, WithoutFlowControlWhatExceedsTheRingIsLost) {
  const Outcome out = RunChildUnderTheStream("B11520,XN", false);
  EXPECT_EQ(out.rts_drops_during_child, 0);
  EXPECT_EQ(out.ring_at_end_of_child, std::size_t{kReceiveRingSize});
  const std::string data = Data();
  // Five seconds at 115200 baud bring some 57 KB; the ring keeps its first
  // 2048, and what the peer sends after the child is read as it comes.
  EXPECT_LT(out.received.size(), data.size() - std::size_t{40} * 1024);
  EXPECT_GT(out.received.size(), std::size_t{kReceiveRingSize});
  EXPECT_EQ(out.received.substr(0, kReceiveRingSize), data.substr(0, kReceiveRingSize));
  const std::size_t tail = out.received.size() - kReceiveRingSize;
  EXPECT_EQ(out.received.substr(kReceiveRingSize), data.substr(data.size() - tail));
}

}  // namespace
}  // namespace kvt::testing
