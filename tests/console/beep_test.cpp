#include "console/beep.h"

#include <gtest/gtest.h>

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

TEST_F(BeepTest, ProgramsChannel2ForOneKilohertzWithInterruptsDisabled) {
  Beep(b.sys);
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
  // More than six hundredths of the DOS clock pass with the speaker on;
  // the clock moves in ticks of about 5.5 hundredths.
  const host::Nanos on = ports.writes[4].at - ports.writes[3].at;
  EXPECT_GT(on, 60 * host::kMilli);
  EXPECT_LT(on, 200 * host::kMilli);
}

TEST_F(BeepTest, BeepOffIsSilent) {
  b.sys.startup.beep_off = true;
  Beep(b.sys);
  TerminalOutput(b.sys, 0x07);
  EXPECT_TRUE(ports.writes.empty());
}

TEST_F(BeepTest, BelBeepsAndWritesNothing) {
  TerminalOutput(b.sys, 0x07);
  EXPECT_EQ(ports.writes.size(), 5u);
  EXPECT_EQ(b.video.At(0, 0).ch, ' ');
  EXPECT_EQ(b.sys.console.cursor.column, 0);
}

}  // namespace
}  // namespace kvt
