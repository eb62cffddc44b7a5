#include "console/beep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "console/terminal_output.h"

namespace kvt {
namespace {

// The timer and speaker ports, recording every write with the state of the
// interrupt flag and the time.
struct SpeakerPorts final : host::PortDevice {
  SpeakerPorts(host::Machine& m, host::FakeClock& c) : machine(m), clock(c) {}
  struct Write {
    std::uint16_t port;
    std::uint8_t value;
    bool interrupts_enabled;
    host::Nanos at;
  };
  std::uint8_t In(std::uint16_t port) override { return port == 0x61 ? port61 : 0xFF; }
  void Out(std::uint16_t port, std::uint8_t value) override {
    writes.push_back({port, value, machine.InterruptsEnabled(), clock.Peek()});
    if (port == 0x61) port61 = value;
  }
  host::Machine& machine;
  host::FakeClock& clock;
  std::uint8_t port61 = 0x30;  // other bits of the port stay as they are
  std::vector<Write> writes;
};

struct BeepTest : ::testing::Test {
  testing::ConsoleBench b;
  SpeakerPorts ports{b.machine, b.clock};
  void SetUp() override {
    ASSERT_TRUE(b.machine.ports().Map(0x42, 0x43, ports));
    ASSERT_TRUE(b.machine.ports().Map(0x61, 0x61, ports));
  }
};

// The ports of the speaker while it is on: 61h with gate and speaker set.
bool SpeakerOn(const SpeakerPorts& ports) {
  return (ports.port61 & 0x03) == 0x03;
}

TEST_F(BeepTest, ProgramsChannel2ForOneKilohertzWithInterruptsDisabled) {
  const host::Nanos start = b.clock.Peek();
  Beep(b.sys);
  // Beep returns with the tone sounding: it does not wait it out.
  EXPECT_LT(b.clock.Peek() - start, host::kMilli);
  ASSERT_EQ(ports.writes.size(), 4u);
  EXPECT_TRUE(SpeakerOn(ports));
  // The tone ends at its time, wherever the system is waiting then.
  b.machine.WaitUntil(b.clock.Peek() + 200 * host::kMilli);
  ASSERT_EQ(ports.writes.size(), 5u);
  const std::uint16_t divisor = 1193;  // 1,193,180 / 1,000
  const struct {
    std::uint16_t port;
    std::uint8_t value;
    bool interrupts_enabled;
  } expected[] = {
      {.port = 0x43, .value = 0xB6, .interrupts_enabled = false},
      {.port = 0x42, .value = divisor & 0xFF, .interrupts_enabled = false},
      {.port = 0x42, .value = divisor >> 8, .interrupts_enabled = false},
      {.port = 0x61, .value = 0x33, .interrupts_enabled = true},
      {.port = 0x61, .value = 0x30, .interrupts_enabled = true},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ports.writes[i].port, expected[i].port) << i;
    EXPECT_EQ(ports.writes[i].value, expected[i].value) << i;
    EXPECT_EQ(ports.writes[i].interrupts_enabled, expected[i].interrupts_enabled) << i;
  }
  EXPECT_TRUE(b.machine.InterruptsEnabled());
  // Six hundredths of a second with the speaker on.
  const host::Nanos on = ports.writes[4].at - ports.writes[3].at;
  EXPECT_GE(on, 60 * host::kMilli);
  EXPECT_LT(on, 61 * host::kMilli);
}

// A peer that rings the bell fifty times before its text: the text is on
// the screen at once, and the fifty beeps are one tone that ends sixty
// milliseconds after the last of them (an on-edge of the speaker is one
// ring of the user's bell).
TEST_F(BeepTest, BelsInARowExtendOneToneAndHoldNothing) {
  const host::Nanos start = b.clock.Peek();
  b.Feed(std::string(50, '\x07') + "after the bells");
  EXPECT_EQ(b.Text(0, 0, 15), "after the bells");
  EXPECT_LT(b.clock.Peek() - start, 5 * host::kMilli);  // not 50 times 110 ms
  EXPECT_TRUE(SpeakerOn(ports));
  int off_edges = 0;
  for (const SpeakerPorts::Write& w : ports.writes) {
    if (w.port == 0x61 && (w.value & 0x03) == 0) ++off_edges;
  }
  EXPECT_EQ(off_edges, 0);
  const host::Nanos last_on = ports.writes.back().at;

  b.machine.WaitUntil(b.clock.Peek() + 200 * host::kMilli);
  EXPECT_FALSE(SpeakerOn(ports));
  const SpeakerPorts::Write& off = ports.writes.back();
  EXPECT_EQ(off.port, 0x61);
  EXPECT_EQ(off.value, 0x30);
  EXPECT_GE(off.at - last_on, 60 * host::kMilli);
  EXPECT_LT(off.at - last_on, 61 * host::kMilli);
}

// The idle wait ends when the tone does: a system that waits for a key
// with the speaker on is woken to switch it off.
TEST_F(BeepTest, TheIdleWaitEndsForTheEndOfTheTone) {
  Beep(b.sys);
  const host::Nanos on = b.clock.Peek();
  b.machine.Idle();
  EXPECT_FALSE(SpeakerOn(ports));
  EXPECT_GE(b.clock.Peek() - on, 60 * host::kMilli);
  EXPECT_LT(b.clock.Peek() - on, 61 * host::kMilli);
}

TEST_F(BeepTest, BeepOffIsSilent) {
  b.sys.startup.beep_off = true;
  Beep(b.sys);
  TerminalOutput(b.sys, 0x07);
  EXPECT_TRUE(ports.writes.empty());
}

TEST_F(BeepTest, BelBeepsAndWritesNothing) {
  TerminalOutput(b.sys, 0x07);
  EXPECT_TRUE(SpeakerOn(ports));
  EXPECT_EQ(b.video.At(0, 0).ch, ' ');
  EXPECT_EQ(b.sys.console.cursor.column, 0);
}

}  // namespace
}  // namespace kvt
