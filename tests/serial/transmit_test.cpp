#include "serial/transmit.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "serial_fixture.h"

namespace kvt {
namespace {

using host::FakeLine;
using host::kMilli;
using host::Nanos;

TEST(SendByteTest, LfAfterSentCr) {
  struct Row {
    std::uint8_t option;
    std::string typed;
    std::string sent;
  };
  for (const Row& row : {Row{1, "\r", "\r\n"}, Row{1, "\n", "\n"}, Row{1, "a\rb", "a\r\nb"},
                         Row{0, "\r", "\r"}, Row{0, "\r\n", "\r\n"}}) {
    SCOPED_TRACE(row.typed);
    SerialRig rig;
    rig.sys.terminal.lf_after_sent_cr = row.option;
    for (char c : row.typed) SendByte(rig.sys, static_cast<std::uint8_t>(c));
    rig.Poll();
    EXPECT_EQ(rig.line.SentText(), row.sent);
  }
}

TEST(SendByteTest, RawBytesGoOutUnchangedWhateverTheLfOption) {
  for (const std::uint8_t option : {0, 1}) {
    SCOPED_TRACE(int{option});
    SerialRig rig;
    rig.sys.terminal.lf_after_sent_cr = option;
    const std::string bytes = "a\r\rb\r\n";
    for (char c : bytes) SendRawByte(rig.sys, static_cast<std::uint8_t>(c));
    rig.Poll();
    EXPECT_EQ(rig.line.SentText(), bytes);
  }
}

// Sends one byte and returns how long SendByte took on the fake clock.
Nanos TimedSend(SerialRig& rig, std::uint8_t b) {
  Nanos start = rig.clock.Peek();
  SendByte(rig.sys, b);
  return rig.clock.Peek() - start;
}

TEST(SendByteThrottle, UnderThePeersXoffTheRingFillsThenWaitsOnceThenDrops) {
  SerialRig rig;
  ASSERT_TRUE(rig.Apply("XY"));
  rig.Receive("\x13");
  ASSERT_EQ(rig.sys.serial.transmit_allowed, 0);

  // Step 3 does not wait while the ring holds at most 1032 bytes, so 1033
  // bytes go in without a pause.
  for (int i = 0; i < kThrottleAbove + 1; ++i) {
    ASSERT_LT(TimedSend(rig, static_cast<std::uint8_t>('0' + i % 10)), 1 * kMilli) << i;
  }
  EXPECT_EQ(rig.sys.serial.transmit_ring.count, 1033);
  EXPECT_EQ(rig.sys.serial.throttle_given_up, 0);

  // The next byte finds 1033: two waits of more than half a second each
  // (the ring still holds 256 or more after the first), then the throttle
  // is given up and the byte is queued.
  Nanos waited = TimedSend(rig, 'w');
  EXPECT_GT(waited, 1000 * kMilli);
  EXPECT_LT(waited, 1150 * kMilli);
  EXPECT_EQ(rig.sys.serial.throttle_given_up, 1);
  EXPECT_EQ(rig.sys.serial.transmit_ring.count, 1034);

  // Given up: no more waiting; the ring fills to 1042 and the rest is dropped.
  for (int i = 0; i < 20; ++i)
    EXPECT_LT(TimedSend(rig, static_cast<std::uint8_t>('a' + i)), kMilli);
  EXPECT_EQ(rig.sys.serial.transmit_ring.count, kTransmitRingSize);
  rig.Poll();
  EXPECT_EQ(rig.line.SentText(), "");

  // XON lets the ring drain; the first byte that finds 1032 or fewer queued
  // clears the given-up flag.
  rig.Receive("\x11");
  rig.RunFor(10 * kMilli);
  EXPECT_EQ(rig.line.sent().size(), std::size_t{kTransmitRingSize});
  std::string sent = rig.line.SentText();
  EXPECT_EQ(sent.substr(1033, 9), "wabcdefgh");  // 1033 digits, the waiter, then a to h
  EXPECT_EQ(rig.sys.serial.throttle_given_up, 1);
  SendByte(rig.sys, 'z');
  EXPECT_EQ(rig.sys.serial.throttle_given_up, 0);
}

TEST(SendByteThrottle, ARingThatDrainsDuringTheFirstWaitIsNotWaitedForAgain) {
  SerialRig rig(/*wire=*/true);
  ASSERT_TRUE(rig.Apply("B11520,XY"));
  rig.Receive("\x13");
  rig.RunFor(kMilli);
  ASSERT_EQ(rig.sys.serial.transmit_allowed, 0);
  for (int i = 0; i < kThrottleAbove + 1; ++i) SendByte(rig.sys, 'd');
  ASSERT_EQ(rig.sys.serial.transmit_ring.count, 1033);

  // The peer lets go 100 ms into the wait; at 115200 baud the ring is empty
  // long before the first half second is over.
  rig.line.Arrive(rig.clock.Peek() + 100 * kMilli, "\x11");
  Nanos waited = TimedSend(rig, 'w');
  EXPECT_GT(waited, 500 * kMilli);
  EXPECT_LT(waited, 600 * kMilli);
  EXPECT_EQ(rig.sys.serial.throttle_given_up, 0);
  rig.RunFor(5 * kMilli);
  EXPECT_EQ(rig.line.SentText(), std::string(1033, 'd') + "w");
}

TEST(SendByteThrottle, OnAWireASenderAboveHalfARingWaitsACharacterTime) {
  SerialRig rig(/*wire=*/true);
  ASSERT_TRUE(rig.Apply("B9600,XY"));
  rig.Receive("\x13");  // held, so the ring only fills
  rig.RunFor(5 * kMilli);
  ASSERT_EQ(rig.sys.serial.transmit_allowed, 0);
  const Nanos ct = rig.uart.CharacterTime();
  for (int i = 0; i <= kWirePaceAbove; ++i) {
    Nanos took = TimedSend(rig, 'p');
    ASSERT_GE(took, kBytePause) << i;  // the short pause of every byte
    ASSERT_LT(took, kBytePause + 50 * host::kMicro) << i;
  }
  for (int i = 0; i < 10; ++i) {
    Nanos took = TimedSend(rig, 'p');
    EXPECT_GE(took, kBytePause + ct);
    EXPECT_LT(took, kBytePause + ct + 100 * host::kMicro);
  }
}

// Fills the host buffer of a line without a wire that takes nothing now.
void FillHostBuffer(SerialRig& rig) {
  rig.line.SetWriteRoom(0);
  const std::vector<std::uint8_t> block(1024, 'f');
  while (!rig.uart.OutputBackedUp()) SendRawBytes(rig.sys, block);
  ASSERT_EQ(rig.sys.serial.transmit_ring.count, 0);
}

TEST(SendByteThrottle, WithoutAWireASenderWaitsForALineThatFallsBehind) {
  SerialRig rig;
  FillHostBuffer(rig);
  // The line takes bytes again: the sender waits until it has, well short
  // of the throttle's half second, and nothing is lost.
  rig.line.SetWriteRoom(std::numeric_limits<std::size_t>::max());
  const std::size_t queued = rig.uart.output_pending();
  EXPECT_LT(TimedSend(rig, 'w'), 3 * kMilli);
  EXPECT_FALSE(rig.uart.OutputBackedUp());
  rig.Poll();
  EXPECT_EQ(rig.line.sent().size(), queued + 1);
  EXPECT_EQ(rig.line.sent().back().byte, 'w');
}

TEST(SendByteThrottle, WithoutAWireALineThatStopsIsWaitedForOnceThenTheThrottleRules) {
  SerialRig rig;
  FillHostBuffer(rig);
  const Nanos first = TimedSend(rig, 'a');
  EXPECT_GT(first, 15 * kMilli);
  EXPECT_LT(first, 30 * kMilli);
  EXPECT_EQ(rig.sys.serial.host_line_stopped, 1);
  // Stopped: the ring fills without waits, then the throttle waits as it
  // does for a line held by its peer.
  for (int i = 1; i <= kThrottleAbove; ++i) ASSERT_LT(TimedSend(rig, 'b'), kMilli) << i;
  EXPECT_GT(TimedSend(rig, 'c'), 1000 * kMilli);
  EXPECT_EQ(rig.sys.serial.throttle_given_up, 1);
  // Once the line takes bytes again, it is waited for as before.
  rig.line.SetWriteRoom(std::numeric_limits<std::size_t>::max());
  rig.RunFor(5 * kMilli);
  SendByte(rig.sys, 'd');
  EXPECT_EQ(rig.sys.serial.host_line_stopped, 0);
}

TEST(SendByteThrottle, BusyTransmitterPausesTheSender) {
  SerialRig rig;
  rig.sys.serial.transmit_busy = 1;
  Nanos waited = TimedSend(rig, 'b');
  EXPECT_GE(waited, host::Nanos{kBusyPause});
  EXPECT_LT(waited, kBusyPause + 2 * kMilli);
  // Without a wire, a free transmitter costs no pause at all.
  EXPECT_LT(TimedSend(rig, 'c'), 100 * host::kMicro);
}

struct DuplexRow {
  const char* settings;
  host::UartModel model;
};

TEST(SendByteDuplex, FullDuplexAtTheProgrammedRateNeverStalls) {
  for (DuplexRow row :
       {DuplexRow{"B11520", host::UartModel::k16550A}, DuplexRow{"B38400", host::UartModel::k8250},
        DuplexRow{"B9600", host::UartModel::k8250}}) {
    SCOPED_TRACE(row.settings);
    SerialRig rig(/*wire=*/true, row.model);
    rig.clock.SetStep(100);  // a clock read costs 0.1 us of fake time
    ASSERT_TRUE(rig.Apply(row.settings));
    const Nanos ct = rig.uart.CharacterTime();
    const int n = 3000;
    std::string in(n, '\0'), out(n, '\0');
    for (int i = 0; i < n; ++i) {
      in[i] = static_cast<char>('a' + i % 26);
      out[i] = static_cast<char>('A' + i % 26);
    }
    // The peer sends back to back at the wire rate.
    Nanos t0 = rig.clock.Peek();
    for (int i = 0; i < n; ++i) rig.line.Arrive(t0 + i * ct, std::string_view(&in[i], 1));

    std::string got;
    int queued = 0;
    Nanos limit = t0 + 3 * n * ct;
    while ((got.size() < in.size() || rig.line.sent().size() < out.size()) &&
           rig.clock.Peek() < limit) {
      if (queued < n) SendByte(rig.sys, static_cast<std::uint8_t>(out[queued++]));
      while (std::optional<std::uint8_t> b = ReadReceived(rig.sys))
        got.push_back(static_cast<char>(*b));
      KickTransmitter(rig.sys);
      ASSERT_EQ(rig.sys.serial.transmit_stalled, 0) << "after " << queued << " queued";
      if (queued == n) rig.machine.Idle();
    }
    EXPECT_EQ(got, in);
    EXPECT_EQ(rig.line.SentText(), out);
    // Never faster than the wire. Slower, yes: each receive interrupt that
    // finds the holding register full marks the transmitter busy, and the
    // next SendByte pauses 3 ms for it.
    const auto& sent = rig.line.sent();
    Nanos span = sent.back().at - sent.front().at;
    EXPECT_GE(span, (n - 2) * ct);
    EXPECT_LT(span, 3 * n * ct);
  }
}

// The speaker port, to see the break's beep.
struct SpeakerPort : host::PortDevice {
  std::uint8_t In(std::uint16_t) override { return 0; }
  void Out(std::uint16_t, std::uint8_t value) override { writes.push_back(value); }
  std::vector<std::uint8_t> writes;
};

TEST(LineControl, BreakHolds150MsAndLeavesTheSettings) {
  SerialRig rig;
  ASSERT_TRUE(rig.Apply("B2400,C7,S2,PYE"));
  SpeakerPort speaker;
  ASSERT_TRUE(rig.machine.ports().Map(0x61, 0x61, speaker));
  std::uint8_t lcr = rig.machine.In(0x3FB);
  rig.line.ClearRecord();

  SendBreak(rig.sys);

  EXPECT_EQ(speaker.writes, (std::vector<std::uint8_t>{0x03, 0x00}));  // the beep came first
  const auto& events = rig.line.events();
  ASSERT_EQ(events.size(), 2u);  // break on, break off; no format change
  EXPECT_EQ(events[0].kind, FakeLine::Event::Kind::kBreak);
  EXPECT_TRUE(events[0].on);
  EXPECT_EQ(events[1].kind, FakeLine::Event::Kind::kBreak);
  EXPECT_FALSE(events[1].on);
  Nanos held = events[1].at - events[0].at;
  EXPECT_GE(held, 150 * kMilli);
  EXPECT_LT(held, 152 * kMilli);
  EXPECT_EQ(rig.machine.In(0x3FB), lcr);
  EXPECT_EQ(rig.line.format(), (host::LineFormat{2400, 7, host::Parity::kEven, 2}));
  EXPECT_EQ(rig.machine.pic().mask() & 0x10, 0);  // unmasked again
  rig.Receive("after");
  EXPECT_EQ(rig.ReadAll(), "after");
}

TEST(LineControl, CutDropsDtrAndRtsForAboutASecondAndDiscardsTheRings) {
  SerialRig rig;
  ASSERT_TRUE(rig.Apply("XY"));
  rig.Receive("\x13old");  // the peer holds us; three bytes wait unread
  SendByte(rig.sys, 'q');
  ASSERT_EQ(rig.sys.serial.receive_ring.count, 3);
  rig.line.ClearRecord();

  CutLine(rig.sys);

  std::vector<FakeLine::Event> modem;
  for (const auto& e : rig.line.events()) {
    if (e.kind == FakeLine::Event::Kind::kModemControl) modem.push_back(e);
  }
  ASSERT_EQ(modem.size(), 2u);
  EXPECT_FALSE(modem[0].dtr);
  EXPECT_FALSE(modem[0].rts);
  EXPECT_TRUE(modem[1].dtr);
  EXPECT_TRUE(modem[1].rts);
  Nanos cut = modem[1].at - modem[0].at;
  EXPECT_GT(cut, 1040 * kMilli);  // 20 clock ticks of 54.9 ms
  EXPECT_LT(cut, 1160 * kMilli);

  EXPECT_EQ(ReadReceived(rig.sys), std::nullopt);  // received before the cut: gone
  EXPECT_EQ(rig.sys.serial.transmit_ring.count, 0);
  EXPECT_EQ(rig.sys.serial.transmit_allowed, 1);
  rig.Receive("new");
  EXPECT_EQ(rig.ReadAll(), "new");
  rig.RunFor(kMilli);
  EXPECT_EQ(rig.line.SentText(), "");  // the queued q went with the cut
}

}  // namespace
}  // namespace kvt
