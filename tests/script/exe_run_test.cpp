// EXE running: the child mode its letter gives (the line kept or released,
// a key asked for or not), the tail built from the literal command line or
// a WM register's text, and the forms that run nothing yet succeed.
#include <gtest/gtest.h>

#include <string>

#include "script/script_bench.h"
#include "tools/scripted_child.h"

namespace kvt::testing {
namespace {

// An empty tail means no child is started at all. It differs from kEmptyTail, the tail of a child
// that is started without a command.
struct ExeRunCase {
  const char* name;
  std::string operand;
  std::string wm = {};    // the text of WM register W
  std::string tail = {};  // what runs; empty: nothing
  bool releases = false;
  bool waits = false;
};

// W in either case asks for a key afterwards, R does not; the small letter gives the line up while
// the child runs. Each case sets only what differs from a run that keeps the line and asks for
// nothing.
TEST(ExeRunTest, TheLetterChoosesTheModeAndTheCommandLineTheTail) {
  // A register's text may have 43 characters; with 44 nothing starts, yet the command still
  // returns 0.
  const std::string longest(43, 'x');
  const std::string too_long(44, 'y');
  const ExeRunCase cases[] = {
      {.name = "R", .operand = "ls -l,R", .tail = DosTail("/C ls -l")},
      {.name = "r", .operand = "ls -l,r", .tail = DosTail("/C ls -l"), .releases = true},
      {.name = "W", .operand = "ls -l,W", .tail = DosTail("/C ls -l"), .waits = true},
      {.name = "w",
       .operand = "ls -l,w",
       .tail = DosTail("/C ls -l"),
       .releases = true,
       .waits = true},
      {.name = "an empty command: the interactive interpreter",
       .operand = ",R",
       .tail = kEmptyTail},
      {.name = "43 characters, the longest",
       .operand = longest + ",R",
       .tail = DosTail("/C " + longest)},
      {.name = "a register's text",
       .operand = "$W,W",
       .wm = "dir a:",
       .tail = DosTail("/C dir a:"),
       .waits = true},
      {.name = "an empty register", .operand = "$W,r", .tail = kEmptyTail, .releases = true},
      {.name = "a register of 43 characters",
       .operand = "$W,R",
       .wm = longest,
       .tail = DosTail("/C " + longest)},
      {.name = "a register of 44 characters runs nothing", .operand = "$W,R", .wm = too_long},
      {.name = "a register without its comma runs nothing", .operand = "$W", .wm = "ls"},
  };
  for (const ExeRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptBench b;
    b.FillTerminal();
    b.Add("WMEM", "W");
    const int exe = b.Add("EXE", c.operand);
    b.SetWm(1, c.wm);
    ScriptedChild child(b.observed, b.line);
    const ScreenSnapshot before = b.Snapshot();
    // The key is queued before the call because the wait happens inside it; the count left must
    // then be 0, which shows it was read.
    if (c.waits) b.keyboard.Type('k');
    EXPECT_EQ(b.Call(exe), 0);
    EXPECT_EQ(b.keyboard.left(), 0u);
    ScreenSnapshot expected = before;
    // After a wait the bottom row, 24 counted from 0, is not restored but left blank; the other
    // rows must come back as they were.
    if (c.waits) expected.cells[24].fill(host::Cell{0, 0x0F});
    ExpectSameScreen(expected, b.Snapshot());
    if (c.tail.empty()) {
      EXPECT_TRUE(child.calls.empty());
      EXPECT_EQ(b.line.releases(), 0);
      continue;
    }
    ASSERT_EQ(child.calls.size(), 1u);
    const ChildCall& call = child.calls[0];
    EXPECT_EQ(call.program, "C:\\COMMAND.COM");
    EXPECT_EQ(call.tail, c.tail);
    EXPECT_EQ(call.line_released, c.releases);
    // The child sees DTR up only when the line was kept.
    EXPECT_EQ(call.dtr, !c.releases);
    EXPECT_EQ(call.hold_text, c.waits ? kPressKeyText : "");
    EXPECT_EQ(b.line.reacquires(), c.releases ? 1 : 0);
  }
}

TEST(ExeRunTest, AFailedExecuteCallShowsItsCodeAndTheCommandStillSucceeds) {
  ScriptBench b;
  const int exe = b.Add("EXE", "NOSUCH,W");
  ScriptedChild child(b.observed, b.line);
  child.dos_error = host::kDosFileNotFound;
  b.keyboard.Type('k');
  std::string shown;
  // The screen is read at the moment the key is taken, because it is put back before the call
  // returns. Row 0 then holds DOS error 2, file not found, and row 1 the prompt.
  b.keyboard.on_take = [&](int, std::uint16_t) { shown = b.Row(0) + "|" + b.Row(1); };
  EXPECT_EQ(b.Call(exe), 0);
  EXPECT_EQ(shown, "2|Please push some keys that return to KVT900ZX");
  EXPECT_EQ(child.calls.size(), 1u);
}

TEST(ExeRunTest, TheCheckPassRunsNothing) {
  ScriptBench b;
  b.Add("WMEM", "W");
  // The small w would release the line if it ran, which gives the release count below its meaning.
  const int literal = b.Add("EXE", "ls,w");
  const int reg = b.Add("EXE", "$W,R");
  b.SetWm(1, "ls");
  ScriptedChild child(b.observed, b.line);
  EXPECT_EQ(b.Call(literal, true), 0);
  EXPECT_EQ(b.Call(reg, true), 0);
  EXPECT_TRUE(child.calls.empty());
  EXPECT_EQ(b.line.releases(), 0);
}

}  // namespace
}  // namespace kvt::testing
