// Interrupts served many at once must leave everything as the handler's
// runs one by one would: the same bytes in the rings and on the line, the
// same flow control decisions, the same flags, the same 8259, the same count
// of interrupts and the same clock. Two rigs take the same random life: a
// row of received-data interrupts served at once against the handler alone,
// and a block sent with SendRawBytes against one SendRawByte per byte.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "serial/transmit.h"
#include "serial_fixture.h"

namespace kvt {
namespace {

struct Snapshot {
  std::string read;
  std::string sent;
  std::vector<bool> rts;
  std::vector<std::uint8_t> ring, transmit;
  int count, write_index, read_index, transmit_count, transmit_write, transmit_read;
  int xon, xoff, stopped, allowed, busy, stall, stalled, given_up;
  std::size_t output_pending;
  host::Nanos now;
  std::uint64_t delivered;
  int requests, in_service;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(SerialRig& rig, const std::string& read) {
  const SerialState& s = rig.sys.serial;
  Snapshot shot{read,
                rig.line.SentText(),
                {},
                std::vector<std::uint8_t>(s.receive_ring.data.begin(), s.receive_ring.data.end()),
                std::vector<std::uint8_t>(s.transmit_ring.data.begin(), s.transmit_ring.data.end()),
                s.receive_ring.count,
                s.receive_ring.write_index,
                s.receive_ring.read_index,
                s.transmit_ring.count,
                s.transmit_ring.write_index,
                s.transmit_ring.read_index,
                s.xon_pending,
                s.xoff_pending,
                s.peer_stopped,
                s.transmit_allowed,
                s.transmit_busy,
                s.stall_count,
                s.transmit_stalled,
                s.throttle_given_up,
                rig.uart.output_pending(),
                rig.clock.Peek(),
                rig.machine.interrupts_delivered(),
                rig.machine.pic().requests(),
                rig.machine.pic().in_service()};
  for (const auto& e : rig.line.events()) {
    if (e.kind == host::FakeLine::Event::Kind::kModemControl) shot.rts.push_back(e.rts);
  }
  return shot;
}

// Up to most bytes of letters, with an XON or XOFF now and then.
std::string RandomText(std::mt19937& random, unsigned most) {
  std::string bytes(1 + random() % most, '\0');
  for (char& c : bytes) {
    const unsigned r = random() % 64;
    c = static_cast<char>(r == 0 ? 0x11 : r == 1 ? 0x13 : 'a' + r % 26);
  }
  return bytes;
}

// How a step sends a block: one call, or a call per byte.
enum class Sending { kBlock, kByteByByte };
// How a step reads: a call per byte, or as many at once as the ring holds.
enum class Reading { kByteByByte, kAtOnce };

// One step of the shared life, done the same way on a rig but for how a
// block is sent.
void Step(SerialRig& rig, std::string& read, int op, unsigned value, const std::string& bytes,
          Sending sending = Sending::kBlock, Reading reading = Reading::kByteByByte) {
  switch (op) {
    case 0:
    case 1:
    case 2:
      rig.Receive(bytes);
      break;
    case 3:
    case 4:
      if (reading == Reading::kAtOnce) {
        // value reads: each byte is one, and so is a look that finds none.
        std::vector<std::uint8_t> out(value);
        for (unsigned i = 0; i < value;) {
          const std::size_t n = ReadReceivedBytes(rig.sys, std::span(out).first(value - i));
          read.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
          i += n == 0 ? 1 : static_cast<unsigned>(n);
        }
        break;
      }
      for (unsigned i = 0; i < value; ++i) {
        if (std::optional<std::uint8_t> b = ReadReceived(rig.sys))
          read.push_back(static_cast<char>(*b));
      }
      break;
    case 5:
      SendByte(rig.sys, static_cast<std::uint8_t>(value));
      break;
    case 9: {
      // A block as a transfer sends it, through a line that takes only so
      // much at a time now and then.
      rig.line.SetWriteRoom(value % 4 == 0 ? value * 8 : std::numeric_limits<std::size_t>::max());
      const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
      if (sending == Sending::kBlock) {
        SendRawBytes(rig.sys, std::span(data, bytes.size()));
      } else {
        for (std::size_t i = 0; i < bytes.size(); ++i) SendRawByte(rig.sys, data[i]);
      }
      break;
    }
    case 6:
      rig.line.SetCts((value & 1) != 0);
      rig.Poll();
      break;
    case 7: {
      // Flow control none, XON/XOFF or RTS/CTS, programmed anew.
      SerialState& s = rig.sys.serial;
      s.line_settings.mode =
          static_cast<std::uint8_t>((s.line_settings.mode & ~0x01) | (value % 3 == 1));
      s.line_settings.hard_flow = value % 3 == 2;
      ProgramUart(rig.sys);
      break;
    }
    case 10:
      // CTS changes on the line, for the next device poll to find.
      rig.line.SetCts((value & 1) != 0);
      break;
    case 11:
      CutLine(rig.sys);
      break;
    case 8:
      rig.RunFor(static_cast<host::Nanos>(value) * host::kMicro);
      break;
  }
}

TEST(UartReceivedRun, ServesARowOfInterruptsAsTheHandlerWouldOneByOne) {
  // What the lives went through, so that they are known to reach the rules.
  int stopped = 0, held = 0, full = 0, stalled = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    SerialRig rows;
    SerialRig single;
    // The handler alone: no row of runs is ever served at once.
    single.machine.SetVector(single.sys.serial.vector,
                             host::InterruptVector{&UartInterrupt, &single.sys});
    ASSERT_NE(rows.machine.GetVector(rows.sys.serial.vector).received_run, nullptr);
    std::mt19937 random(seed);
    std::string read_rows, read_single;
    for (int step = 0; step < 400; ++step) {
      const int op = static_cast<int>(random() % 10);
      const unsigned value = random() % 1200;
      const std::string bytes = RandomText(random, 700);
      Step(rows, read_rows, op, value, bytes);
      Step(single, read_single, op, value, bytes);
      ASSERT_TRUE(Take(rows, read_rows) == Take(single, read_single))
          << "step " << step << " op " << op;
      const SerialState& s = rows.sys.serial;
      stopped += s.peer_stopped;
      held += s.transmit_allowed == 0;
      full += s.receive_ring.count == kReceiveRingSize;
      stalled += s.transmit_stalled;
    }
  }
  EXPECT_GT(stopped, 0);
  EXPECT_GT(held, 0);
  EXPECT_GT(full, 0);
  EXPECT_GT(stalled, 0);
}

// Reading the ring many bytes at once takes what as many reads one by one
// would, with the same flow control decisions (the resume below the
// threshold) and the same polls of the line.
TEST(ReadReceivedBytes, TakesWhatAsManyReadsOneByOneWould) {
  int resumed = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    SerialRig at_once;
    SerialRig one_by_one;
    std::mt19937 random(seed);
    std::string read_at_once, read_one_by_one;
    for (int step = 0; step < 300; ++step) {
      const int op = static_cast<int>(random() % 10);
      const unsigned value = random() % 1200;
      const std::string bytes = RandomText(random, 900);
      const bool was_stopped = at_once.sys.serial.peer_stopped != 0;
      Step(at_once, read_at_once, op, value, bytes, Sending::kBlock, Reading::kAtOnce);
      Step(one_by_one, read_one_by_one, op, value, bytes, Sending::kBlock, Reading::kByteByByte);
      ASSERT_TRUE(Take(at_once, read_at_once) == Take(one_by_one, read_one_by_one))
          << "step " << step << " op " << op;
      resumed += was_stopped && (op == 3 || op == 4) && at_once.sys.serial.peer_stopped == 0;
    }
  }
  EXPECT_GT(resumed, 0);
}

TEST(SendRawBytes, SendsABlockAsOneSendRawBytePerByteWould) {
  int held = 0, stalled = 0, throttled = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    SerialRig block;
    SerialRig bytewise;
    // The port is looked at as the machine looks at its devices, and time
    // passes as the clock is read, so it is polled within blocks.
    for (SerialRig* rig : {&block, &bytewise}) {
      ASSERT_TRUE(rig->machine.Attach(rig->uart));
      rig->clock.SetStep(50 * host::kMicro);
    }
    std::mt19937 random(seed);
    std::string read_block, read_bytewise;
    for (int step = 0; step < 300; ++step) {
      // Mostly blocks, with the rest of the life between them.
      const int op = random() % 2 == 0 ? 9 : static_cast<int>(random() % 12);
      const unsigned value = random() % 1200;
      std::string bytes(1 + random() % 1100, '\0');
      for (char& c : bytes) {
        const unsigned r = random() % 64;
        c = static_cast<char>(r == 0 ? 0x11 : r == 1 ? 0x13 : r);
      }
      Step(block, read_block, op, value, bytes, Sending::kBlock);
      Step(bytewise, read_bytewise, op, value, bytes, Sending::kByteByByte);
      ASSERT_TRUE(Take(block, read_block) == Take(bytewise, read_bytewise))
          << "step " << step << " op " << op;
      const SerialState& s = block.sys.serial;
      held += s.transmit_allowed == 0;
      stalled += s.transmit_stalled;
      throttled += s.transmit_ring.count > kThrottleAbove;
    }
  }
  EXPECT_GT(held, 0);
  EXPECT_GT(stalled, 0);
  EXPECT_GT(throttled, 0);
}

TEST(SendRawBytes, ALineThatFallsBehindEndsTheRowsWhereTheHandlerWould) {
  // The line takes less than is sent, so the host buffer grows until it is
  // full and the holding register stays full; the ring then fills and the
  // sender waits for it.
  SerialRig block;
  SerialRig bytewise;
  std::string bytes(1024, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(' ' + i % 90);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  bool filled = false;
  for (int n = 0; n < 1300; ++n) {
    const std::size_t room = 60 + static_cast<std::size_t>(n % 7) * 20;
    block.line.SetWriteRoom(room);
    bytewise.line.SetWriteRoom(room);
    SendRawBytes(block.sys, std::span(data, bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) SendRawByte(bytewise.sys, data[i]);
    ASSERT_TRUE(Take(block, "") == Take(bytewise, "")) << "block " << n;
    filled |= block.sys.serial.transmit_ring.count == kTransmitRingSize;
  }
  EXPECT_TRUE(filled);
}

}  // namespace
}  // namespace kvt
