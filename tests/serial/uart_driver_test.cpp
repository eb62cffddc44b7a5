#include "serial/uart_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/absent_parts.h"
#include "serial/transmit.h"
#include "serial_fixture.h"

namespace kvt {
namespace {

using host::FakeLine;

std::string Pattern(std::size_t n, unsigned seed = 0) {
  std::string s(n, '\0');
  // Printable bytes only, so no flow control byte slips in.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7 + seed) % 26);
  return s;
}

int CountSent(const FakeLine& line, std::uint8_t b) {
  int n = 0;
  for (const auto& s : line.sent()) n += s.byte == b;
  return n;
}

// The RTS levels the line saw, in order.
std::vector<bool> RtsChanges(const FakeLine& line) {
  std::vector<bool> out;
  for (const auto& e : line.events()) {
    if (e.kind == FakeLine::Event::Kind::kModemControl) out.push_back(e.rts);
  }
  return out;
}

TEST(UartDriverInstall, Com1AndCom2TakeTheirBaseVectorAndMaskBit) {
  struct Row {
    std::uint8_t com_port;
    std::uint16_t base;
    std::uint8_t vector;
    std::uint8_t mask_bit;
  };
  for (Row row : {Row{0, 0x3F8, 0x0C, 0x10}, Row{1, 0x3F8, 0x0C, 0x10}, Row{2, 0x2F8, 0x0B, 0x08},
                  Row{3, 0x2F8, 0x0B, 0x08}}) {
    SCOPED_TRACE(row.com_port);
    SerialRig rig(false, host::UartModel::k16550A, row.com_port);
    EXPECT_EQ(rig.sys.serial.ports.data, row.base);
    EXPECT_EQ(rig.sys.serial.ports.modem_status, row.base + 6);
    EXPECT_EQ(rig.machine.GetVector(row.vector).handler, &UartInterrupt);
    EXPECT_EQ(rig.machine.pic().mask() & row.mask_bit, 0);  // programmed: unmasked
    rig.Receive("hi");
    EXPECT_EQ(rig.ReadAll(), "hi");
  }
}

TEST(UartDriverInstall, ReleaseMasksDropsTheLinesAndRestoresTheVector) {
  SerialRig rig;
  host::InterruptVector before{};
  ReleaseUart(rig.sys);
  EXPECT_EQ(rig.machine.GetVector(0x0C), before);
  EXPECT_NE(rig.machine.pic().mask() & 0x10, 0);
  EXPECT_FALSE(rig.line.dtr());
  EXPECT_FALSE(rig.line.rts());
  EXPECT_EQ(rig.machine.In(0x3F9), 0x00);
  EXPECT_EQ(rig.machine.In(0x3FC), 0x00);
}

// Stands in for the UART and records every register write, answering the
// FIFO probe as the chosen chip would.
struct RegisterRecorder : host::PortDevice {
  explicit RegisterRecorder(std::uint8_t iir) : iir(iir) {}
  std::uint8_t In(std::uint16_t port) override { return port == 0x3FA ? iir : 0x60; }
  void Out(std::uint16_t port, std::uint8_t value) override {
    writes.emplace_back(static_cast<int>(port - 0x3F8), value);
  }
  std::uint8_t iir;
  std::vector<std::pair<int, std::uint8_t>> writes;
};

TEST(UartDriverProgram, FifoProbeAndRegisterSequence) {
  struct Row {
    const char* chip;
    std::uint8_t iir_after_probe;
    bool fifo_on;
  };
  for (Row row : {Row{"16550A", 0xC1, true}, Row{"8250", 0x01, false}, Row{"16550", 0x81, false}}) {
    SCOPED_TRACE(row.chip);
    host::FakeClock clock;
    host::Machine machine{clock};
    host::PosixDos dos(machine, {}, {});
    RegisterRecorder recorder(row.iir_after_probe);
    ASSERT_TRUE(machine.ports().Map(0x3F8, 0x3FF, recorder));
    host::VideoMemory video;
    host::AbsentParts absent;
    System sys(Host{.clock = clock,
                    .machine = machine,
                    .dos = dos,
                    .video = video,
                    .keyboard = absent.keyboard,
                    .status = absent.status,
                    .charset = absent.charset,
                    .port_opener = absent.port_opener});
    sys.serial.line_settings.baud_index = 9;  // 19200: divisor 6
    sys.serial.line_settings.mode = 0xFC;     // 8 bits, 2 stop, even parity
    InstallUart(sys);
    ProgramUart(sys);
    std::vector<std::pair<int, std::uint8_t>> want = {{2, 0x00}, {2, 0xC1}};
    if (row.fifo_on) want.emplace_back(2, 0x81);
    for (auto w : std::vector<std::pair<int, std::uint8_t>>{
             {3, 0x80}, {1, 0x00}, {0, 0x06}, {3, 0x1F}, {4, 0x0B}, {1, 0x01}}) {
      want.push_back(w);
    }
    EXPECT_EQ(recorder.writes, want);
  }
}

TEST(UartDriverProgram, FifoProbeOnTheEmulatedChips) {
  SerialRig fifo(false, host::UartModel::k16550A);
  EXPECT_EQ(fifo.machine.In(0x3FA) & 0xC0, 0xC0);  // left on, trigger level 8
  SerialRig plain(false, host::UartModel::k8250);
  EXPECT_EQ(plain.machine.In(0x3FA) & 0xC0, 0x00);
  plain.Receive("ok");
  EXPECT_EQ(plain.ReadAll(), "ok");
}

TEST(UartDriverReceive, StoresTwoThousandFortyEightBytesAndLosesTheNext) {
  SerialRig rig;
  std::string data = Pattern(kReceiveRingSize + 1);
  rig.Receive(data);
  EXPECT_EQ(rig.sys.serial.receive_ring.count, kReceiveRingSize);
  EXPECT_EQ(rig.ReadAll(), data.substr(0, kReceiveRingSize));
  EXPECT_EQ(ReadReceived(rig.sys), std::nullopt);
}

// On a line without a wire the ring is filled from the line only when it
// is empty, a FIFO's worth at a time: a reader that takes one byte per call
// gets every byte in order, and the ring never holds more than the FIFO.
TEST(UartDriverReceive, WithoutAWireTheRingIsRefilledOnlyWhenEmpty) {
  SerialRig rig;
  std::string data = Pattern(5000);
  rig.line.Arrive(rig.clock.Peek(), data);
  rig.Poll();
  std::string got;
  int most = 0;
  while (std::optional<std::uint8_t> b = ReadReceived(rig.sys)) {
    got.push_back(static_cast<char>(*b));
    most = std::max(most, static_cast<int>(rig.sys.serial.receive_ring.count));
    if (rig.line.waiting() != 0) rig.Poll();
  }
  EXPECT_EQ(got, data);
  EXPECT_EQ(most, host::UartCore::kFifoSize - 1);
}

TEST(UartDriverReceive, EmptyIsDistinctFromByteFF) {
  SerialRig rig;
  EXPECT_EQ(ReadReceived(rig.sys), std::nullopt);
  rig.Receive("\xFF");
  EXPECT_EQ(ReadReceived(rig.sys), std::optional<std::uint8_t>(0xFF));
  EXPECT_EQ(ReadReceived(rig.sys), std::nullopt);
}

TEST(UartDriverFlow, XoffOnceAbove1024AndXonOnceBelow512) {
  SerialRig rig;
  ASSERT_TRUE(rig.Apply("XY"));
  rig.Receive(Pattern(1024));
  rig.Poll();
  EXPECT_EQ(CountSent(rig.line, 0x13), 0);
  rig.Receive("a");  // the 1025th unread byte
  rig.Poll();
  EXPECT_EQ(rig.line.SentText(), "\x13");
  rig.Receive(Pattern(500));
  rig.Poll();
  EXPECT_EQ(rig.line.SentText(), "\x13");  // once
  // 1525 unread: read down to 512, then one more.
  for (int i = 0; i < 1525 - 512; ++i) ASSERT_TRUE(ReadReceived(rig.sys));
  rig.Poll();
  EXPECT_EQ(rig.sys.serial.receive_ring.count, 512);
  EXPECT_EQ(CountSent(rig.line, 0x11), 0);
  ASSERT_TRUE(ReadReceived(rig.sys));  // 511 unread
  rig.Poll();
  EXPECT_EQ(rig.line.SentText(), "\x13\x11");
  rig.ReadAll();
  rig.Receive(Pattern(1000));
  rig.ReadAll();
  rig.Poll();
  EXPECT_EQ(rig.line.SentText(), "\x13\x11");  // once each
}

TEST(UartDriverFlow, RtsDropsAbove1024AndRisesBelow512) {
  SerialRig rig;
  rig.sys.serial.line_settings.hard_flow = 1;
  ProgramUart(rig.sys);
  rig.line.ClearRecord();
  rig.Receive(Pattern(1024));
  EXPECT_TRUE(rig.line.rts());
  rig.Receive("a");
  EXPECT_FALSE(rig.line.rts());
  EXPECT_TRUE(rig.line.dtr());
  rig.Receive(Pattern(300));
  for (int i = 0; i < 1325 - 512; ++i) ASSERT_TRUE(ReadReceived(rig.sys));
  EXPECT_FALSE(rig.line.rts());
  ASSERT_TRUE(ReadReceived(rig.sys));
  EXPECT_TRUE(rig.line.rts());
  rig.ReadAll();
  EXPECT_EQ(RtsChanges(rig.line), (std::vector<bool>{false, true}));
  EXPECT_TRUE(rig.line.sent().empty());  // no control bytes with RTS/CTS
}

TEST(UartDriverFlow, PendingXoffIsWithdrawnRatherThanFollowedByXon) {
  SerialRig rig;
  rig.sys.serial.line_settings.mode |= 0x01;
  ProgramUart(rig.sys);
  rig.line.SetCts(false);  // nothing can go out for now
  rig.Poll();
  rig.Receive(Pattern(1100));
  EXPECT_EQ(rig.sys.serial.xoff_pending, 1);
  rig.ReadAll();  // drained before the XOFF could leave
  rig.line.SetCts(true);
  rig.Poll();
  rig.Receive("z");
  rig.Poll();
  EXPECT_EQ(rig.line.SentText(), "");  // neither XOFF nor a stray XON
  EXPECT_EQ(rig.sys.serial.peer_stopped, 0);
}

TEST(UartDriverFlow, XonPendingBehindABusyHoldingRegisterStillGoesOut) {
  // On a wire at 115200 baud the XOFF is still in the holding register when
  // a fast reader has already drained the ring below 512: the XON must not
  // wait for a received byte, because the peer has stopped sending.
  SerialRig rig(/*wire=*/true);
  ASSERT_TRUE(rig.Apply("B11520,XY"));
  host::Nanos ct = rig.uart.CharacterTime();
  host::Nanos t0 = rig.clock.Peek();
  // The 1026th byte was already on the wire when the XOFF went out.
  std::string flood = Pattern(1026);
  for (std::size_t i = 0; i < flood.size(); ++i) {
    rig.line.Arrive(t0 + static_cast<host::Nanos>(i) * ct, std::string_view(&flood[i], 1));
  }
  while (rig.sys.serial.receive_ring.count < 1025) rig.machine.Idle();
  ASSERT_EQ(rig.sys.serial.peer_stopped, 1);
  ASSERT_EQ(rig.machine.In(0x3FD) & 0x20, 0);  // the XOFF is on its way
  std::string got;
  rig.clock.SetStep(1);  // the reader takes 514 bytes well within one character time
  while (got.size() < 514) got.push_back(static_cast<char>(*ReadReceived(rig.sys)));
  ASSERT_EQ(rig.machine.In(0x3FD) & 0x20, 0);
  rig.clock.SetStep(host::kMicro);
  ASSERT_EQ(rig.sys.serial.peer_stopped, 0);
  rig.RunFor(5 * host::kMilli);  // nothing more arrives: the peer is stopped
  EXPECT_EQ(rig.line.waiting(), 0u);
  EXPECT_EQ(rig.line.SentText(), "\x13\x11");
}

TEST(UartDriverFlow, FlowBytesAreSwallowedOnlyUnderXonXoff) {
  struct Row {
    const char* settings;
    const char* seen;
  };
  for (Row row : {Row{"XN",
                      "a\x13"
                      "b\x11"
                      "c"},
                  Row{"XH",
                      "a\x13"
                      "b\x11"
                      "c"},
                  Row{"XY", "abc"}}) {
    SCOPED_TRACE(row.settings);
    SerialRig rig;
    ASSERT_TRUE(rig.Apply(row.settings));
    rig.Receive("a\x13");
    if (std::string_view(row.settings) == "XY") {
      EXPECT_EQ(rig.sys.serial.transmit_allowed, 0);
      SendByte(rig.sys, 'q');
      rig.Poll();
      EXPECT_EQ(rig.line.SentText(), "");  // held by the peer's XOFF
    }
    rig.Receive(
        "b\x11"
        "c");
    EXPECT_EQ(rig.ReadAll(), row.seen);
    rig.Poll();
    if (std::string_view(row.settings) == "XY") {
      EXPECT_EQ(rig.line.SentText(), "q");
    }
  }
}

TEST(UartDriverStall, CtsHeldOffStallsAfterFiveRunsUntilProgrammedAgain) {
  for (bool wire : {false, true}) {
    SCOPED_TRACE(wire ? "with a wire" : "without a wire");
    SerialRig rig(wire);
    rig.line.SetCts(false);
    rig.Poll();
    std::uint64_t before = rig.machine.interrupts_delivered();
    SendByte(rig.sys, 'x');
    EXPECT_EQ(rig.machine.interrupts_delivered() - before, 5u);
    EXPECT_EQ(rig.sys.serial.transmit_stalled, 1);
    EXPECT_EQ(rig.machine.In(0x3F9), 0x00);  // interrupt enable left at 0

    // Stalled: later bytes are dropped, nothing goes out, nothing comes in,
    // and neither CTS coming back nor a kick helps.
    SendByte(rig.sys, 'y');
    EXPECT_EQ(rig.sys.serial.transmit_ring.count, 1);
    rig.line.Arrive(rig.clock.Peek(), "in");
    rig.line.SetCts(true);
    rig.RunFor(50 * host::kMilli);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ReadReceived(rig.sys), std::nullopt);
    KickTransmitter(rig.sys);
    rig.RunFor(50 * host::kMilli);
    EXPECT_TRUE(rig.line.sent().empty());
    EXPECT_EQ(rig.sys.serial.transmit_stalled, 1);

    ProgramUart(rig.sys);
    EXPECT_EQ(rig.sys.serial.transmit_stalled, 0);
    rig.RunFor(5 * host::kMilli);
    EXPECT_EQ(rig.ReadAll(), "in");  // the bytes waited in the UART or with the peer
    KickTransmitter(rig.sys);
    rig.RunFor(5 * host::kMilli);
    EXPECT_EQ(rig.line.SentText(), "x");
  }
}

TEST(UartDriverStall, PeerXoffDoesNotCountTowardTheStall) {
  SerialRig rig;
  rig.sys.serial.line_settings.mode |= 0x01;
  ProgramUart(rig.sys);
  rig.Receive("\x13");
  for (int i = 0; i < 20; ++i) SendByte(rig.sys, static_cast<std::uint8_t>('a' + i));
  rig.RunFor(10 * host::kMilli);
  EXPECT_EQ(rig.sys.serial.transmit_stalled, 0);
  rig.Receive("\x11");
  rig.RunFor(10 * host::kMilli);
  EXPECT_EQ(rig.line.SentText(), "abcdefghijklmnopqrst");
}

}  // namespace
}  // namespace kvt
