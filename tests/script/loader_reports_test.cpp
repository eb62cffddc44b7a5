// The loader's window and its colours, the screen given back, the quiet
// load, the check pass with its reports, the key wait, the read error, the
// registers kept or cleared, and the load of a chained program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "core/terminal_loop.h"
#include "platform/file_slots.h"
#include "script/command_table.h"
#include "script/handler_contract.h"
#include "script/loader_bench.h"
#include "script/operands.h"
#include "script/program_image.h"
#include "script/program_options.h"
#include "widgets/screen_save.h"

namespace kvt::testing {
namespace {

using Lines = std::vector<std::string>;

const char kReading[] = "program is read";
const char kCompleted[] = "Program reading completion";
const char kNoError[] = "no error";
const char kErrorExists[] = "Error exists in the program";
const char kPush[] = "Please push the key to something";

// A bench of its own takes the colour change, so the console under test keeps its current
// attribute.
std::uint8_t ColourNumberAttribute(std::uint8_t number) {
  ScriptBench other;
  SetColourNumber(other.sys, number, 1);
  return other.sys.console.current_attribute;
}

// Whether a row of the terminal shows the text from column 0.
bool RowsContain(const DialogBench& b, const std::string& text) {
  // The text may start at any column of rows 0 to 23, so a part of a longer row counts as found.
  for (int r = 0; r < 24; ++r) {
    if (b.Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(LoaderWindowTest, SuccessShowsEachMessageInItsColourIndentedInTheFrame) {
  LoaderBench b;
  b.Load("MEM \"A\"\r\nBZ\r\nEND \"0\"\r\n");
  ASSERT_TRUE(b.running());
  // A successful load pauses without asking for a key, so the grabber holds its window; the
  // failing loads below are read from console.at_key.
  const Screen& s = b.grabber.last;
  EXPECT_EQ(LoaderBench::WindowLines(s), (Lines{kReading, kCompleted, kNoError, "00008"}));
  // The frame: rows 3 to 15 and columns 5 to 64 counted from 1, the title
  // on the top edge from its left corner, all in black on green.
  const std::uint8_t frame = ColourNumberAttribute(42);
  // The title begins with a blank, so the P stands in column 5; its 16 characters take columns 4
  // to 19.
  const std::string title = " Program reading";
  for (std::size_t i = 0; i < title.size(); ++i) EXPECT_EQ(s[2][4 + i].ch, title[i]);
  for (int c = 4; c <= 63; ++c) {
    EXPECT_EQ(s[2][c].attr, frame) << c;
    EXPECT_EQ(s[14][c].attr, frame) << c;
  }
  // Rows 2 to 14 and columns 4 to 63 are the same frame counted from 0. Both loops cover the
  // corners.
  for (int r = 2; r <= 14; ++r) {
    EXPECT_EQ(s[r][4].attr, frame) << r;
    EXPECT_EQ(s[r][63].attr, frame) << r;
  }
  EXPECT_EQ(s[2][3].ch, ' ');
  // Column 5 is the first cell inside the frame, and rows 3 to 6 hold the four texts in order:
  // cyan for reading, green for completion and for no error, yellow for the number.
  EXPECT_EQ(s[3][5].attr, LoaderBench::AttributeAfter("\x1b[36m"));
  EXPECT_EQ(s[4][5].attr, LoaderBench::AttributeAfter("\x1b[32m"));
  EXPECT_EQ(s[5][5].attr, LoaderBench::AttributeAfter("\x1b[32m"));
  EXPECT_EQ(s[6][5].attr, LoaderBench::AttributeAfter("\x1b[33m"));
}

TEST(LoaderWindowTest, LoadErrorShowsTheErrorLineInRedAndTheReport) {
  LoaderBench b;
  // SENDX is not a keyword, so the load fails there. Lines are numbered from 0: BZ is 00000 and
  // the SENDX line is reported as 00001.
  b.LoadAtStartup("BZ\r\nSENDX \"a\"\r\nEND \"0\"\r\n");
  ASSERT_FALSE(b.running());
  const Screen& s = b.console.at_key;
  EXPECT_EQ(LoaderBench::WindowLines(s),
            (Lines{kReading, "", "SENDX", kErrorExists, std::string("00001 SENDX     ") + kPush}));
  // SENDX takes columns 5 to 9, so these two cells are its first and last letters.
  EXPECT_EQ(s[5][5].attr, ColourNumberAttribute(20));
  EXPECT_EQ(s[5][9].attr, ColourNumberAttribute(20));
  EXPECT_EQ(s[6][5].attr, LoaderBench::AttributeAfter("\x1b[31m"));
  EXPECT_EQ(s[7][5].attr, LoaderBench::AttributeAfter("\x1b[31m"));
  // The report before the prompt is 16 characters long (5 digits, a blank, 5 letters, 5 blanks),
  // so the prompt starts at column 5 + 16 = 21, in a colour of its own.
  EXPECT_EQ(s[7][21].attr, LoaderBench::AttributeAfter("\x1b[33m"));
}

TEST(LoaderWindowTest, StartupLoadGivesTheScreenBack) {
  // The second file has no END and fails, so the screen must come back after a failed load as well
  // as after a successful one.
  for (const char* file : {"BZ\r\nEND \"0\"\r\n", "BZ\r\n"}) {
    SCOPED_TRACE(file);
    LoaderBench b;
    b.FillTerminal();
    const ScreenSnapshot before = b.Snapshot();
    b.LoadAtStartup(file);
    ExpectSameScreen(before, b.Snapshot());
  }
}

TEST(LoaderWindowTest, MenuLoadClosesTheWindowOverTheCallersSave) {
  LoaderBench b;
  b.FillTerminal();
  const ScreenSnapshot before = b.Snapshot();
  SaveScreen(b.sys);
  // Drawn after the save, this text must be gone at the end: closing the window restores the
  // screen the caller saved, not the one the load found.
  b.Feed("\x1b[2J over the terminal");
  b.Load("BZ\r\nEND \"0\"\r\n");
  EXPECT_TRUE(b.running());
  ExpectSameScreen(before, b.Snapshot());
}

TEST(LoaderWindowTest, AnExtendedKeyIsTakenWhole) {
  LoaderBench b;
  // One extended key arrives as two bytes. Taking just the first would leave 0x3B queued for the
  // next reader, and a read too many would raise the count to 3.
  b.console.keys = {0, 0x3B};
  b.LoadAtStartup("BZ\r\n");
  EXPECT_EQ(b.console.reads, 2);
  EXPECT_TRUE(b.console.keys.empty());
}

TEST(LoaderQuietTest, QuietFailureReportsOnTheTerminalWithoutWindowOrKey) {
  LoaderBench b;
  // The flags are set before Load because the load uses them up. The terminal is still empty, so
  // the reports land on rows 0 to 2, from column 5.
  b.sys.script.loader.quiet = 1;
  b.sys.script.loader.skip_check = 1;
  b.Load("BZ\r\nSENDX \"a\"\r\nEND \"0\"\r\n");
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.console.reads, 0);
  EXPECT_EQ(b.Text(0, 5, 5), "SENDX");
  EXPECT_EQ(b.Text(1, 5, 27), kErrorExists);
  EXPECT_EQ(b.Text(2, 5, 11), "00001 SENDX");
  EXPECT_FALSE(RowsContain(b, kReading));
  EXPECT_FALSE(RowsContain(b, "Please push"));
  EXPECT_EQ(b.sys.script.loader.quiet, 0) << "the options hold for one load";
}

TEST(LoaderQuietTest, QuietSuccessShowsNothingAndDoesNotPause) {
  LoaderBench b;
  b.FillTerminal();
  const ScreenSnapshot before = b.Snapshot();
  // An unchanged count of clock waits after the load shows that the closing pause was left out.
  const int waits = b.clock.waits();
  b.sys.script.loader.quiet = 1;
  b.sys.script.loader.skip_check = 1;
  b.Load("BZ\r\nEND \"0\"\r\n");
  EXPECT_TRUE(b.running());
  EXPECT_EQ(b.clock.waits(), waits);
  ExpectSameScreen(before, b.Snapshot());
}

TEST(LoaderQuietTest, QuietReportsOfAMissingCommandOrEnd) {
  // END alone is no effective command and BZ alone has no END, so both files are refused. Here
  // skip_check stays unset, unlike in the two tests above.
  const std::pair<const char*, const char*> cases[] = {
      {"END \"0\"\r\n", "An effective command doesn't exist"},
      {"BZ\r\n", "no END command"},
  };
  for (const auto& [file, report] : cases) {
    SCOPED_TRACE(file);
    LoaderBench b;
    b.sys.script.loader.quiet = 1;
    b.Load(file);
    EXPECT_FALSE(b.running());
    EXPECT_EQ(b.console.reads, 0);
    EXPECT_EQ(b.Row(0), std::string("     ") + report);
  }
}

TEST(LoaderReadErrorTest, AFailedReadBeepsAndReportsOnTheTerminal) {
  LoaderBench b;
  b.FillTerminal();
  b.dir.Write("TEST.PRG", "BZ\r\nEND \"0\"\r\n");
  const int beeps = b.speaker.beeps();
  const std::uint8_t colour = b.sys.console.current_attribute;
  ASSERT_TRUE(b.Open("TEST.PRG"));
  // The handle goes away under the slot, so the first read fails.
  ASSERT_TRUE(b.dos.Close(SlotHandle(b.sys, kSlotLoader)).ok());
  // Called directly, because LoadAtStartup would write and open the file again and so give the
  // slot a working handle.
  LoadStartupScript(b.sys);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.speaker.beeps(), beeps + 1);
  EXPECT_EQ(b.console.reads, 0);
  // Below the row the cursor stood on, in white on red; the terminal's
  // colour comes back after it.
  EXPECT_EQ(b.Text(12, 0, 27), " Error in operation of file");
  // The message starts with a blank, so column 1 holds its first letter.
  EXPECT_EQ(b.Attr(12, 1), LoaderBench::AttributeAfter("\x1b[41m"));
  EXPECT_EQ(b.sys.console.current_attribute, colour);
  EXPECT_EQ(b.sys.console.cursor.row, 13);
  EXPECT_FALSE(RowsContain(b, " Program reading")) << "the window is closed";
}

TEST(LoaderStateTest, AFailedLoadLeavesNothingToRun) {
  LoaderBench b;
  // A program is already running before the load, so the false and the zeros below cannot simply
  // be the state of a new bench.
  b.Add("BZ");
  b.Add("END", "0");
  b.Start();
  ASSERT_TRUE(b.running());
  b.LoadAtStartup("BZ\r\nSEND2\r\n");
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.sys.script.current_command, 0);
  EXPECT_EQ(b.sys.script.program_counter, 0);
}

TEST(LoaderStateTest, RegistersAreClearedUnlessKept) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    LoaderBench b;
    // Each store gets a non-zero value first, so a zero afterwards proves clearing. The file
    // declares A without setting it and no step is run, so a 7 found later is the old one.
    b.sys.script.registers.m[0] = 7;
    b.sys.script.registers.wm[0][0] = 'w';
    b.sys.script.received.text[0] = 'r';
    b.sys.script.received.count = 1;
    b.sys.script.gosub.depth = 3;
    b.sys.script.loader.keep_registers = keep ? 1 : 0;
    b.LoadAtStartup("MEM \"A\"\r\nEND \"0\"\r\n");
    ASSERT_TRUE(b.running());
    EXPECT_EQ(b.sys.script.registers.m[0], keep ? 7 : 0);
    EXPECT_EQ(b.sys.script.registers.wm[0][0], keep ? 'w' : 0);
    // The received count and the GOSUB depth are reset with either setting; keep_registers covers
    // the registers alone.
    EXPECT_EQ(b.sys.script.received.count, 0);
    EXPECT_EQ(b.sys.script.gosub.depth, 0);
    // Unlike quiet and skip_check, which are back at 0 after a load, this flag has to outlast it,
    // because the end of the run still depends on it.
    EXPECT_EQ(b.sys.script.loader.keep_registers, keep ? 1 : 0) << "the option holds for the run";
  }
}

// A program started with "R" keeps the registers through its error end;
// the option then holds for nothing more.
TEST(LoaderStateTest, AnErrorEndOfAKeptProgramKeepsTheRegisters) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    LoaderBench b;
    b.sys.script.loader.keep_registers = keep ? 1 : 0;
    // SETM puts 7 in m[0], then RETURN without a GOSUB ends the program with an error before END.
    // The 7 in the kept run shows that SETM worked, so the 0 in the other run comes from clearing.
    b.LoadAtStartup("MEM \"A\"\r\nSETM \"A,#7\"\r\nRETURN\r\nEND \"0\"\r\n");
    ASSERT_TRUE(b.running());
    b.RunSteps(10);
    EXPECT_FALSE(b.running());
    EXPECT_EQ(b.sys.script.registers.m[0], keep ? 7 : 0);
  }
}

TEST(LoaderStateTest, ThePreviousProgramIsReplaced) {
  LoaderBench b;
  b.LoadAtStartup("BZ\r\nBZ\r\nBZ\r\nEND \"0\"\r\n");
  b.LoadAtStartup("SEND \"a\"\r\nEND \"0\"\r\n");
  // The first file has 4 commands and the second has 2, so appending instead of replacing would
  // give a count of 6.
  EXPECT_EQ(b.sys.script.image.count, 2);
  EXPECT_EQ(b.sys.script.image.used, 6);
}

TEST(LoaderStateTest, EveryKeywordLoads) {
  for (int n = 1; n <= kCommandCount; ++n) {
    const std::string keyword = FindCommand(n)->keyword;
    SCOPED_TRACE(keyword);
    LoaderBench b;
    // The 5 and the blank before the keyword must not reach the image as the command. The start-up
    // load makes no check pass, so the empty operand, which the check refuses for WMEM, does no
    // harm here.
    b.LoadAtStartup("BZ\r\n5 " + keyword + " \"\"\r\nEND \"0\"\r\n");
    ASSERT_TRUE(b.running());
    // line_table[1] is the offset of the second line in the buffer, and the byte there is the
    // command number, which must equal n.
    EXPECT_EQ(b.sys.script.image.buffer[b.sys.script.image.line_table[1]], n);
  }
}

// The keywords whose handler a later part of the system builds.
std::vector<int> NotBuiltCommands() {
  std::vector<int> numbers;
  for (int n = 1; n <= kCommandCount; ++n) {
    // A command counts as not built when its handler pointer is the address of kNotBuilt itself.
    if (FindCommand(n)->handler == &kNotBuilt) numbers.push_back(n);
  }
  return numbers;
}

TEST(LoaderCheckTest, AKeywordWithoutItsHandlerFailsInTheCheckPassAndWhenRun) {
  const std::vector<int> numbers = NotBuiltCommands();
  // Without the skip, an empty list would let the loop pass having checked nothing.
  if (numbers.empty()) GTEST_SKIP() << "every keyword has its handler";
  for (int n : numbers) {
    const std::string keyword = FindCommand(n)->keyword;
    SCOPED_TRACE(keyword);
    const std::string file = "BZ\r\n" + keyword + " \"1\"\r\nEND \"0\"\r\n";
    {
      LoaderBench b;
      // Reading succeeds, so the completion line appears before the check pass reports the
      // keyword. The report adds its text to the keyword with no blank between them.
      b.Load(file);
      EXPECT_FALSE(b.running());
      EXPECT_EQ(LoaderBench::WindowLines(b.console.at_key),
                (Lines{kReading, kCompleted, keyword + "mistake is found in the command", "00001",
                       kErrorExists, kPush}));
    }
    {
      LoaderBench b;
      // The start-up load accepts the same file, and the fault shows up when the command runs, on
      // the terminal instead of in the window.
      b.LoadAtStartup(file);
      ASSERT_TRUE(b.running());
      b.RunSteps(10);
      EXPECT_FALSE(b.running());
      EXPECT_EQ(b.Row(0), "     " + keyword + "mistake is found in the command");
      EXPECT_EQ(b.Row(1), " error!!");
    }
  }
}

TEST(LoaderCheckTest, TwoLabelsOfOneNameFailTheCheckPassAndRunWithOptionE) {
  const std::string file = "LABEL \"TOP\"\r\nBZ\r\nLABEL \"TOP\"\r\nEND \"0\"\r\n";
  {
    LoaderBench b;
    b.Load(file);
    EXPECT_FALSE(b.running());
    EXPECT_EQ(LoaderBench::WindowLines(b.console.at_key),
              (Lines{kReading, kCompleted, "TOP", "00000", kErrorExists, kPush}));
  }
  {
    LoaderBench b;
    CurrentFileName name;
    const std::string typed = "TEST,E";
    for (std::size_t i = 0; i < typed.size(); ++i) name.name[i] = typed[i];
    name.name[typed.size()] = 0;
    // The options must be set before Load. The typed name supplies nothing but the options, since
    // Load opens TEST.PRG through the bench's own record.
    SetLoadOptions(b.sys, CutProgramOptions(name), false);
    b.Load(file);
    EXPECT_TRUE(b.running());
    // With the check pass skipped, the "no error" row is missing and the number follows the
    // completion directly.
    EXPECT_EQ(LoaderBench::WindowLines(b.grabber.last), (Lines{kReading, kCompleted, "00014"}));
    EXPECT_EQ(b.sys.script.loader.skip_check, 0) << "the option holds for one load";
  }
}

TEST(LoaderCheckTest, DeclaredNames) {
  struct Case {
    const char* name;
    std::string file;
    bool passes;
    Lines reports;  // between the completion and "Error exists"
  };
  // A name may repeat across kinds but not within one, and may have 1 to 19 characters. A bad
  // length is reported by line number alone, a duplicate by the name and the line of its first
  // declaration.
  const Case cases[] = {
      {"one of each kind with the same name",
       "LABEL \"A\"\r\nMEM \"A\"\r\nWMEM \"A\"\r\nTIMEM \"A\"\r\nEND \"0\"\r\n",
       true,
       {}},
      {"a name of 19 characters", "MEM \"ABCDEFGHIJKLMNOPQRS\"\r\nEND \"0\"\r\n", true, {}},
      {"a name of 20 characters",
       "BZ\r\nMEM \"ABCDEFGHIJKLMNOPQRST\"\r\nEND \"0\"\r\n",
       false,
       {"00001"}},
      {"an empty name", "BZ\r\nBZ\r\nWMEM \"\"\r\nEND \"0\"\r\n", false, {"00002"}},
      {"two TIMEM of one name",
       "TIMEM \"T\"\r\nBZ\r\nTIMEM \"T\"\r\nEND \"0\"\r\n",
       false,
       {"T", "00000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoaderBench b;
    b.Load(c.file);
    EXPECT_EQ(b.running(), c.passes);
    if (c.passes) {
      // Row 5 is the third inner row, below the reading and completion rows.
      EXPECT_EQ(LoaderBench::WindowText(b.grabber.last, 5), kNoError);
      continue;
    }
    Lines expected{kReading, kCompleted};
    expected.insert(expected.end(), c.reports.begin(), c.reports.end());
    expected.push_back(kErrorExists);
    expected.push_back(kPush);
    EXPECT_EQ(LoaderBench::WindowLines(b.console.at_key), expected);
  }
}

TEST(LoaderCheckTest, AGotoToAnUndeclaredLabel) {
  const std::string file = "BZ\r\nGOTO \"NOWHERE\"\r\nEND \"0\"\r\n";
  {
    LoaderBench b;
    b.Load(file);
    EXPECT_FALSE(b.running());
    // The undeclared label has a row of its own after a blank one, then come the command's report
    // and its line number, 1 for the second line.
    EXPECT_EQ(LoaderBench::WindowLines(b.console.at_key),
              (Lines{kReading, kCompleted, "", "NOWHERE", "GOTOmistake is found in the command",
                     "00001", kErrorExists, kPush}));
  }
  {
    LoaderBench b;
    // No check pass is made here, so the load succeeds and the bad GOTO is met while running,
    // after BZ.
    b.LoadAtStartup(file);
    ASSERT_TRUE(b.running());
    b.RunSteps(10);
    EXPECT_FALSE(b.running());
    EXPECT_TRUE(RowsContain(b, "NOWHERE"));
    EXPECT_TRUE(RowsContain(b, "GOTOmistake is found in the command"));
    EXPECT_TRUE(RowsContain(b, " error!!"));
  }
}

TEST(LoaderCheckTest, TheCheckPassHasNoEffect) {
  LoaderBench b;
  // Each command after MEM would leave a trace if really carried out: sent text, a shown row, a
  // beep, 5 in m[0], the end of the program.
  b.Load("MEM \"A\"\r\nSEND \"hello\"\r\nDISP \"shown\"\r\nBZ\r\nSETM \"A,#5\"\r\nEND \"1\"\r\n");
  ASSERT_TRUE(b.running());
  EXPECT_EQ(LoaderBench::WindowText(b.grabber.last, 5), kNoError);
  // Gives any sent characters 20 ms of bench time to go out; without the wait, an empty SentText
  // would prove little.
  b.machine.WaitUntil(b.clock.Now() + 20 * host::kMilli);
  EXPECT_EQ(b.line.SentText(), "");
  EXPECT_FALSE(RowsContain(b, "shown"));
  EXPECT_EQ(b.speaker.beeps(), 0);
  EXPECT_EQ(b.sys.script.registers.m[0], 0);
  EXPECT_EQ(b.sys.script.end, 0);
  EXPECT_EQ(b.sys.script.check_mode, 0);
  // The check leaves the counter at the first command, so the program starts from its beginning.
  EXPECT_EQ(b.sys.script.program_counter, 0);
}

TEST(LoaderCheckTest, AnUnknownCommandNumberFailsTheCheckPass) {
  for (std::uint8_t number : {std::uint8_t{0}, std::uint8_t{133}, std::uint8_t{255}}) {
    SCOPED_TRACE(int{number});
    ScriptBench b;
    b.Add("BZ");
    const std::uint8_t operand[] = "x";
    // The command is stored straight into the image, because no keyword in a file would give an
    // unknown number. The length 1 leaves out the operand's closing zero.
    ASSERT_EQ(AppendCommand(b.sys.script.image, number, 0, operand, 1), StoreResult::kStored);
    // Called without a load there is no window, so the line number of the bad command, 1 after BZ
    // at 0, appears on the terminal indented by five.
    CheckProgram(b.sys);
    EXPECT_EQ(b.sys.script.error, 2);
    EXPECT_EQ(b.Row(0), "     00001");
  }
}

TEST(LoaderChainTest, AChainedProgramThatCannotBeOpened) {
  LoaderBench b;
  b.Add("END", "0");
  b.Start();
  // The request is handled within one TerminalTurn, which must clear it even though the open
  // fails.
  b.sys.terminal.chain_requested = 1;
  CurrentFileName& name = b.sys.platform.current_file_name;
  const std::string missing = "NONE.PRG";
  name.name.fill(0);
  for (std::size_t i = 0; i < missing.size(); ++i) name.name[i] = missing[i];
  EXPECT_TRUE(TerminalTurn(b.sys));
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.sys.terminal.chain_requested, 0);
  EXPECT_EQ(b.Row(1), " Error in operation of file");
  EXPECT_EQ(b.Row(2), " Program operation end");
  // The mask drops the low four bits, the text colour, and compares the background alone.
  EXPECT_EQ(b.Attr(2, 1) & 0xF0, 0x60);  // on yellow
  EXPECT_EQ(b.sys.console.cursor.row, 3);
}

TEST(LoaderChainTest, AChainedProgramLoadsQuietlyWithOptionE) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    LoaderBench b;
    b.FillTerminal();
    const ScreenSnapshot before = b.Snapshot();
    b.dir.Write("NEXT.PRG", "GOTO \"NOWHERE\"\r\nEND \"0\"\r\n");
    b.sys.script.loader.quiet = quiet ? 1 : 0;
    b.sys.script.loader.skip_check = quiet ? 1 : 0;
    // LoadChainedProgram takes the name from this record and opens the file itself, so Open is not
    // called. The record is zeroed first, which leaves a zero after the eight characters.
    CurrentFileName& name = b.sys.platform.current_file_name;
    name.name.fill(0);
    for (std::size_t i = 0; i < 8; ++i) name.name[i] = "NEXT.PRG"[i];
    // Without the check pass the bad GOTO is found only when it runs.
    EXPECT_EQ(LoadChainedProgram(b.sys), quiet ? 0 : 1);
    EXPECT_EQ(b.running(), quiet);
    // The failed check waits for one key in the window. The quiet load asks for none, and in both
    // cases the terminal ends as it was.
    EXPECT_EQ(b.console.reads, quiet ? 0 : 1);
    ExpectSameScreen(before, b.Snapshot());
  }
}

TEST(LoaderChainTest, TheTerminalLoopRunsTheChainedProgramFromTheNextTurn) {
  LoaderBench b;
  b.dir.Write("NEXT.PRG", "DISP \"next\"\r\nEND \"0\"\r\n");
  b.Add("END", "0");
  b.Start();
  b.sys.terminal.chain_requested = 1;
  b.sys.script.loader.quiet = 1;
  b.sys.script.loader.skip_check = 1;
  CurrentFileName& name = b.sys.platform.current_file_name;
  name.name.fill(0);
  for (std::size_t i = 0; i < 8; ++i) name.name[i] = "NEXT.PRG"[i];
  // This turn just loads the program: it is running afterwards, but DISP has not been carried out,
  // so row 0 is still empty.
  TerminalTurn(b.sys);
  EXPECT_TRUE(b.running());
  EXPECT_EQ(b.Row(0), "");
  // The next two turns carry out one command each, DISP and then END, which stops the program.
  TerminalTurn(b.sys);
  TerminalTurn(b.sys);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.Row(0), "next");
}

}  // namespace
}  // namespace kvt::testing
