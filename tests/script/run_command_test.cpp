// RUN: the name it takes (as written or from a WM register), the silent
// end of the running program, and the load of the next one through the
// terminal loop, quiet and unchecked with "E", registers kept with "R",
// and the report when the next program cannot be opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/terminal_loop.h"
#include "script/loader_bench.h"

namespace kvt::testing {
namespace {

const char kMistake[] = "RUNmistake is found in the command";

std::string RecordName(const System& sys) {
  const CurrentFileName& record = sys.platform.current_file_name;
  return {reinterpret_cast<const char*>(record.name.data()), record.length};
}

// Whether a row of the terminal shows the text.
bool Shows(const DialogBench& b, const std::string& text) {
  for (int r = 0; r < 25; ++r) {
    if (b.Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

// Turns of the terminal loop until no program runs, at most max.
void TurnUntilStopped(LoaderBench& b, int max) {
  for (int i = 0; i < max && b.running(); ++i) TerminalTurn(b.sys);
}

struct NameCase {
  std::string operand;
  bool valid;
};

TEST(RunTest, TheCheckPassTakesNamesOfOneToThirtyPrintableBytes) {
  const NameCase cases[] = {
      {.operand = "NEXT", .valid = true},
      {.operand = "NEXT,E", .valid = true},
      {.operand = "NEXT,RE", .valid = true},
      {.operand = "MY PROG", .valid = true},
      {.operand = std::string(30, 'A'), .valid = true},
      {.operand = "\x83\x65\x83\x58\x83\x67", .valid = true},  // Shift-JIS
      {.operand = "$W", .valid = true},
      {.operand = std::string(31, 'A'), .valid = false},
      {.operand = "", .valid = false},
      {.operand = "NE\tXT", .valid = false},
      {.operand = "NEXT\x1f", .valid = false},
      {.operand = "$", .valid = false},
      {.operand = "$NONE", .valid = false},
      {.operand = "$W,E", .valid = false},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.operand);
    ScriptBench b;
    b.Add("WMEM", "W");
    const int run = b.Add("RUN", c.operand);
    b.Add("END", "0");
    const std::string record_before = RecordName(b.sys);
    EXPECT_EQ(b.Call(run, true), c.valid ? 0 : 1);
    EXPECT_EQ(Shows(b, kMistake), !c.valid);
    // The check pass neither names a program nor ends this one.
    EXPECT_EQ(RecordName(b.sys), record_before);
    EXPECT_EQ(b.sys.terminal.chain_requested, 0);
    EXPECT_EQ(b.sys.script.end, 0);
  }
}

// A bad name fails when it runs too; in a register it is only looked at
// then, so the same names pass the check there and fail when RUN runs.
TEST(RunTest, ANameThatFailsWhenRunEndsTheProgramWithAnErrorAndLoadsNothing) {
  const NameCase cases[] = {
      {.operand = std::string(31, 'A'), .valid = false},
      {.operand = "", .valid = false},
      {.operand = "NE\x1bXT", .valid = false},
  };
  for (bool in_register : {false, true}) {
    for (const NameCase& c : cases) {
      SCOPED_TRACE(c.operand);
      SCOPED_TRACE(in_register);
      LoaderBench b;
      b.Add("WMEM", "W");
      const int run = b.Add("RUN", in_register ? "$W" : c.operand);
      b.Add("END", "0");
      if (in_register) {
        EXPECT_EQ(b.Call(run, true), 0);
      }
      b.Start();
      b.SetWm(1, c.operand);
      const std::string record_before = RecordName(b.sys);
      TurnUntilStopped(b, 5);
      EXPECT_FALSE(b.running());
      EXPECT_EQ(b.sys.script.error, 1);
      EXPECT_TRUE(Shows(b, kMistake));
      EXPECT_TRUE(Shows(b, " error!!"));
      EXPECT_EQ(b.sys.terminal.chain_requested, 0);
      EXPECT_EQ(RecordName(b.sys), record_before);
    }
  }
}

// The next program would fail its check (a jump to no label), so it runs
// only when loaded without the check pass; what it prints tells whether
// the last program's registers were kept.
const char kNextProgram[] =
    "MEM \"COUNT\"\r\nWMEM \"TEXT\"\r\nPRINTM \"COUNT\"\r\nPRINTWM \"TEXT\"\r\n"
    "GOTO \"NOWHERE\"\r\nEND \"0\"\r\n";

struct ChainCase {
  const char* operand;
  bool keep;
};

TEST(RunTest, WithEItEndsSilentlyAndLoadsTheNextProgramQuietlyAndUnchecked) {
  const ChainCase cases[] = {
      {.operand = "NEXT,E", .keep = false},
      {.operand = "NEXT,RE", .keep = true},
      {.operand = "NEXT,ER", .keep = true},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.operand);
    LoaderBench b;
    b.dir.Write("NEXT.PRG", kNextProgram);
    b.Add("MEM", "N");
    b.Add("WMEM", "W");
    b.Add("RUN", c.operand);
    b.Add("DISP", "after");
    b.Add("END", "1");
    b.Start();
    b.sys.script.registers.m[0] = 9;
    b.SetWm(1, "kept");

    // MEM and WMEM, then RUN: the end, and the load on the same turn.
    TerminalTurn(b.sys);
    TerminalTurn(b.sys);
    TerminalTurn(b.sys);
    EXPECT_EQ(RecordName(b.sys), "NEXT.PRG");
    EXPECT_EQ(b.sys.terminal.chain_requested, 0);
    ASSERT_TRUE(b.running());
    // No window, no messages, no key awaited, no end report.
    EXPECT_EQ(b.console.reads, 0);
    EXPECT_FALSE(Shows(b, "Program"));
    EXPECT_EQ(b.sys.script.loader.quiet, 0);
    EXPECT_EQ(b.sys.script.loader.skip_check, 0);

    TurnUntilStopped(b, 20);
    EXPECT_FALSE(b.running());
    EXPECT_EQ(b.Row(0), c.keep ? "9" : "0");
    EXPECT_EQ(b.Row(1), c.keep ? "kept" : "");
    // The jump to no label is found only when it runs.
    EXPECT_TRUE(Shows(b, "NOWHERE"));
    EXPECT_FALSE(Shows(b, "after"));
    EXPECT_FALSE(Shows(b, "Program operation end"));
  }
}

TEST(RunTest, WithoutEItLoadsTheNextProgramWithItsWindowAndCheckPass) {
  LoaderBench b;
  b.FillTerminal();
  const ScreenSnapshot before = b.Snapshot();
  b.dir.Write("NEXT.PRG", kNextProgram);
  b.Add("RUN", "NEXT");
  b.Add("END", "0");
  b.Start();
  TerminalTurn(b.sys);
  // The check pass found the bad jump; the window waited for a key and is
  // gone, and nothing runs.
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.console.reads, 1);
  EXPECT_EQ(LoaderBench::WindowLines(b.console.at_key),
            (std::vector<std::string>{"program is read", "Program reading completion", "",
                                      "NOWHERE", "GOTOmistake is found in the command", "00004",
                                      "Error exists in the program",
                                      "Please push the key to something"}));
  EXPECT_FALSE(Shows(b, "program is read"));
  // The loop's report of the failed load stands where the cursor was.
  EXPECT_EQ(b.Text(before.cursor.row, before.cursor.column, 22), " Program operation end");
  EXPECT_EQ(b.sys.terminal.chain_requested, 0);
}

TEST(RunTest, TheWmFormTakesTheNameAndItsOptionsFromTheRegister) {
  LoaderBench b;
  b.dir.Write("NEXT.PRG", "DISP \"next\"\r\nEND \"0\"\r\n");
  b.Add("WMEM", "W");
  b.Add("RUN", "$W");
  b.Add("END", "1");
  b.Start();
  b.SetWm(1, "NEXT,E");
  TerminalTurn(b.sys);
  TerminalTurn(b.sys);
  EXPECT_EQ(RecordName(b.sys), "NEXT.PRG");
  ASSERT_TRUE(b.running());
  EXPECT_EQ(b.console.reads, 0);
  TurnUntilStopped(b, 5);
  EXPECT_EQ(b.Row(0), "next");
  EXPECT_FALSE(Shows(b, "Program operation end"));
}

TEST(RunTest, ANextProgramThatCannotBeOpenedIsReportedAndNothingRuns) {
  LoaderBench b;
  b.Add("MEM", "N");
  b.Add("RUN", "NONE");
  b.Add("END", "1");
  b.Start();
  b.sys.script.registers.m[0] = 9;
  TerminalTurn(b.sys);
  TerminalTurn(b.sys);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(RecordName(b.sys), "NONE.PRG");
  EXPECT_EQ(b.sys.terminal.chain_requested, 0);
  EXPECT_EQ(b.Row(0), "");
  EXPECT_EQ(b.Row(1), " Error in operation of file");
  EXPECT_EQ(b.Row(2), " Program operation end");
  EXPECT_EQ(b.Attr(2, 1) & 0xF0, 0x60);  // on yellow: the loop's report, not the end's
  EXPECT_EQ(b.sys.script.registers.m[0], 0);
}

}  // namespace
}  // namespace kvt::testing
