#include "host/ports/speaker.h"

#include <gtest/gtest.h>

#include "host/machine/machine.h"
#include "host/shift_jis_tables.h"
#include "host/video/headless_screen.h"

namespace kvt::host {
namespace {

struct CountingBell : Bell {
  int rings = 0;
  void Ring() override { ++rings; }
};

struct SpeakerTest : ::testing::Test {
  FakeClock clock;
  Machine machine{clock};
  CountingBell bell;
  Speaker speaker{bell};
  void SetUp() override { ASSERT_TRUE(speaker.Map(machine.ports())); }
};

TEST_F(SpeakerTest, BeepRingsTheBellOnceWhenGateAndSpeakerGoOn) {
  // The beep as the system programs it: 1 kHz on channel 2, then gate and
  // speaker on, a pause, both off.
  machine.Out(0x43, 0xB6);
  machine.Out(0x42, 1193 & 0xFF);
  machine.Out(0x42, 1193 >> 8);
  EXPECT_EQ(speaker.divisor(), 1193);
  EXPECT_EQ(bell.rings, 0);
  machine.Out(0x61, machine.In(0x61) | 0x03);
  EXPECT_EQ(bell.rings, 1);
  machine.Out(0x61, machine.In(0x61) | 0x03);  // already on: the same tone
  EXPECT_EQ(bell.rings, 1);
  machine.Out(0x61, machine.In(0x61) & ~0x03);
  machine.Out(0x61, 0x01);  // the gate alone makes no sound
  machine.Out(0x61, 0x02);
  EXPECT_EQ(bell.rings, 1);
  machine.Out(0x61, 0x03);
  EXPECT_EQ(bell.rings, 2);
  EXPECT_EQ(speaker.tones(), 2u);
}

TEST_F(SpeakerTest, PortsReadBack) {
  machine.Out(0x61, 0x4C);
  EXPECT_EQ(machine.In(0x61), 0x4C);
  machine.Out(0x43, 0xB6);
  machine.Out(0x42, 0x34);
  machine.Out(0x42, 0x12);
  EXPECT_EQ(speaker.divisor(), 0x1234);
  EXPECT_EQ(machine.In(0x42), 0x34);  // low byte, then high byte
  EXPECT_EQ(machine.In(0x42), 0x12);
  EXPECT_EQ(machine.In(0x43), 0xFF);
  // Low byte only (access mode 1), then high byte only (mode 2).
  machine.Out(0x43, 0x96);
  machine.Out(0x42, 0x78);
  EXPECT_EQ(speaker.divisor(), 0x1278);
  machine.Out(0x43, 0xA6);
  machine.Out(0x42, 0x56);
  EXPECT_EQ(speaker.divisor(), 0x5678);
  // A control word for another channel leaves channel 2 alone.
  machine.Out(0x43, 0x36);
  machine.Out(0x42, 0x01);
  EXPECT_EQ(speaker.divisor(), 0x0178);
}

TEST_F(SpeakerTest, SecondSpeakerCannotClaimThePorts) {
  Speaker other(bell);
  EXPECT_FALSE(other.Map(machine.ports()));
}

TEST(HeadlessSpeakerTest, BeepsAreCountedByTheHeadlessScreen) {
  FakeClock clock;
  Machine machine(clock);
  VideoMemory video;
  HeadlessScreen screen(video, testing::SharedGlyphs());
  Speaker speaker(screen);
  ASSERT_TRUE(speaker.Map(machine.ports()));
  for (int i = 0; i < 3; ++i) {
    machine.Out(0x61, machine.In(0x61) | 0x03);
    machine.Out(0x61, machine.In(0x61) & ~0x03);
  }
  EXPECT_EQ(screen.beeps(), 3u);
}

}  // namespace
}  // namespace kvt::host
