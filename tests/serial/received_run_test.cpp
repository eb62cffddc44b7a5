// A row of received-data interrupts served at once must leave everything as
// the handler's runs one by one would: the same bytes in the ring, the same
// flow control decisions and bytes sent, the same flags, the same 8259 and
// the same count of interrupts. Two rigs take the same random life, one with
// the driver's vector as installed and one with the handler alone.
#include <gtest/gtest.h>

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
  std::vector<std::uint8_t> ring;
  int count, write_index, read_index, transmit_count;
  int xon, xoff, stopped, allowed, busy, stall, stalled;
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
                s.receive_ring.count,
                s.receive_ring.write_index,
                s.receive_ring.read_index,
                s.transmit_ring.count,
                s.xon_pending,
                s.xoff_pending,
                s.peer_stopped,
                s.transmit_allowed,
                s.transmit_busy,
                s.stall_count,
                s.transmit_stalled,
                rig.machine.interrupts_delivered(),
                rig.machine.pic().requests(),
                rig.machine.pic().in_service()};
  for (const auto& e : rig.line.events()) {
    if (e.kind == host::FakeLine::Event::Kind::kModemControl) shot.rts.push_back(e.rts);
  }
  return shot;
}

// One step of the shared life, done the same way on a rig.
void Step(SerialRig& rig, std::string& read, int op, unsigned value, const std::string& bytes) {
  switch (op) {
    case 0:
    case 1:
    case 2:
      rig.Receive(bytes);
      break;
    case 3:
    case 4:
      for (unsigned i = 0; i < value; ++i) {
        if (std::optional<std::uint8_t> b = ReadReceived(rig.sys))
          read.push_back(static_cast<char>(*b));
      }
      break;
    case 5:
      SendByte(rig.sys, static_cast<std::uint8_t>(value));
      break;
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
    default:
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
      const int op = static_cast<int>(random() % 9);
      const unsigned value = random() % 1200;
      std::string bytes(1 + random() % 700, '\0');
      for (char& c : bytes) {
        const unsigned r = random() % 64;
        c = static_cast<char>(r == 0 ? 0x11 : r == 1 ? 0x13 : 'a' + r % 26);
      }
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

}  // namespace
}  // namespace kvt
