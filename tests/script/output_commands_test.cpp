// The commands that show texts and register values, beep, and send texts
// and registers on the line; in check mode each of them, and each line
// command that waits for, reads, sets the line or sends on it, only reads
// its operand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/screen.h"
#include "script/received_text.h"
#include "script/script_bench.h"
#include "tools/backlog.h"

namespace kvt::testing {
namespace {

// Each test works on its own ScriptBench: it adds commands, gets an index back and hands that
// index to Call, where 0 means done and 1 refused. A second argument of true makes it the check
// pass. The effects are then read from the bench's parts: screen rows, cursor, sent bytes, beeps
// and registers. Registers have to be declared with MEM or WMEM before a command names them, and
// the order of declaration decides which slot a test must fill.
struct OutputTest : ::testing::Test {
  ScriptBench b;
};

// The operand mixes plain text, decimal escapes and a hex one: #13_#10_ moves c to the start of
// row 1, and #H1B_ opens the colour sequence that applies from d on. The last two characters show
// that #59_ and a plain semicolon both come out as a semicolon.
TEST_F(OutputTest, DispShowsTheTextWithItsEscapesThroughTheOutputEngine) {
  const int disp = b.Add("DISP", "ab#13_#10_c#H1B_[31md#59_;");
  EXPECT_EQ(b.Call(disp), 0);
  EXPECT_EQ(b.Row(0), "ab");
  EXPECT_EQ(b.Row(1), "cd;;");
  std::uint8_t red = 0;
  {
    // The expected attribute comes from feeding the same colour sequence straight to a second
    // bench, so no attribute value is written into the test and the first screen stays untouched.
    ScriptBench other;
    other.Feed("\x1b[31m");
    red = other.sys.console.current_attribute;
  }
  EXPECT_EQ(b.Attr(1, 1), red);
  EXPECT_EQ(b.sys.console.cursor.row, 1);
  EXPECT_EQ(b.sys.console.cursor.column, 4) << "no line end is added";
}

// The first three operands have an escape that stops at the end of the text, a comma or a
// semicolon instead of the underscore. In #300_ the underscore is there, but 300 is beyond the 255
// that fits in a byte, and that is refused too.
TEST_F(OutputTest, DispAndSendRefuseAnEscapeNotEndedByUnderscore) {
  for (const char* keyword : {"DISP", "SEND"}) {
    for (const char* operand : {"AT#13", "AT#13,", "#13;x", "#300_"}) {
      SCOPED_TRACE(std::string(keyword) + " " + operand);
      ScriptBench c;
      const int i = c.Add(keyword, operand);
      EXPECT_EQ(c.Call(i, true), 1) << "the check pass";
      EXPECT_EQ(c.Call(i), 1);
      // The bench's time moves on by 50 ms before the line is read, so that bytes on their way out
      // would have arrived by then.
      c.machine.WaitUntil(c.clock.Now() + 50 * host::kMilli);
      EXPECT_EQ(c.line.SentText(), "");
      // The row is searched for AT rather than compared with an empty text, since a failing
      // command may put its report there. The good part in front of the bad escape must not be
      // shown.
      EXPECT_EQ(c.Row(0).find("AT"), std::string::npos);
    }
  }
}

TEST_F(OutputTest, SendPutsEveryByteOnTheLineWithoutALineEnd) {
  const int send = b.Add("SEND", "AT#13_ok#0_#H7F_");
  EXPECT_EQ(b.Call(send), 0);
  // The length 7 is needed because the text contains a zero byte: without it std::string would
  // stop after "ok" and the last two bytes would go untested.
  EXPECT_EQ(b.Sent(), std::string("AT\rok\0\x7f", 7));
  EXPECT_EQ(b.Row(0), "") << "nothing is shown";
}

// One CR in the operand becomes two bytes on the line, so A#13_ sends three bytes in all.
TEST_F(OutputTest, SendAddsTheLfAfterCrWhenTheOptionIsOn) {
  b.sys.terminal.lf_after_sent_cr = 1;
  EXPECT_EQ(b.Call(b.Add("SEND", "A#13_")), 0);
  EXPECT_EQ(b.Sent(), "A\r\n");
}

TEST_F(OutputTest, SendwmSendsTheRegistersText) {
  b.Add("WMEM", "W");
  b.Add("WMEM", "E");
  // Text registers are numbered from 1 here, in order of declaration, so 1 is W. E keeps its empty
  // text: sending it succeeds and adds nothing, while the undeclared NONE is refused.
  b.SetWm(1, "hello\r");
  EXPECT_EQ(b.Call(b.Add("SENDWM", "W")), 0);
  EXPECT_EQ(b.Call(b.Add("SENDWM", "E")), 0);
  EXPECT_EQ(b.Sent(), "hello\r");
  EXPECT_EQ(b.Call(b.Add("SENDWM", "NONE")), 1);
}

// The register holds 0x4142, so its high byte is A and its low byte is B. H picks the high byte
// and A sends both, high byte first. No letter, an unknown letter or a bare comma falls back to
// the low byte.
TEST_F(OutputTest, SendmSendsTheBytesTheLetterChooses) {
  struct Case {
    const char* operand;
    std::string sent;
  };
  const Case cases[] = {
      {"N", "B"}, {"N,H", "A"}, {"N,A", "AB"}, {"N,X", "B"}, {"N,", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    ScriptBench s;
    s.Add("MEM", "N");
    // The number registers are an array counted from 0, so the first MEM declared is m[0], unlike
    // SetWm, which counts from 1.
    s.sys.script.registers.m[0] = 0x4142;
    EXPECT_EQ(s.Call(s.Add("SENDM", c.operand)), 0);
    s.machine.WaitUntil(s.clock.Now() + 50 * host::kMilli);
    EXPECT_EQ(s.line.SentText(), c.sent);
  }
}

TEST_F(OutputTest, PrintwmAndPrintmEndTheLineUnlessSemicolon) {
  b.Add("WMEM", "W");
  b.Add("MEM", "N");
  b.Add("MEM", "Z");
  b.SetWm(1, "text");
  b.sys.script.registers.m[0] = 65535;
  // The semicolon leaves the cursor behind "text", so 65535 lands on the same row and then ends
  // it. Z prints 0 without a line end, the next "text" joins it on row 1, and the last 0 has row 2
  // to itself. 65535 also shows that a 16-bit value is printed unsigned.
  EXPECT_EQ(b.Call(b.Add("PRINTWM", "W;")), 0);
  EXPECT_EQ(b.Call(b.Add("PRINTM", "N")), 0);
  EXPECT_EQ(b.Call(b.Add("PRINTM", "Z;")), 0);
  EXPECT_EQ(b.Call(b.Add("PRINTWM", "W")), 0);
  EXPECT_EQ(b.Call(b.Add("PRINTM", "Z")), 0);
  EXPECT_EQ(b.Row(0), "text65535");
  EXPECT_EQ(b.Row(1), "0text");
  EXPECT_EQ(b.Row(2), "0");
  EXPECT_EQ(b.sys.console.cursor.row, 3);
  EXPECT_EQ(b.sys.console.cursor.column, 0);
}

TEST_F(OutputTest, PrintCommandsNeedDeclaredRegistersOfTheirKind) {
  b.Add("WMEM", "W");
  b.Add("MEM", "N");
  // W and N both exist, but as the other kind, so a lookup that ignored the kind would wrongly
  // pass.
  EXPECT_EQ(b.Call(b.Add("PRINTWM", "N")), 1);
  EXPECT_EQ(b.Call(b.Add("PRINTM", "W")), 1);
  EXPECT_EQ(b.Call(b.Add("PRINTM", "")), 1);
}

TEST_F(OutputTest, BzBeepsWhenRun) {
  const int bz = b.Add("BZ");
  // The check pass comes first, while the count is still 0, so a beep made there cannot be
  // mistaken for the one of the run.
  EXPECT_EQ(b.Call(bz, true), 0);
  EXPECT_EQ(b.speaker.beeps(), 0);
  EXPECT_EQ(b.Call(bz), 0);
  EXPECT_EQ(b.speaker.beeps(), 1);
}

TEST_F(OutputTest, InCheckModeNothingIsShownSentWaitedForOrChanged) {
  b.Add("WMEM", "W");
  b.Add("MEM", "N");
  b.SetWm(1, "text");
  b.sys.script.registers.m[0] = 9;
  // Text received and settled, and more waiting on the line.
  for (const char c : std::string("login: ")) AppendReceived(b.sys, static_cast<std::uint8_t>(c));
  // Set by hand, because the text was appended directly; it must still be 1 after the commands
  // that wait for or clear received text.
  b.sys.script.received.settled = 1;
  b.line.Arrive(b.clock.Peek(), "typed");
  for (const char c : std::string("held line\r")) BacklogStore(b.sys, static_cast<std::uint8_t>(c));
  // Copies, not references: they are compared with the live state after the whole list has been
  // checked.
  const ReceivedText received = b.sys.script.received;
  const ScriptRegisters registers = b.sys.script.registers;
  const host::Nanos start = b.clock.Peek();
  for (const auto& [keyword, operand] : {std::pair{"DISP", "shown"},
                                         {"SEND", "sent"},
                                         {"PRINTWM", "W"},
                                         {"PRINTM", "N"},
                                         {"SENDWM", "W"},
                                         {"SENDM", "N,A"},
                                         {"LPRNWM", "W;"},
                                         {"WAIT", "5"},
                                         {"WAIT", "5,C"},
                                         {"WAITW", "#5,login:"},
                                         {"WAITW", "N,$W"},
                                         {"WWAITW", "#5,log?n"},
                                         {"IFINRS", ""},
                                         {"INRST", ""},
                                         {"SETINWM", "W,AR"},
                                         {"RSINWM", "W,#5,#10"},
                                         {"RSINWM", "W,N,N"},
                                         {"RSSTI", "100"},
                                         {"BLSEND", ""}}) {
    SCOPED_TRACE(keyword);
    // Each command is appended behind the two declarations, so the names W and N in the operands
    // can still be resolved.
    EXPECT_EQ(b.Call(b.Add(keyword, operand), true), 0);
    // Tested inside the loop, so that a failure carries the keyword of the command that moved the
    // state.
    EXPECT_EQ(b.sys.script.sub_state, 0);
    EXPECT_EQ(b.sys.script.step, 1);
  }
  EXPECT_LT(b.clock.Peek() - start, 10 * host::kMilli) << "nothing waited";
  // The five bytes of "typed" must all still be waiting.
  EXPECT_EQ(b.line.waiting(), 5u) << "the line is not read";
  EXPECT_EQ(b.sys.script.received.count, received.count);
  EXPECT_EQ(b.sys.script.received.text, received.text);
  EXPECT_EQ(b.sys.script.received.settled, 1);
  EXPECT_EQ(b.sys.script.registers.m, registers.m);
  EXPECT_EQ(b.sys.script.registers.wm, registers.wm);
  // The idle limit has to stay at 35 although RSSTI was checked with 100.
  EXPECT_EQ(b.sys.platform.idle_stopwatch.limit, 35);
  EXPECT_EQ(b.Sent(), "");
  EXPECT_EQ(b.Row(0), "");
  EXPECT_EQ(b.sys.console.cursor.row, 0);
  EXPECT_EQ(b.sys.console.cursor.column, 0);
}

// Also the line settings, the break, the line cut and the terminal
// options: each command is checked with every option off and again with
// every option on, so a command that set or cleared one would show.
TEST_F(OutputTest, InCheckModeTheLineAndTheTerminalOptionsStayAsTheyWere) {
  b.Add("WMEM", "W");
  b.Add("MEM", "N");
  // This gives the check of RSSET "$W" a valid list of settings to read from the register.
  b.SetWm(1, "B2400,C7");
  // Events recorded during the setup are dropped here, so the empty list expected at the end
  // speaks for the checked commands alone.
  b.line.ClearRecord();
  const LineSettings settings = b.sys.serial.line_settings;
  const host::Nanos start = b.clock.Now();
  TerminalOptions& t = b.sys.terminal;
  std::uint8_t* const options[] = {&t.key_send_off, &t.lf_after_sent_cr, &t.lf_after_received_cr,
                                   &t.local_echo,   &t.kanji_bs_double,  &t.received_display_off,
                                   &t.last_key_new};
  for (const std::uint8_t value : {0, 1}) {
    for (std::uint8_t* option : options) *option = value;
    for (const auto& [keyword, operand] : {std::pair{"RSSET", "B19200,C7,S2,PYE,XH"},
                                           {"RSSET", "$W"},
                                           {"KEYRSOFF", ""},
                                           {"KEYRSON", ""},
                                           {"SADDLFON", ""},
                                           {"SADDLFOFF", ""},
                                           {"ADDLFON", ""},
                                           {"ADDLFOFF", ""},
                                           {"LECBKON", ""},
                                           {"LECBKOFF", ""},
                                           {"KNJBS", "1"},
                                           {"KNJBS", "2"},
                                           {"INRSOFF", ""},
                                           {"INRSON", ""},
                                           {"SENDBRK", ""},
                                           {"DISCNT", ""},
                                           {"RICSLBA", "any"},
                                           {"RPIDSP", "any"},
                                           {"FILSCLB", "any"},
                                           {"RICSLBB", "any"}}) {
      SCOPED_TRACE(std::string(keyword) + " with the options at " + std::to_string(value));
      EXPECT_EQ(b.Call(b.Add(keyword, operand), true), 0);
      for (const std::uint8_t* option : options) EXPECT_EQ(*option, value);
    }
  }
  EXPECT_LT(b.clock.Now() - start, 10 * host::kMilli) << "nothing waited";
  // The whole struct is compared as bytes with the copy taken before the loop, so a field added
  // later is covered without a change here.
  EXPECT_EQ(std::memcmp(&b.sys.serial.line_settings, &settings, sizeof settings), 0);
  EXPECT_TRUE(b.line.events().empty()) << "no format, modem line or break change";
  EXPECT_EQ(b.speaker.beeps(), 0);
  EXPECT_EQ(b.Sent(), "");
  EXPECT_EQ(b.Row(0), "");
  EXPECT_EQ(b.sys.console.cursor.row, 0);
  EXPECT_EQ(b.sys.console.cursor.column, 0);
}

TEST_F(OutputTest, AFailingCommandEndsTheProgramWithItsReport) {
  b.Add("SEND", "AT#13");
  b.Add("END", "0");
  b.Start();
  b.RunSteps(5);
  // END would stop the program as well, so this alone does not show the failure; the three report
  // rows do: the reason, the command's name and the closing error line.
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.Row(0), "     figure is improper");
  EXPECT_EQ(b.Row(1), "     SENDmistake is found in the command");
  EXPECT_EQ(b.Row(2), " error!!");
}

}  // namespace
}  // namespace kvt::testing
