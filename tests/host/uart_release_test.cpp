// The emulated UART and the port opener around a child program that is
// given the serial line: what the UART held for the line is not sent or
// received afterwards, a released line costs the idle wait nothing, and the
// same UART carries on once the line is taken back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <limits>
#include <string>
#include <vector>

#include "host/lines/fake_line.h"
#include "host/lines/loopback_line.h"
#include "host/lines/pty_pair.h"
#include "host/lines/tty_line.h"
#include "host/uart/line_ports.h"
#include "host/uart/uart.h"

namespace kvt::host {
namespace {

constexpr std::uint16_t kBase = 0x3F8;
constexpr std::uint16_t kThr = kBase, kIer = kBase + 1, kLcr = kBase + 3, kMcr = kBase + 4,
                        kLsr = kBase + 5;
constexpr std::uint8_t kDataReady = 0x01, kThrEmpty = 0x20, kTransmitterEmpty = 0x40;

using Kind = FakeLine::Event::Kind;

struct ReleaseFixture : ::testing::Test {
  explicit ReleaseFixture(bool wire = false)
      : line(clock, wire), uart(machine, line, UartModel::k16550A, kBase, 4) {}
  void Send(const std::string& text) {
    for (char c : text) machine.Out(kThr, static_cast<std::uint8_t>(c));
  }
  void Poll() { uart.Poll(clock.Now()); }
  std::uint8_t Lsr() { return machine.In(kLsr); }
  std::vector<Kind> Kinds() const {
    std::vector<Kind> kinds;
    for (const FakeLine::Event& e : line.events()) kinds.push_back(e.kind);
    return kinds;
  }

  FakeClock clock;
  Machine machine{clock};
  FakeLine line;
  Uart uart;
};

struct WireReleaseFixture : ReleaseFixture {
  WireReleaseFixture() : ReleaseFixture(true) {
    machine.Out(kLcr, 0x80);
    machine.Out(kIer, 0);
    machine.Out(kThr, 12);  // 9600 baud
    machine.Out(kLcr, 0x03);
  }
};

TEST_F(ReleaseFixture, BytesHeldForTheLineAreNotSentOrReceivedAfterTheChild) {
  // The line takes nothing for now: "HELLO" waits in the output buffer.
  line.SetWriteRoom(0);
  Send("HELLO");
  Poll();
  ASSERT_EQ(uart.output_pending(), 5u);
  // Received bytes wait in the receiver and on the host side.
  line.Arrive(clock.Peek(), "abc");
  Poll();
  machine.ReceivePoll();
  ASSERT_NE(Lsr() & kDataReady, 0);
  ASSERT_GT(uart.input_pending(), 0u);

  // What the line takes at the release goes out; the rest is dropped.
  line.SetWriteRoom(2);
  uart.ReleaseLine();
  EXPECT_EQ(line.releases(), 1);
  EXPECT_TRUE(line.Released());
  EXPECT_EQ(line.SentText(), "HE");
  EXPECT_EQ(uart.output_pending(), 0u);
  EXPECT_EQ(uart.input_pending(), 0u);
  EXPECT_EQ(Lsr() & kDataReady, 0);
  EXPECT_EQ(Lsr() & (kThrEmpty | kTransmitterEmpty), kThrEmpty | kTransmitterEmpty);

  line.SetWriteRoom(std::numeric_limits<std::size_t>::max());
  ASSERT_TRUE(uart.ReacquireLine());
  EXPECT_EQ(line.reacquires(), 1);
  Poll();
  machine.ReceivePoll();
  EXPECT_EQ(line.SentText(), "HE");
  EXPECT_EQ(Lsr() & kDataReady, 0);
  Send("OK");
  Poll();
  EXPECT_EQ(line.SentText(), "HEOK");
}

TEST_F(ReleaseFixture, WhileReleasedWritesGoNowhereTheRegisterStaysReadyAndNothingIsWaitedOn) {
  uart.ReleaseLine();
  Send("typed during the child");
  EXPECT_NE(Lsr() & kThrEmpty, 0);
  // The idle wait is not woken for output nobody will take.
  WaitSet set;
  uart.AddWaits(set);
  EXPECT_EQ(set.count, 0);
  EXPECT_EQ(set.deadline, kNoDeadline);
  Poll();
  EXPECT_EQ(uart.output_pending(), 0u);
  EXPECT_NE(Lsr() & kTransmitterEmpty, 0);

  ASSERT_TRUE(uart.ReacquireLine());
  Poll();
  EXPECT_EQ(line.SentText(), "");
}

TEST_F(WireReleaseFixture, TheByteOnTheWireGoesOutAtTheRelease) {
  Send("Q");
  ASSERT_EQ(Lsr() & kThrEmpty, 0);  // one character time to go
  uart.ReleaseLine();
  EXPECT_EQ(line.SentText(), "Q");
  EXPECT_NE(Lsr() & kThrEmpty, 0);
  // Its timer finds the register empty and sends nothing more.
  clock.Advance(10 * kMilli);
  uart.Timed(clock.Now());
  Poll();
  EXPECT_EQ(line.SentText(), "Q");
}

// The driver's release and reinstall around the child: DTR and RTS dropped
// before the line is given up, and raised on the line taken back when the
// same UART is programmed again.
TEST_F(ReleaseFixture, TheSameUartProgrammedAfterTheChildReachesTheLineTakenBack) {
  machine.Out(kMcr, 0x0B);
  line.ClearRecord();
  machine.Out(kMcr, 0x00);
  uart.ReleaseLine();
  ASSERT_TRUE(uart.ReacquireLine());
  machine.Out(kMcr, 0x0B);
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::kModemControl, Kind::kRelease, Kind::kReacquire,
                                        Kind::kModemControl}));
  EXPECT_TRUE(line.events()[2].on);  // the reacquire succeeded
  EXPECT_TRUE(line.dtr());
  EXPECT_TRUE(line.rts());
}

// A released device reads its modem lines off; the driver programmed at
// once after the child must not find CTS off, or it would take the port
// for stalled.
TEST_F(ReleaseFixture, TheModemStatusIsReadAgainAsTheLineIsTakenBack) {
  constexpr std::uint16_t kMsr = kBase + 6;
  constexpr std::uint8_t kCts = 0x10;
  uart.ReleaseLine();
  line.SetCts(false);
  Poll();
  ASSERT_EQ(machine.In(kMsr) & kCts, 0);
  line.SetCts(true);
  clock.SetStep(0);  // no device poll comes in between
  ASSERT_TRUE(uart.ReacquireLine());
  EXPECT_NE(machine.In(kMsr) & kCts, 0);
}

TEST_F(ReleaseFixture, ALineThatCannotBeTakenBackIsClosedWithItsReason) {
  line.ClearRecord();
  uart.ReleaseLine();
  line.FailReacquire("cannot reopen /dev/ttyUSB0: device is in use by picocom (pid 1234)");
  EXPECT_FALSE(uart.ReacquireLine());
  EXPECT_TRUE(line.Closed());
  EXPECT_FALSE(line.Released());
  EXPECT_EQ(line.ClosedReason(),
            "cannot reopen /dev/ttyUSB0: device is in use by picocom (pid 1234)");
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::kRelease, Kind::kReacquire}));
  EXPECT_FALSE(line.events()[1].on);
  // Closed as any line whose far side went away.
  Send("x");
  Poll();
  EXPECT_EQ(line.SentText(), "");
  EXPECT_NE(Lsr() & kThrEmpty, 0);
}

// A line kvt made itself keeps running, and so does what the UART holds
// for it.
TEST(UartRelease, ALineThatKeepsRunningKeepsItsBytes) {
  FakeClock clock;
  Machine machine{clock};
  LoopbackLine line;
  Uart uart(machine, line, UartModel::k16550A, kBase, 4);
  for (char c : std::string("abc")) machine.Out(kThr, static_cast<std::uint8_t>(c));
  uart.Poll(clock.Now());  // out to the loopback
  uart.Poll(clock.Now());  // and back in
  ASSERT_EQ(uart.input_pending(), 3u);
  uart.ReleaseLine();
  EXPECT_EQ(uart.input_pending(), 3u);
  EXPECT_TRUE(uart.ReacquireLine());
  machine.ReceivePoll();
  EXPECT_NE(machine.In(kLsr) & kDataReady, 0);
  EXPECT_EQ(machine.In(kThr), 'a');
}

TEST(LinePortsRelease, NothingHappensBeforeAPortIsOpen) {
  FakeClock clock;
  Machine machine{clock};
  LinePorts ports(machine, "loopback", "loopback", UartModel::k16550A);
  ports.ReleaseLine();
  EXPECT_TRUE(ports.ReacquireLine());
  EXPECT_EQ(ports.line(), nullptr);
}

// The chosen port's device, a pty slave by its path: released, another
// program opens it, and the port's line (the one its UART holds) is taken
// back or, while the other still holds it, closed with the reason.
TEST(LinePortsRelease, TheOpenPortsDeviceIsHandedOverAndTakenBack) {
  testing::PtyPair pty = testing::PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  FakeClock clock;
  Machine machine{clock};
  LinePorts ports(machine, "loopback", pty.slave_path, UartModel::k16550A);
  Uart* uart = ports.OpenPort(2);
  ASSERT_NE(uart, nullptr) << ports.error();
  ASSERT_EQ(&uart->line(), ports.line());

  ports.ReleaseLine();
  EXPECT_TRUE(ports.line()->Released());
  {
    OpenResult other = TtyLine::Open(pty.slave_path);
    ASSERT_TRUE(other.line) << other.error;
  }
  ASSERT_TRUE(ports.ReacquireLine()) << ports.line()->ClosedReason();
  EXPECT_EQ(ports.OpenPort(2), uart);
  machine.Out(0x2F8, 'k');
  uart->Poll(clock.Now());
  pollfd ready{pty.master.get(), POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1);
  char got = 0;
  ASSERT_EQ(::read(pty.master.get(), &got, 1), 1);
  EXPECT_EQ(got, 'k');

  ports.ReleaseLine();
  OpenResult other = TtyLine::Open(pty.slave_path);
  ASSERT_TRUE(other.line) << other.error;
  EXPECT_FALSE(ports.ReacquireLine());
  EXPECT_TRUE(uart->line().Closed());
  EXPECT_TRUE(uart->line().ClosedReason().starts_with("cannot reopen " + pty.slave_path +
                                                      ": device is in use"))
      << uart->line().ClosedReason();
}

}  // namespace
}  // namespace kvt::host
