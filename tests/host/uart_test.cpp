#include "host/uart/uart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/lines/fake_line.h"
#include "host/lines/loopback_line.h"

namespace kvt::host {
namespace {

constexpr std::uint16_t kBase = 0x3F8;
constexpr std::uint16_t kRbr = kBase, kIer = kBase + 1, kIir = kBase + 2, kLcr = kBase + 3,
                        kMcr = kBase + 4, kLsr = kBase + 5, kMsr = kBase + 6;

// A UART on COM1 with a handler on vector 0Ch that records what it saw: it
// reads line status, takes a byte when one is there, and ends the interrupt.
struct UartFixture : ::testing::Test {
  explicit UartFixture(bool wire = false, UartModel model = UartModel::k16550A)
      : line(clock, wire), uart(machine, line, model, kBase, 4) {
    machine.SetVector(0x0C, InterruptVector{&Handler, this});
    machine.Out(0x21, machine.In(0x21) & ~0x10);
  }
  static void Handler(void* context) {
    auto* self = static_cast<UartFixture*>(context);
    Machine& m = self->machine;
    ++self->runs;
    m.Out(kIer, 0x00);
    std::uint8_t lsr = m.In(kLsr);
    if (lsr & 0x01) {
      self->received.push_back(m.In(kRbr));
      self->received_at.push_back(self->clock.Peek());
    }
    if ((lsr & 0x20) && !self->to_send.empty()) {
      m.Out(kRbr, self->to_send.front());
      self->to_send.erase(self->to_send.begin());
    }
    m.Out(kIer, self->to_send.empty() ? 0x01 : 0x03);
    m.Out(0x20, 0x20);
  }
  void Program(std::uint16_t divisor, std::uint8_t lcr) {
    machine.Out(kLcr, 0x80);
    machine.Out(kIer, static_cast<std::uint8_t>(divisor >> 8));
    machine.Out(kRbr, static_cast<std::uint8_t>(divisor & 0xFF));
    machine.Out(kLcr, lcr);
    machine.Out(kMcr, 0x0B);
    machine.Out(kIer, 0x01);
  }
  // A device poll now, as the machine does every half millisecond.
  void Poll() {
    uart.Poll(clock.Now());
    machine.SafePoint();
  }
  // Serves the machine until the fake time passes the deadline.
  void RunUntil(Nanos deadline) {
    while (clock.Peek() < deadline) {
      machine.ReceivePoll();
      machine.Idle();
    }
  }

  FakeClock clock;
  Machine machine{clock};
  FakeLine line;
  Uart uart;
  int runs = 0;
  std::vector<std::uint8_t> received;
  std::vector<Nanos> received_at;
  std::vector<std::uint8_t> to_send;
};

struct WireUart : UartFixture {
  WireUart() : UartFixture(true) {}
};
struct Uart8250 : UartFixture {
  Uart8250() : UartFixture(false, UartModel::k8250) {}
};

TEST_F(UartFixture, FifoProbeFindsA16550A) {
  machine.Out(kIir, 0x00);
  machine.Out(kIir, 0xC1);
  EXPECT_EQ(machine.In(kIir) & 0xC0, 0xC0);
  machine.Out(kIir, 0x00);
  EXPECT_EQ(machine.In(kIir) & 0xC0, 0x00);
}

TEST_F(Uart8250, FifoProbeFindsNoFifoOnAn8250) {
  machine.Out(kIir, 0x00);
  machine.Out(kIir, 0xC1);
  EXPECT_EQ(machine.In(kIir), 0x01);  // no FIFO bits, no interrupt pending
}

TEST_F(UartFixture, DivisorAndLineControlReachTheLineOnceTheLatchCloses) {
  line.ClearRecord();
  Program(6, 0x1E);  // 19200, 7 data bits, 2 stop bits, even parity
  LineFormat want{19200, 7, Parity::kEven, 2};
  ASSERT_EQ(line.format(), want);
  int formats = 0;
  for (const auto& e : line.events()) formats += e.kind == FakeLine::Event::Kind::kFormat;
  EXPECT_EQ(formats, 1);  // nothing half-programmed went out
  EXPECT_EQ(uart.CharacterTime(), 11 * kSecond / 19200);
  machine.Out(kLcr, 0x80);  // the latch reads back while open
  EXPECT_EQ(machine.In(kRbr), 6);
  EXPECT_EQ(machine.In(kIer), 0);
  machine.Out(kLcr, 0x0B);  // odd parity, 8 bits, 1 stop
  EXPECT_EQ(line.format(), (LineFormat{19200, 8, Parity::kOdd, 1}));
}

TEST_F(UartFixture, ModemControlAndBreakReachTheLine) {
  machine.Out(kMcr, 0x0B);
  EXPECT_TRUE(line.dtr());
  EXPECT_TRUE(line.rts());
  machine.Out(kMcr, 0x09);
  EXPECT_TRUE(line.dtr());
  EXPECT_FALSE(line.rts());
  machine.Out(kLcr, 0x43);
  EXPECT_TRUE(line.break_on());
  machine.Out(kLcr, 0x03);
  EXPECT_FALSE(line.break_on());
  EXPECT_EQ(machine.In(kMcr), 0x09);
}

TEST_F(UartFixture, InterruptsNeedOut2) {
  line.Arrive(0, "A");
  machine.Out(kIer, 0x01);
  machine.Out(kMcr, 0x03);  // DTR, RTS, but no OUT2
  Poll();
  machine.ReceivePoll();
  EXPECT_EQ(runs, 0);
  machine.Out(kMcr, 0x0B);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(received, std::vector<std::uint8_t>{'A'});
}

TEST_F(UartFixture, WithoutAWireAndFifoBytesEnterOnlyAtReceivePollsOneEach) {
  Program(12, 0x03);
  line.Arrive(0, "abc");
  Poll();  // the UART takes the bytes from the line...
  for (int i = 0; i < 10; ++i) machine.SafePoint();
  EXPECT_TRUE(received.empty());  // ...but keeps them until the system looks
  machine.ReceivePoll();
  EXPECT_EQ(received, std::vector<std::uint8_t>{'a'});
  machine.ReceivePoll();
  machine.ReceivePoll();
  machine.ReceivePoll();
  EXPECT_EQ(received, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(line.waiting(), 0u);
}

// With the FIFO on, a poll that finds the receive buffer empty fills it:
// sixteen bytes, each taken by its own run of the handler (its IER write
// gives the fresh edge for the next), and the rest waits for the next poll.
TEST_F(UartFixture, WithoutAWireAPollFillsTheFifo) {
  Program(12, 0x03);
  machine.Out(kIir, 0x81);  // FIFO on
  line.Arrive(0, "0123456789abcdefXY");
  Poll();
  machine.ReceivePoll();
  EXPECT_EQ(runs, 16);
  EXPECT_EQ(std::string(received.begin(), received.end()), "0123456789abcdef");
  machine.ReceivePoll();
  EXPECT_EQ(std::string(received.begin(), received.end()), "0123456789abcdefXY");
  EXPECT_EQ(runs, 18);
}

TEST_F(Uart8250, WithoutAWireAPollBringsOneByte) {
  Program(12, 0x03);
  machine.Out(kIir, 0x81);  // no such register on an 8250
  line.Arrive(0, "ab");
  Poll();
  machine.ReceivePoll();
  EXPECT_EQ(received, std::vector<std::uint8_t>{'a'});
}

TEST_F(UartFixture, WhileInterruptsAreOffReceivedBytesWaitOnTheHostSide) {
  Program(12, 0x03);
  line.Arrive(0, "xyz");
  machine.Out(0x21, machine.In(0x21) | 0x10);  // mask IRQ 4
  Poll();
  for (int i = 0; i < 5; ++i) machine.ReceivePoll();
  EXPECT_EQ(machine.In(kLsr) & 0x01, 0x01);  // one byte in the receive buffer
  machine.Out(0x21, machine.In(0x21) & ~0x10);
  for (int i = 0; i < 5; ++i) machine.ReceivePoll();
  EXPECT_EQ(received, (std::vector<std::uint8_t>{'x', 'y', 'z'}));  // nothing lost
}

TEST_F(UartFixture, EnablingTheTransmitInterruptWhileEmptyGivesAFreshEdge) {
  Program(12, 0x03);
  to_send = {'1', '2', '3'};
  machine.Out(kIer, 0x02);
  EXPECT_TRUE(to_send.empty());
  Poll();
  EXPECT_EQ(line.SentText(), "123");
  int before = runs;
  machine.Out(kIer, 0x03);  // enabled again while empty: one more run
  EXPECT_EQ(runs, before + 1);
  // Reading the identification clears a pending transmitter interrupt.
  machine.Out(0x21, machine.In(0x21) | 0x10);
  machine.Out(kIer, 0x02);
  EXPECT_EQ(machine.In(kIir), 0x02);
  EXPECT_EQ(machine.In(kIir), 0x01);
}

TEST_F(UartFixture, WithoutAWireTheHoldingRegisterWaitsOnlyForAFullHostBuffer) {
  Program(12, 0x03);
  line.SetWriteRoom(0);
  machine.Out(kIer, 0x00);
  std::size_t written = 0;
  while ((machine.In(kLsr) & 0x20) && written < Uart::kOutputBufferSize + 10) {
    machine.Out(kRbr, static_cast<std::uint8_t>(written));
    ++written;
  }
  EXPECT_EQ(written, Uart::kOutputBufferSize);
  line.SetWriteRoom(100);
  Poll();
  EXPECT_EQ(line.sent().size(), 100u);
  EXPECT_EQ(machine.In(kLsr) & 0x20, 0x20);
}

TEST_F(UartFixture, TheTransmitterIsEmptyOnlyOnceTheLineTookEveryByte) {
  Program(12, 0x03);
  machine.Out(kIer, 0x00);
  EXPECT_EQ(machine.In(kLsr) & 0x60, 0x60);
  line.SetWriteRoom(2);
  for (char c : std::string("abc")) machine.Out(kRbr, static_cast<std::uint8_t>(c));
  Poll();
  EXPECT_EQ(line.SentText(), "ab");
  EXPECT_EQ(machine.In(kLsr) & 0x60, 0x20);  // room for more, one byte still to go
  line.SetWriteRoom(10);
  Poll();
  EXPECT_EQ(line.SentText(), "abc");
  EXPECT_EQ(machine.In(kLsr) & 0x60, 0x60);
}

TEST_F(WireUart, ReceivedBytesEnterNoFasterThanTheWire) {
  Program(12, 0x03);  // 9600 baud, 10 bits: 1.04 ms a character
  Nanos ct = uart.CharacterTime();
  line.Arrive(clock.Peek(), std::string(20, 'w'));
  RunUntil(clock.Peek() + 30 * ct);
  ASSERT_EQ(received.size(), 20u);
  for (std::size_t i = 1; i < received_at.size(); ++i) {
    EXPECT_GE(received_at[i] - received_at[i - 1], ct - 20 * kMicro) << i;
  }
  // ...and not much slower: the idle wait wakes for each character.
  EXPECT_LT(received_at.back() - received_at.front(), 19 * ct + 19 * 50 * kMicro);
}

TEST_F(WireUart, TheHoldingRegisterEmptiesOneCharacterTimeAfterAByte) {
  Program(12, 0x03);
  Nanos ct = uart.CharacterTime();
  machine.Out(kIer, 0x00);
  machine.Out(kRbr, 'x');
  Nanos written = clock.Peek();
  EXPECT_EQ(machine.In(kLsr) & 0x20, 0);
  while ((machine.In(kLsr) & 0x20) == 0) machine.Idle();
  EXPECT_GE(clock.Peek() - written, ct);
  EXPECT_LT(clock.Peek() - written, ct + 100 * kMicro);
  RunUntil(clock.Peek() + kMilli);
  EXPECT_EQ(line.SentText(), "x");
}

TEST_F(WireUart, ModemStatusFollowsTheLineAtDevicePollsOnly) {
  Program(12, 0x03);
  Poll();
  EXPECT_EQ(machine.In(kMsr) & 0xF0, 0xB0);  // CTS, DSR, DCD
  line.SetCts(false);
  EXPECT_EQ(machine.In(kMsr) & 0x10, 0x10);  // not yet looked at
  Poll();
  EXPECT_EQ(machine.In(kMsr), 0xA1);  // CTS off, its delta bit set once
  EXPECT_EQ(machine.In(kMsr), 0xA0);
}

TEST_F(UartFixture, AClosedLineGoesQuiet) {
  Program(12, 0x03);
  line.Arrive(0, "late");
  line.Close();
  machine.Out(kRbr, 'q');
  RunUntil(clock.Peek() + 5 * kMilli);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(line.sent().empty());
  EXPECT_EQ(machine.In(kLsr) & 0x20, 0x20);  // the transmitter does not hang
}

TEST(LoopbackLineTest, WhatIsSentComesBackInOrder) {
  FakeClock clock;
  Machine machine{clock};
  LoopbackLine line;
  Uart uart(machine, line, UartModel::k16550A, kBase, 4);
  machine.Out(kLcr, 0x03);
  std::vector<std::uint8_t> back;
  for (int i = 0; i < 300; ++i) {
    while ((machine.In(kLsr) & 0x20) == 0) machine.Idle();
    machine.Out(kRbr, static_cast<std::uint8_t>(i));
  }
  while (back.size() < 300 && clock.Peek() < kSecond) {
    machine.ReceivePoll();
    if (machine.In(kLsr) & 0x01) {
      back.push_back(machine.In(kRbr));
    } else {
      machine.Idle();
    }
  }
  ASSERT_EQ(back.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(back[static_cast<std::size_t>(i)], i & 0xFF);
}

}  // namespace
}  // namespace kvt::host
