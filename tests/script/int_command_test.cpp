// INT on the services kvt plays: the registers loaded from the five M
// registers, the answers of each function offered, the invalid function of
// everything else, and the operands the check pass refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/clock/dos_time.h"
#include "script/operands.h"
#include "script/script_bench.h"
#include "script/system_commands.h"
#include "support/scoped_zone.h"

namespace kvt::testing {
namespace {

// The five registers INT names, in the order of its operand.
struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t carry = 0;
  bool operator==(const Registers&) const = default;
};

void PrintTo(const Registers& r, std::ostream* os) {
  *os << std::hex << "AX " << r.ax << " BX " << r.bx << " CX " << r.cx << " DX " << r.dx
      << " carry " << r.carry;
}

// A bench with the registers declared and one INT of the letter.
struct IntBench {
  explicit IntBench(char letter = 'A') {
    for (const char* name : {"AX", "BX", "CX", "DX", "CF"}) b.Add("MEM", name);
    command = b.Add("INT", std::string(1, letter) + ",AX,BX,CX,DX,CF");
  }
  // Runs the INT once on the registers given; returns what it left.
  Registers Run(Registers in) {
    Set(in);
    EXPECT_EQ(b.Call(command), 0);
    return Get();
  }
  void Set(Registers r) {
    MRegister(b.sys, 1) = r.ax;
    MRegister(b.sys, 2) = r.bx;
    MRegister(b.sys, 3) = r.cx;
    MRegister(b.sys, 4) = r.dx;
    MRegister(b.sys, 5) = r.carry;
  }
  Registers Get() {
    return {MRegister(b.sys, 1), MRegister(b.sys, 2), MRegister(b.sys, 3), MRegister(b.sys, 4),
            MRegister(b.sys, 5)};
  }

  ScriptBench b;
  int command = 0;
};

TEST(IntTest, GetDateAndTimeReadTheClockAsDosGivesThem) {
  const test::ScopedZone zone(test::kUtcZone);
  IntBench t;
  // The fake clock starts on Sunday 2001-04-01 at 12:00 UTC.
  EXPECT_EQ(t.Run({.ax = 0x2A00, .bx = 0xBEEF, .cx = 1, .dx = 2, .carry = 7}),
            (Registers{.ax = 0x2A00, .bx = 0xBEEF, .cx = 2001, .dx = 0x0401, .carry = 0}));
  t.b.clock.Advance((3600 + 45 * 60 + 30) * host::kSecond + 500 * host::kMilli);
  t.b.clock.Advance(host::kSecond * 3600 * 24 * 3);  // Wednesday 04-04
  EXPECT_EQ(t.Run({.ax = 0x2AFF}).ax, 0x2A03);
  EXPECT_EQ(t.Get().dx, 0x0404);
  const Registers time = t.Run({.ax = 0x2C00, .bx = 0x1111, .carry = 1});
  EXPECT_EQ(time.ax, 0x2C00);
  EXPECT_EQ(time.bx, 0x1111);
  EXPECT_EQ(time.cx, 13 << 8 | 45);
  EXPECT_EQ(time.dx >> 8, 30);
  // Hundredths move in PC clock ticks, as the host's DOS time gives them.
  const host::DosTime now = t.b.dos.Time();
  EXPECT_EQ(now.second, 30);
  EXPECT_EQ(time.dx & 0xFF, now.hundredths);
  EXPECT_EQ(time.carry, 0);
}

TEST(IntTest, TheVersionIsThatOfDos62) {
  IntBench t;
  EXPECT_EQ(t.Run({.ax = 0x3000, .bx = 0x1234, .cx = 0x5678, .dx = 0x9ABC, .carry = 1}),
            (Registers{.ax = 0x1406, .bx = 0xFF00, .cx = 0, .dx = 0x9ABC, .carry = 0}));
}

TEST(IntTest, FreeSpaceAnswersForTheDriveOrFFFFhForNone) {
  IntBench t;
  const host::DosResult<host::DiskSpace> space = t.b.dos.FreeSpace(0);
  ASSERT_TRUE(space.ok());
  EXPECT_EQ(t.Run({.ax = 0x3600, .dx = 0}), (Registers{.ax = space.value.sectors_per_cluster,
                                                       .bx = space.value.free_clusters,
                                                       .cx = 512,
                                                       .dx = space.value.total_clusters,
                                                       .carry = 0}));
  // Drive 27 and beyond do not exist: only AX tells it.
  for (const std::uint16_t drive : {27, 0xFF}) {
    SCOPED_TRACE(drive);
    EXPECT_EQ(t.Run({.ax = 0x3600, .bx = 0x1111, .cx = 0x2222, .dx = drive, .carry = 1}),
              (Registers{.ax = 0xFFFF, .bx = 0x1111, .cx = 0x2222, .dx = drive, .carry = 0}));
  }
}

TEST(IntTest, CharacterOutputGoesToTheTerminalAtTheCursor) {
  IntBench t;
  t.b.Feed("\x1b[5;10H");
  EXPECT_EQ(t.Run({.ax = 0x0200, .dx = 'O'}).ax, 0x024F);
  EXPECT_EQ(t.Run({.ax = 0x02FF, .dx = 0x7F00 | 'K'}).ax, 0x024B);
  EXPECT_EQ(t.b.Text(4, 9, 2), "OK");
  // A control character acts as the engine acts on it.
  t.Run({.ax = 0x0200, .dx = '\r'});
  t.Run({.ax = 0x0200, .dx = '!'});
  EXPECT_EQ(t.b.Text(4, 0, 1), "!");
}

TEST(IntTest, KeyWithoutEchoGivesTheKeyAndAnExtendedKeyInTwoCalls) {
  IntBench t;
  t.b.keyboard.Type('q');
  t.b.keyboard.Type(kKeyF1);
  EXPECT_EQ(t.Run({.ax = 0x0800, .dx = 0x4444}), (Registers{.ax = 0x0871, .dx = 0x4444}));
  EXPECT_EQ(t.Run({.ax = 0x08FF}).ax, 0x0800);
  EXPECT_EQ(t.Run({.ax = 0x0800}).ax, 0x083B);
  // Nothing was shown.
  EXPECT_EQ(t.b.Row(0), "");
}

TEST(IntTest, TheBiosWaitLastsCxDxMicrosecondsOnTheClock) {
  IntBench t('B');
  const host::Nanos before = t.b.clock.Peek();
  // 001E8480h microseconds: two seconds.
  EXPECT_EQ(t.Run({.ax = 0x8600, .bx = 3, .cx = 0x001E, .dx = 0x8480, .carry = 1}),
            (Registers{.ax = 0x8600, .bx = 3, .cx = 0x001E, .dx = 0x8480, .carry = 0}));
  const host::Nanos waited = t.b.clock.Peek() - before;
  EXPECT_GE(waited, 2 * host::kSecond);
  EXPECT_LT(waited, 2 * host::kSecond + 100 * host::kMilli);
}

TEST(IntTest, AnyOtherFunctionIsInvalidWithCarrySetAndAx1) {
  struct Case {
    char letter;
    std::uint16_t ax;
  };
  const Case cases[] = {
      {.letter = 'A', .ax = 0x3900},  // make directory: takes a pointer
      {.letter = 'A', .ax = 0x4C00},  // end program
      {.letter = 'A', .ax = 0xFF00},
      {.letter = 'A', .ax = 0x8600},  // the BIOS wait is no DOS function
      {.letter = 'B', .ax = 0x2A00},  // nor the DOS date a BIOS one
      {.letter = 'B', .ax = 0xC000},  // system configuration: a pointer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.letter << " " << std::hex << c.ax);
    IntBench t(c.letter);
    const host::Nanos before = t.b.clock.Peek();
    EXPECT_EQ(t.Run({.ax = c.ax, .bx = 0x1111, .cx = 0x0002, .dx = 0x3333}),
              (Registers{.ax = 1, .bx = 0x1111, .cx = 0x0002, .dx = 0x3333, .carry = 1}));
    EXPECT_LT(t.b.clock.Peek() - before, 100 * host::kMilli);
  }
}

TEST(IntTest, TheCheckPassTakesTheLetterAndFiveRegistersAndNothingElse) {
  struct Case {
    const char* operand;
    int check_error;
  };
  const Case cases[] = {
      {.operand = "A,AX,BX,CX,DX,CF", .check_error = 0},
      {.operand = "B,AX,BX,CX,DX,CF", .check_error = 0},
      {.operand = "A,AX,AX,AX,AX,AX", .check_error = 0},
      {.operand = "C,AX,BX,CX,DX,CF", .check_error = 1},
      {.operand = "a,AX,BX,CX,DX,CF", .check_error = 1},
      {.operand = "AB,AX,BX,CX,DX,CF", .check_error = 1},
      {.operand = "A;AX,BX,CX,DX,CF", .check_error = 1},
      {.operand = "A", .check_error = 1},
      {.operand = "A,", .check_error = 1},
      {.operand = "A,AX,BX,CX,DX", .check_error = 1},
      {.operand = "A,AX,BX,CX,DX,", .check_error = 1},
      {.operand = "A,AX,BX,CX,DX,CF,", .check_error = 1},
      {.operand = "A,AX,BX,CX,DX,CF,AX", .check_error = 1},
      {.operand = "A,AX,BX,CX,DX,NONE", .check_error = 1},
      {.operand = "A,AX,BX,W,DX,CF", .check_error = 1},  // a WM register
      {.operand = "A,#1,BX,CX,DX,CF", .check_error = 1},
      {.operand = "", .check_error = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    ScriptBench b;
    for (const char* name : {"AX", "BX", "CX", "DX", "CF"}) b.Add("MEM", name);
    b.Add("WMEM", "W");
    const int command = b.Add("INT", c.operand);
    MRegister(b.sys, 1) = 0x2A00;
    EXPECT_EQ(b.Call(command, true), c.check_error);
    // The check pass issues nothing.
    EXPECT_EQ(MRegister(b.sys, 1), 0x2A00);
    // Running it fails as the check pass does, before anything is issued.
    EXPECT_EQ(b.Call(command), c.check_error);
    if (c.check_error != 0) {
      EXPECT_EQ(MRegister(b.sys, 1), 0x2A00);
    }
  }
}

}  // namespace
}  // namespace kvt::testing
