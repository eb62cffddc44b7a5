/*
 * Drives the interpreter through small programs built in memory and checks which commands begin,
 * how a run ends and what it leaves behind. A test adds commands to a ScriptBench, starts the
 * program and then advances it a step at a time, or by whole terminal turns where received bytes
 * or typed keys matter. Results are read back from the shared system state and from the rendered
 * screen. The reset tests end a run with ResetInterpreter and begin the following one through
 * StartNextRun, so whatever the reset left in place shows there.
 */
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/terminal_loop.h"
#include "platform/file_slots.h"
#include "script/operands.h"
#include "script/program_image.h"
#include "script/script_bench.h"
#include "support/temp_directory.h"
#include "system/system.h"

namespace kvt {
namespace {

using testing::ScriptBench;

// Background bits of an attribute byte. Tests mask with 0x70 to compare the background alone;
// comparing a whole attribute with 0x40 also demands foreground 0, which is black.
constexpr std::uint8_t kRedBackground = 0x40;
constexpr std::uint8_t kCyanBackground = 0x30;

struct InterpreterTest : ::testing::Test {
  ScriptBench b;

  // The whole screen, rows joined by newlines.
  std::string Screen() const {
    std::string text;
    // Row gives its text without trailing blanks, so an untouched screen comes out as 25 newlines.
    // The newline also keeps a search from matching text that runs over from one row into the
    // next.
    for (int row = 0; row < 25; ++row) text += b.Row(row) + "\n";
    return text;
  }
  bool Shows(std::string_view text) const { return Screen().find(text) != std::string::npos; }
  // The screen row holding the text; -1 when none does.
  int RowOf(std::string_view text) const {
    for (int row = 0; row < 25; ++row) {
      if (b.Row(row).find(text) != std::string::npos) return row;
    }
    return -1;
  }
  // Steps the program until it ends, noting the index of every command
  // that begins.
  std::vector<int> Trace(int max = 1000) {
    std::vector<int> begun;
    for (int n = 0; n < max && b.running(); ++n) {
      // current_command is 0 only between commands, so a command that waits over many steps is
      // noted once. The max bound makes a program that never ends fail its test instead of hanging
      // it.
      if (b.sys.script.current_command == 0) begun.push_back(b.sys.script.program_counter);
      RunStep(b.sys);
    }
    return begun;
  }
};

TEST_F(InterpreterTest, GotoJumpsBackToTheLabelWhichRunsAsNothing) {
  b.Add("WMEM", "K");
  b.Add("LABEL", "L");
  b.Add("IFINKEY", "K");
  b.Add("END", "0");
  b.Add("GOTO", "L");
  b.Start();
  std::vector<int> begun;
  for (int n = 0; n < 100 && b.running(); ++n) {
    begun.push_back(b.sys.script.program_counter);
    // A key comes while the loop goes round for the third time.
    if (n == 7) {
      // Planted before step 7, which is the LABEL of the third pass, so the IFINKEY at step 8 is
      // the first to find it.
      b.sys.terminal.last_key = 'k';
      b.sys.terminal.last_key_new = 1;
    }
    RunStep(b.sys);
  }
  // Without a key IFINKEY skips the line behind it, going from 2 to 4; with one it goes on to the
  // END at 3. The 1 after each 4 shows that GOTO lands on the LABEL itself, which takes a step of
  // its own.
  EXPECT_EQ(begun, (std::vector<int>{0, 1, 2, 4, 1, 2, 4, 1, 2, 3}));
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.sys.script.error, 0);
  EXPECT_FALSE(Shows("error!!"));
}

TEST_F(InterpreterTest, ACountingLoopGoesBackUntilItsTestFails) {
  b.Add("MEM", "N");
  b.Add("LABEL", "L");
  b.Add("ADDM", "N,#1");
  b.Add("IFM", "N,#3,B");
  b.Add("GOTO", "L");
  b.Add("END", "0");
  b.Start();
  // N is 1, 2 and 3 at the three tests. The condition holds for 1 and 2, so GOTO at 4 runs; at 3
  // it fails and the flow skips to END at 5.
  EXPECT_EQ(Trace(), (std::vector<int>{0, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 5}));
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.sys.script.error, 0);
  EXPECT_FALSE(Shows("error!!"));
}

TEST_F(InterpreterTest, GotoForwardSkipsTheLinesBetween) {
  b.Add("GOTO", "ON");
  b.Add("BZ");
  b.Add("BZ");
  b.Add("LABEL", "ON");
  b.Add("END", "0");
  b.Start();
  EXPECT_EQ(Trace(), (std::vector<int>{0, 3, 4}));
  EXPECT_EQ(b.speaker.beeps(), 0);
}

// A main line calling S1, each Sk calling S(k+1) down to S(levels), each
// returning.
void NestedCalls(ScriptBench& b, int levels) {
  b.Add("GOSUB", "S1");
  // END stands before the subroutines, so the main line stops here after the last return and does
  // not fall into S1.
  b.Add("END", "1");
  for (int k = 1; k <= levels; ++k) {
    b.Add("LABEL", "S" + std::to_string(k));
    // The deepest level makes no further call. With two levels the program is GOSUB S1, END, LABEL
    // S1, GOSUB S2, RETURN, LABEL S2, RETURN.
    if (k < levels) b.Add("GOSUB", "S" + std::to_string(k + 1));
    b.Add("RETURN");
  }
}

TEST_F(InterpreterTest, SixteenNestedSubroutinesReturnAllTheWay) {
  NestedCalls(b, 16);
  b.Start();
  int deepest = 0;
  for (int n = 0; n < 1000 && b.running(); ++n) {
    RunStep(b.sys);
    // Sampled after every step, because the depth is back at 0 by the time the program ends.
    deepest = std::max<int>(deepest, b.sys.script.gosub.depth);
  }
  EXPECT_EQ(deepest, 16);
  EXPECT_EQ(b.sys.script.error, 0);
  EXPECT_TRUE(Shows("Program operation end"));
  EXPECT_FALSE(Shows("error!!"));
  EXPECT_EQ(b.sys.script.gosub.depth, 0);
}

TEST_F(InterpreterTest, TheSeventeenthNestedSubroutineEndsTheProgramWithAnError) {
  NestedCalls(b, 17);
  b.Start();
  b.RunSteps(1000);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.sys.script.error, 1);
  // The refused seventeenth call adds no entry, and the error end leaves the sixteen existing ones
  // on the stack.
  EXPECT_EQ(b.sys.script.gosub.depth, 16);
  // The report is five blanks, the keyword and the message with no space between them, which is
  // why the keyword is looked for at column 5.
  const int row = RowOf("GOSUBmistake is found in the command");
  ASSERT_GE(row, 0);
  EXPECT_EQ(b.Text(row, 5, 5), "GOSUB");
  EXPECT_EQ(b.Attr(row, 5), kRedBackground);  // black on red
  EXPECT_EQ(b.Text(row + 1, 0, 9), " error!! ");
  EXPECT_FALSE(Shows("Program operation end"));
}

TEST_F(InterpreterTest, ReturnWithoutGosubEndsTheProgramWithTheReport) {
  b.Add("RETURN");
  b.Add("END", "0");
  b.Start();
  b.RunSteps(10);
  EXPECT_FALSE(b.running());
  const int row = RowOf("RETURNmistake is found in the command");
  ASSERT_GE(row, 0);
  EXPECT_EQ(b.Row(row), "     RETURNmistake is found in the command");
  EXPECT_EQ(b.Text(row + 1, 0, 9), " error!! ");
  EXPECT_EQ(b.Attr(row + 1, 1) & 0x70, kRedBackground);
}

TEST_F(InterpreterTest, ReturnInTheCheckPassDoesNothing) {
  const int r = b.Add("RETURN");
  // The true asks for the check pass. The call stack is empty, just as in a run where RETURN
  // fails, yet the check accepts the command and leaves step and direction without a jump.
  EXPECT_EQ(b.Call(r, true), 0);
  EXPECT_EQ(b.sys.script.step, 1);
  EXPECT_EQ(b.sys.script.direction, 0);
}

TEST_F(InterpreterTest, EndOneShowsTheEndMessageOnCyanAndPutsTheColourBack) {
  b.Add("END", "1");
  // Moves the current attribute away from its default, so that putting the colour back can be told
  // from resetting it.
  b.Feed("\x1b[33m");
  const std::uint8_t colour = b.sys.console.current_attribute;
  b.Start();
  b.RunSteps(5);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.Row(0), "Program operation end");
  EXPECT_EQ(b.Attr(0, 0) & 0x70, kCyanBackground);
  EXPECT_EQ(b.sys.console.current_attribute, colour);
}

TEST_F(InterpreterTest, EndZeroEndsSilently) {
  b.Add("END", "0");
  b.Start();
  b.RunSteps(5);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(Screen(), std::string(25, '\n'));
}

TEST_F(InterpreterTest, EndWithAnythingButZeroOrOneFails) {
  for (const char* operand : {"2", "", "00", "1 ", "x"}) {
    // A fresh bench for each operand keeps the report on row 0. The operands 00 and "1 " show that
    // the text must match exactly and is not read as a number.
    ScriptBench bench;
    const int e = bench.Add("END", operand);
    EXPECT_EQ(bench.Call(e, true), 1) << operand;
    EXPECT_EQ(bench.Row(0), "     ENDmistake is found in the command") << operand;
  }
  b.Add("END", "2");
  b.Start();
  b.RunSteps(5);
  EXPECT_FALSE(b.running());
  EXPECT_TRUE(Shows("ENDmistake is found in the command"));
  EXPECT_TRUE(Shows(" error!!"));
}

TEST_F(InterpreterTest, EndInTheCheckPassOnlyValidates) {
  const int e = b.Add("END", "1");
  b.Add("END", "0");
  EXPECT_EQ(b.Call(e, true), 0);
  // The END was accepted, but the check must not mark the program as ended.
  EXPECT_EQ(b.sys.script.end, 0);
}

TEST_F(InterpreterTest, AnUnknownCommandNumberEndsWithTheErrorEndAlone) {
  b.Add("BZ");
  b.Add("END", "0");
  // The line table gives the offset of a command in the image buffer, and the byte there is its
  // command number. It is overwritten after Add, which takes a keyword and not a number.
  b.sys.script.image.buffer[b.sys.script.image.line_table[0]] = 200;
  b.Start();
  b.RunSteps(5);
  EXPECT_FALSE(b.running());
  // Error 2 sets this apart from a command that fails with error 1; no keyword report comes before
  // the error line.
  EXPECT_EQ(b.sys.script.error, 2);
  EXPECT_EQ(b.Text(0, 0, 9), " error!! ");
  EXPECT_FALSE(Shows("mistake"));
}

TEST_F(InterpreterTest, FlowRunningPastTheLastCommandIsAnErrorEnd) {
  b.Add("MEM", "N");
  b.Add("LABEL", "L");
  // Neither command ends the program, so the flow moves past index 1, where no command is stored.
  b.Start();
  b.RunSteps(5);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.Text(0, 0, 9), " error!! ");
}

TEST_F(InterpreterTest, TheErrorEndPutsTheColourBack) {
  b.Add("RETURN");
  b.Feed("\x1b[32;44m");
  const std::uint8_t colour = b.sys.console.current_attribute;
  b.Start();
  b.RunSteps(5);
  EXPECT_EQ(b.sys.console.current_attribute, colour);
  // A character written after the report shows that new output really takes the restored colour,
  // not just that the field holds it.
  b.Feed("x");
  EXPECT_EQ(b.Attr(b.sys.console.cursor.row, 0), colour);
}

// The next run after a reset, started as a load starts it once the reset
// is done.
void StartNextRun(ScriptBench& bench) {
  // Only the error and the running flag are set here. A program counter, wait state or key that
  // survived the reset would therefore affect the run, so ResetInterpreter has to come first.
  bench.sys.script.error = 0;
  bench.sys.terminal.program_running = 1;
}

// A run stopped while a command waited, with a key it never took: the next
// run begins at its first command, its own wait starts afresh with its own
// limit, and the key is not seen.
TEST_F(InterpreterTest, TheRunAfterAResetBeginsAtItsFirstCommandAndWaitsAfresh) {
  b.Add("WMEM", "K");
  b.Add("TIMINKEY", "K,5");
  b.Add("END", "0");
  b.Start();
  // One step for WMEM and two for TIMINKEY, which leaves the wait begun and pending. The key is
  // planted afterwards, so no step has seen it.
  b.RunSteps(3);
  ASSERT_EQ(b.sys.script.current_command, kCmdTiminkey);
  b.sys.terminal.last_key = 'x';
  b.sys.terminal.last_key_new = 1;
  ResetInterpreter(b.sys);
  EXPECT_FALSE(b.running());

  // Its first command waits.
  ClearImage(b.sys.script.image);
  // The wait is now at index 0. A counter left at 1 by the stopped run would begin with BZ
  // instead, and the trace and the beep count would both show it.
  b.Add("TIMINKEY", "K,2");
  b.Add("BZ");
  b.Add("END", "0");
  b.Add("WMEM", "K");
  StartNextRun(b);
  const host::Nanos start = b.clock.Peek();
  std::vector<int> begun;
  for (int n = 0; n < 100'000 && b.running(); ++n) {
    if (b.sys.script.current_command == 0) begun.push_back(b.sys.script.program_counter);
    RunStep(b.sys);
    b.clock.Advance(10 * host::kMilli);
  }
  // The wait timed out after one to two seconds and skipped BZ.
  EXPECT_EQ(begun, (std::vector<int>{0, 2}));
  // A limit of 2 may end after between one and two seconds; the old limit of 5 would overrun the
  // upper bound, which allows 100 ms for the steps around the wait.
  EXPECT_GE(b.clock.Peek() - start, 1 * host::kSecond);
  EXPECT_LE(b.clock.Peek() - start, 2 * host::kSecond + 100 * host::kMilli);
  EXPECT_EQ(b.speaker.beeps(), 0);
  EXPECT_EQ(WmRegister(b.sys, 1)[0], 0);
  EXPECT_EQ(b.sys.script.error, 0);
}

// The next program's declarations number their registers from 1 again, so
// it finds the values the last program left only when they were kept.
TEST_F(InterpreterTest, TheNextProgramFindsTheRegistersOnlyWhenTheyWereKept) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    ScriptBench bench;
    bench.Add("MEM", "N");
    bench.Add("WMEM", "W");
    bench.Add("END", "0");
    bench.Start();
    // MRegister and WmRegister count registers from 1, while the raw arrays are indexed from 0.
    MRegister(bench.sys, 1) = 7;
    WmRegister(bench.sys, 1)[0] = 'x';
    bench.sys.script.registers.t[0].hour = 3;
    bench.sys.script.loader.keep_registers = keep ? 1 : 0;
    ResetInterpreter(bench.sys);
    // No command shows a T register yet.
    EXPECT_EQ(bench.sys.script.registers.t[0].hour, keep ? 3 : 0);

    ClearImage(bench.sys.script.image);
    bench.Add("MEM", "COUNT");
    bench.Add("WMEM", "TEXT");
    bench.Add("PRINTM", "COUNT");
    bench.Add("PRINTWM", "TEXT");
    bench.Add("END", "0");
    StartNextRun(bench);
    bench.RunSteps(10);
    EXPECT_FALSE(bench.running());
    EXPECT_EQ(bench.sys.script.error, 0);
    // The kept case shows that MEM and WMEM do not clear the register they declare; the zero and
    // the empty text in the other case come from the reset.
    EXPECT_EQ(bench.Row(0), keep ? "7" : "0");
    EXPECT_EQ(bench.Row(1), keep ? "x" : "");
  }
}

// A run that hid received data and paused the download file leaves
// neither to the next: received bytes are shown and reach the download
// file the kept registers kept open.
TEST_F(InterpreterTest, TheRunAfterAResetShowsReceivedDataAndWritesTheKeptDownloadFile) {
  b.Add("WMEM", "K");
  b.Add("TIMINKEY", "K,30");
  b.Add("END", "0");
  b.Start();
  test::TempDirectory dir;
  const std::string down = dir / "DOWN.TXT";
  ASSERT_EQ(
      FileCreate(b.sys, kSlotDownload, reinterpret_cast<const std::uint8_t*>(down.c_str()), 0), 0);
  // Bit 2 of log_open marks the download file as open. It is set by hand because the file is
  // created directly in its slot.
  b.sys.terminal.log_open |= 2;
  b.sys.terminal.received_display_off = 1;
  b.sys.terminal.download_paused = 1;
  b.sys.script.loader.keep_registers = 1;
  ResetInterpreter(b.sys);

  StartNextRun(b);
  b.Receive("hi");
  for (int i = 0; i < 5; ++i) TerminalTurn(b.sys);
  EXPECT_TRUE(b.running());
  EXPECT_EQ(b.Row(0), "hi");
  ASSERT_NE(SlotHandle(b.sys, kSlotDownload), 0);
  FileClose(b.sys, kSlotDownload);
  std::ifstream file(down, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "hi");
}

// Text that arrived just before a reset never settles in the next run, so
// nothing there waits on it as on a quiet line.
TEST_F(InterpreterTest, TextReceivedBeforeAResetDoesNotSettleInTheNextRun) {
  b.Add("WMEM", "K");
  b.Add("TIMINKEY", "K,30");
  b.Add("END", "0");
  b.Start();
  b.Receive("abc");
  // Each turn takes one byte, so three turns consume the text and leave no quiet time in which it
  // could settle.
  for (int i = 0; i < 3; ++i) TerminalTurn(b.sys);
  ASSERT_EQ(b.sys.script.received.settled, 0);
  ResetInterpreter(b.sys);

  StartNextRun(b);
  // 500 turns of 10 ms make five quiet seconds, still well inside the 30 second wait that keeps
  // the program running.
  for (int i = 0; i < 500; ++i) {
    TerminalTurn(b.sys);
    b.clock.Advance(10 * host::kMilli);
  }
  EXPECT_TRUE(b.running());
  EXPECT_EQ(b.sys.script.received.settled, 0);
}

TEST_F(InterpreterTest, ResetClosesTheDownloadFileAndTheFirstUploadChannelUnlessKept) {
  test::TempDirectory dir;
  const std::string down = dir / "DOWN.TXT";
  const std::string up = dir / "UP.TXT";
  auto open_both = [&] {
    ASSERT_EQ(
        FileCreate(b.sys, kSlotDownload, reinterpret_cast<const std::uint8_t*>(down.c_str()), 0),
        0);
    b.sys.terminal.log_open |= 2;
    ASSERT_EQ(FileCreate(b.sys, kSlotUploadA, reinterpret_cast<const std::uint8_t*>(up.c_str()), 0),
              0);
  };
  open_both();
  b.sys.script.loader.keep_registers = 1;
  ResetInterpreter(b.sys);
  EXPECT_NE(SlotHandle(b.sys, kSlotDownload), 0);
  EXPECT_NE(SlotHandle(b.sys, kSlotUploadA), 0);
  EXPECT_EQ(b.sys.terminal.log_open & 2, 2);

  // The same open files go through a second reset, so the different outcome rests on
  // keep_registers alone.
  b.sys.script.loader.keep_registers = 0;
  ResetInterpreter(b.sys);
  EXPECT_EQ(SlotHandle(b.sys, kSlotDownload), 0);
  EXPECT_EQ(SlotHandle(b.sys, kSlotUploadA), 0);
  EXPECT_EQ(b.sys.terminal.log_open & 2, 0);
}

TEST_F(InterpreterTest, EndDropsKeptRegisters) {
  b.Add("MEM", "N");
  b.Add("END", "0");
  b.Start();
  b.sys.script.loader.keep_registers = 1;
  b.sys.script.registers.m[0] = 9;
  b.RunSteps(5);
  // A regular END clears the keep flag as well as the registers, unlike the error end in the next
  // test.
  EXPECT_EQ(b.sys.script.loader.keep_registers, 0);
  EXPECT_EQ(b.sys.script.registers.m[0], 0);
}

TEST_F(InterpreterTest, AnErrorEndKeepsRegistersOfAProgramStartedToKeepThem) {
  b.Add("MEM", "N");
  b.Add("RETURN");
  b.Start();
  b.sys.script.loader.keep_registers = 1;
  b.sys.script.registers.m[0] = 9;
  b.RunSteps(5);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.sys.script.registers.m[0], 9);
}

TEST_F(InterpreterTest, APendingCommandKeepsTheProgramCounterAndReportsNoProgress) {
  b.Add("WMEM", "K");
  b.Add("TIMINKEY", "K,5");
  b.Add("END", "0");
  b.Start();
  EXPECT_TRUE(RunStep(b.sys));  // WMEM
  // RunStep returns false while its command is unfinished: this call begins the wait and the next
  // one finds it still pending. The counter moves only when the command is done.
  EXPECT_FALSE(RunStep(b.sys));
  EXPECT_FALSE(RunStep(b.sys));
  EXPECT_EQ(b.sys.script.program_counter, 1);
  EXPECT_EQ(b.sys.script.current_command, kCmdTiminkey);
  EXPECT_EQ(b.sys.script.sub_state, 1);
}

// The terminal keeps working while a program waits: received bytes reach
// the screen and the received text turn by turn, keys are taken.
TEST_F(InterpreterTest, WhileAProgramWaitsReceivedBytesReachTheScreenInTheSameTurns) {
  b.Add("WMEM", "K");
  b.Add("TIMINKEY", "K,30");
  b.Add("END", "1");
  b.Start();
  // The first turn runs WMEM and the second begins TIMINKEY.
  TerminalTurn(b.sys);
  TerminalTurn(b.sys);
  ASSERT_EQ(b.sys.script.current_command, kCmdTiminkey);
  b.Receive("hello");
  for (int i = 0; i < 5; ++i) {
    TerminalTurn(b.sys);
    // One byte is shown per turn, so the row reads h, then he, and so on up to hello.
    EXPECT_EQ(b.Row(0), std::string("hello").substr(0, i + 1));
  }
  EXPECT_TRUE(b.running());
  EXPECT_EQ(b.sys.script.current_command, kCmdTiminkey);
  EXPECT_EQ(testing::ReceivedString(b.sys.script.received), "hello");

  // A key typed now is sent, and the waiting command takes it next turn.
  b.keyboard.Type('y');
  TerminalTurn(b.sys);
  EXPECT_TRUE(b.running());
  TerminalTurn(b.sys);
  EXPECT_EQ(WmRegister(b.sys, 1)[0], 'y');
  // The counter already points at END, but END has not run yet; it takes the following turn.
  EXPECT_EQ(b.sys.script.program_counter, 2);
  TerminalTurn(b.sys);
  EXPECT_FALSE(b.running());
  EXPECT_TRUE(Shows("Program operation end"));
}

TEST_F(InterpreterTest, AnIfwLoopGoesOnWhenTheTextArrivesThroughTheTerminal) {
  b.Add("LABEL", "W");
  b.Add("IFW", "READY");
  b.Add("GOTO", "DONE");
  b.Add("GOTO", "W");
  b.Add("LABEL", "DONE");
  b.Add("END", "1");
  b.Start();
  // While the text is absent IFW skips the line behind it, so the flow circles through 0, 1 and 3.
  for (int i = 0; i < 50; ++i) TerminalTurn(b.sys);
  EXPECT_TRUE(b.running());
  b.Receive("RE");
  for (int i = 0; i < 50; ++i) TerminalTurn(b.sys);
  EXPECT_TRUE(b.running());
  // The word arrives in two pieces, so IFW must match against the collected text and not against a
  // single arrival.
  b.Receive("ADY");
  for (int i = 0; i < 50 && b.running(); ++i) TerminalTurn(b.sys);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.sys.script.error, 0);
  // The end message follows the received text where the cursor stands.
  EXPECT_EQ(b.Text(0, 0, 27), "READYProgram operation end ");
}

}  // namespace
}  // namespace kvt
