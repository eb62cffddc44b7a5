// OUTPT and INPT on the emulated machine's ports: the UART's registers, the
// speaker, and the open bus of the ports nobody claims; the byte and word
// forms; the operands the check pass refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "script/operands.h"
#include "script/script_bench.h"
#include "script/system_commands.h"

namespace kvt::testing {
namespace {

// COM1 of the bench and its registers, in decimal as programs write them.
constexpr std::uint16_t kBase = 0x3F8;
constexpr std::uint16_t kLineControl = kBase + 3;
constexpr std::uint16_t kScratch = kBase + 7;
constexpr std::uint8_t kDivisorLatch = 0x80;

// A bench with the M registers P (a port), V (a value) and X, and the
// commands added to it run one after another.
struct PortBench {
  PortBench() {
    b.Add("MEM", "P");
    b.Add("MEM", "V");
    b.Add("MEM", "X");
  }
  // Adds the command and runs it; the error it left.
  int Run(const char* keyword, const std::string& operand) {
    return b.Call(b.Add(keyword, operand));
  }
  std::uint16_t& P() { return MRegister(b.sys, 1); }
  std::uint16_t& V() { return MRegister(b.sys, 2); }
  std::uint16_t& X() { return MRegister(b.sys, 3); }

  ScriptBench b;
};

TEST(PortCommandsTest, TheScratchRegisterRoundTripsThroughOutptAndInpt) {
  PortBench t;
  t.X() = 0x1200;
  EXPECT_EQ(t.Run("OUTPT", "#1023,#H5A"), 0);
  EXPECT_EQ(t.b.machine.In(kScratch), 0x5A);
  EXPECT_EQ(t.Run("INPT", "#1023,X"), 0);
  EXPECT_EQ(t.X(), 0x125A);  // the high byte kept
  // The port and the value from registers, the ";" form, an explicit L.
  t.P() = kScratch;
  t.V() = 0xA5C3;
  EXPECT_EQ(t.Run("OUTPT", "#H3FF;V,L"), 0);
  EXPECT_EQ(t.b.machine.In(kScratch), 0xC3);
  EXPECT_EQ(t.Run("OUTPT", "P,V,H"), 0);
  EXPECT_EQ(t.b.machine.In(kScratch), 0xA5);
  EXPECT_EQ(t.Run("INPT", "P,X,L"), 0);
  EXPECT_EQ(t.X(), 0x12A5);
}

TEST(PortCommandsTest, InptWithHChangesOnlyTheHighByte) {
  PortBench t;
  t.b.machine.Out(kScratch, 0x77);
  t.X() = 0x1234;
  EXPECT_EQ(t.Run("INPT", "#1023,X,H"), 0);
  EXPECT_EQ(t.X(), 0x7734);
  t.b.machine.Out(kScratch, 0x00);
  EXPECT_EQ(t.Run("INPT", "#1023,X,H"), 0);
  EXPECT_EQ(t.X(), 0x0034);
}

TEST(PortCommandsTest, TheWordFormsMoveTheLowByteAtThePortAndTheHighOneAfter) {
  PortBench t;
  const std::uint8_t line_control = t.b.machine.In(kLineControl);
  // With the divisor latch open, the data port and the one after it are
  // the two bytes of the divisor: one word.
  t.b.machine.Out(kLineControl, line_control | kDivisorLatch);
  EXPECT_EQ(t.Run("OUTPT", "#1016,#H1234,A"), 0);
  EXPECT_EQ(t.b.machine.In(kBase), 0x34);
  EXPECT_EQ(t.b.machine.In(kBase + 1), 0x12);
  t.b.machine.Out(kBase, 0x0C);
  t.b.machine.Out(kBase + 1, 0x00);
  t.X() = 0xFFFF;
  EXPECT_EQ(t.Run("INPT", "#1016,X,A"), 0);
  EXPECT_EQ(t.X(), 0x000C);
  t.b.machine.Out(kLineControl, line_control);
  EXPECT_EQ(t.b.machine.In(kLineControl), line_control);
}

TEST(PortCommandsTest, APortNobodyClaimsReadsFFhAndTakesWritesUnseen) {
  PortBench t;
  t.X() = 0x0012;
  EXPECT_EQ(t.Run("OUTPT", "#H300,#0,A"), 0);
  EXPECT_EQ(t.Run("INPT", "#H300,X"), 0);
  EXPECT_EQ(t.X(), 0x00FF);
  EXPECT_EQ(t.Run("INPT", "#H300,X,H"), 0);
  EXPECT_EQ(t.X(), 0xFFFF);
  t.X() = 0;
  EXPECT_EQ(t.Run("INPT", "#H2FF,X,A"), 0);
  EXPECT_EQ(t.X(), 0xFFFF);
}

TEST(PortCommandsTest, TheSpeakerGateIsReachedThroughItsPort) {
  PortBench t;
  EXPECT_EQ(t.Run("INPT", "#97,X"), 0);
  const std::uint16_t gate = t.X();
  EXPECT_EQ(t.Run("OUTPT", "#97,X"), 0);
  EXPECT_EQ(t.b.speaker.beeps(), 0);
  t.V() = static_cast<std::uint16_t>(gate | 0x03);
  EXPECT_EQ(t.Run("OUTPT", "#97,V"), 0);
  EXPECT_EQ(t.b.speaker.beeps(), 1);
  EXPECT_EQ(t.Run("OUTPT", "#97,X"), 0);
}

TEST(PortCommandsTest, TheCheckPassRefusesFaultyOperands) {
  struct Case {
    const char* keyword;
    const char* operand;
    int check_error;
  };
  const Case cases[] = {
      {.keyword = "OUTPT", .operand = "#1023,#5", .check_error = 0},
      {.keyword = "OUTPT", .operand = "#1023;#5", .check_error = 0},
      {.keyword = "OUTPT", .operand = "#1023,#5,L", .check_error = 0},
      {.keyword = "OUTPT", .operand = "#1023,#5,H", .check_error = 0},
      {.keyword = "OUTPT", .operand = "#1023,#5,A", .check_error = 0},
      {.keyword = "OUTPT", .operand = "P,V,A", .check_error = 0},
      {.keyword = "OUTPT", .operand = "", .check_error = 1},
      {.keyword = "OUTPT", .operand = "#1023", .check_error = 1},
      {.keyword = "OUTPT", .operand = "#1023,", .check_error = 1},
      {.keyword = "OUTPT", .operand = "#1023:#5", .check_error = 1},
      {.keyword = "OUTPT", .operand = "#1023,5", .check_error = 1},  // 5 names no register
      {.keyword = "OUTPT", .operand = "#70000,#5", .check_error = 1},
      {.keyword = "OUTPT", .operand = "#1023,#5,", .check_error = 1},
      {.keyword = "OUTPT", .operand = "#1023,#5;", .check_error = 1},
      {.keyword = "OUTPT", .operand = "#1023,#5,X", .check_error = 1},
      {.keyword = "OUTPT", .operand = "#1023,#5,l", .check_error = 1},
      {.keyword = "OUTPT", .operand = "#1023,#5,LH", .check_error = 1},
      {.keyword = "OUTPT", .operand = "#1023,#5,L,", .check_error = 1},
      {.keyword = "OUTPT", .operand = "NONE,#5", .check_error = 1},
      // A register's name ends at a comma only.
      {.keyword = "OUTPT", .operand = "P;#5", .check_error = 1},
      {.keyword = "INPT", .operand = "#1023,X", .check_error = 0},
      {.keyword = "INPT", .operand = "#1023,X,L", .check_error = 0},
      {.keyword = "INPT", .operand = "#1023,X,H", .check_error = 0},
      {.keyword = "INPT", .operand = "P,X,A", .check_error = 0},
      {.keyword = "INPT", .operand = "", .check_error = 1},
      {.keyword = "INPT", .operand = "#1023", .check_error = 1},
      {.keyword = "INPT", .operand = "#1023,", .check_error = 1},
      {.keyword = "INPT", .operand = "#1023;X", .check_error = 1},
      {.keyword = "INPT", .operand = "#1023,#5", .check_error = 1},
      {.keyword = "INPT", .operand = "#1023,NONE", .check_error = 1},
      {.keyword = "INPT", .operand = "#1023,W", .check_error = 1},  // a WM register
      {.keyword = "INPT", .operand = "#1023,X,", .check_error = 1},
      {.keyword = "INPT", .operand = "#1023,X,Q", .check_error = 1},
      {.keyword = "INPT", .operand = "#1023,X,AA", .check_error = 1},
      {.keyword = "INPT", .operand = "#H3FFF0,X", .check_error = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.keyword << " " << c.operand);
    PortBench t;
    t.b.Add("WMEM", "W");
    t.b.machine.Out(kScratch, 0x99);
    t.X() = 0x4242;
    const int command = t.b.Add(c.keyword, c.operand);
    EXPECT_EQ(t.b.Call(command, true), c.check_error);
    // The check pass touches no port and no register.
    EXPECT_EQ(t.b.machine.In(kScratch), 0x99);
    EXPECT_EQ(t.X(), 0x4242);
  }
}

}  // namespace
}  // namespace kvt::testing
