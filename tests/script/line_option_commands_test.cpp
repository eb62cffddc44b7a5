// The line commands that set the line and the terminal options from a
// program: RSSET reprograms the line or changes nothing, the options govern
// what typed keys and received bytes do while the program runs and after,
// SENDBRK and DISCNT reach the line, and the commands kept only for old
// programs accept any operand and do nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/terminal_loop.h"
#include "platform/file_slots.h"
#include "script/command_dispatch.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/program_image.h"
#include "script/script_bench.h"
#include "serial/watched_tty.h"
#include "support/temp_directory.h"

namespace kvt::testing {
namespace {

using host::FakeLine;

struct LineOptionTest : ::testing::Test {
  ScriptBench b;

  // Terminal turns, as the terminal loop runs them, until done holds; at
  // most max turns.
  void TurnUntil(const std::function<bool()>& done, int max = 200) {
    for (int i = 0; i < max && !done(); ++i) TerminalTurn(b.sys);
    EXPECT_TRUE(done()) << "not reached in " << max << " turns";
  }
  // The running program waits in the command at index.
  bool WaitingAt(int index) const {
    return b.running() && b.sys.script.program_counter == index &&
           b.sys.script.current_command != 0;
  }
  // Bytes from the peer, all taken by the terminal loop.
  void TakeReceived(std::string_view bytes) {
    b.Receive(bytes);
    TurnUntil([&] { return b.sys.serial.receive_ring.count == 0; });
  }
  // A program that switches an option with on, waits for a key, switches
  // it back with off, waits for a key again and ends. while_on runs while
  // the program waits with the option on, then the key a ends that wait;
  // while_off runs in the second wait, which the key b ends.
  void RunOnThenOff(const char* on, const char* off, const std::function<void()>& while_on,
                    const std::function<void()>& while_off) {
    b.Add("WMEM", "K");
    b.Add(on);
    const int first_wait = b.Add("TIMINKEY", "K,30");
    b.Add(off);
    const int second_wait = b.Add("TIMINKEY", "K,30");
    b.Add("END", "0");
    b.Start();
    TurnUntil([&] { return WaitingAt(first_wait); });
    while_on();
    b.keyboard.Type('a');
    TurnUntil([&] { return WaitingAt(second_wait); });
    while_off();
    b.keyboard.Type('b');
    TurnUntil([&] { return !b.running(); });
    // Turns until one finds nothing to do: the capture files are written.
    for (int i = 0; i < 200 && TerminalTurn(b.sys); ++i) {
    }
  }
  std::string Collected() const {
    const ReceivedText& r = b.sys.script.received;
    return std::string(reinterpret_cast<const char*>(r.text.data()), r.count);
  }
  std::vector<FakeLine::Event> Events(FakeLine::Event::Kind kind) const {
    std::vector<FakeLine::Event> found;
    for (const auto& e : b.line.events()) {
      if (e.kind == kind) found.push_back(e);
    }
    return found;
  }
};

bool SameSettings(const LineSettings& a, const LineSettings& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(LineOptionTest, RssetWithABadFieldChangesNothingAndTheProgramGoesOn) {
  ASSERT_EQ(b.sys.serial.line_settings.baud_index, 8);
  b.Add("RSSET", "B4800,C9");
  b.Add("DISP", "next");
  b.Add("END", "0");
  const LineSettings before = b.sys.serial.line_settings;
  const auto display = b.sys.serial.display_text;
  b.line.ClearRecord();
  b.Start();
  b.RunSteps(10);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.sys.script.error, 0);
  EXPECT_EQ(b.Row(0), "next") << "no message, and the next line ran";
  EXPECT_EQ(b.Row(1), "");
  EXPECT_TRUE(SameSettings(b.sys.serial.line_settings, before));
  EXPECT_EQ(b.sys.serial.display_text, display);
  EXPECT_TRUE(b.line.events().empty()) << "the UART is not programmed again";
}

TEST_F(LineOptionTest, RssetReprogramsTheLineFromAWrittenTextOrARegister) {
  std::string repeated;
  for (int i = 0; i < 85; ++i) repeated += "C7,";
  ASSERT_EQ(repeated.size(), 255u);
  struct Case {
    const char* name;
    std::string operand;
    std::string wm;
    host::LineFormat format;
    std::uint8_t lcr;  // the UART's line control register afterwards
    std::uint8_t hard_flow;
  };
  const Case cases[] = {
      {.name = "written",
       .operand = "B19200,C7,S2,PYE,XH",
       .wm = "",
       .format = {.baud = 19200, .data_bits = 7, .parity = host::Parity::kEven, .stop_bits = 2},
       .lcr = 0x1E,
       .hard_flow = 1},
      {.name = "from a register",
       .operand = "$S",
       .wm = "B2400,PYO",
       .format = {.baud = 2400, .data_bits = 8, .parity = host::Parity::kOdd, .stop_bits = 1},
       .lcr = 0x0B,
       .hard_flow = 0},
      {.name = "255 bytes, ending in a comma",
       .operand = repeated,
       .wm = "",
       .format = {.baud = 9600, .data_bits = 7, .parity = host::Parity::kNone, .stop_bits = 1},
       .lcr = 0x02,
       .hard_flow = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptBench s;
    s.Add("WMEM", "S");
    s.SetWm(1, c.wm);
    EXPECT_EQ(s.Call(s.Add("RSSET", c.operand)), 0);
    EXPECT_EQ(s.line.format(), c.format);
    EXPECT_EQ(s.machine.In(0x3FB), c.lcr);
    EXPECT_EQ(s.sys.serial.line_settings.hard_flow, c.hard_flow);
    EXPECT_EQ(s.Row(0), "");
  }
}

TEST_F(LineOptionTest, RssetShowsTheNewSettingsInTheDisplayText) {
  EXPECT_EQ(b.Call(b.Add("RSSET", "B19200,C7,S2,PYE,XH")), 0);
  const auto& text = b.sys.serial.display_text;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), kLineSettingsTextSize),
            "B19200C7-S2-PYE-XH");
}

// A text that is no settings string, however it came into the register,
// leaves every setting as it was and ends the command as done.
TEST_F(LineOptionTest, RssetFromARegisterOfGarbageChangesNothing) {
  b.Add("WMEM", "S");
  const int rsset = b.Add("RSSET", "$S");
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;  // the register's 256 bytes from its start
  };
  std::vector<std::uint8_t> no_zero(kScriptBufferSize);
  for (std::size_t i = 0; i < no_zero.size(); ++i) {
    no_zero[i] = static_cast<std::uint8_t>((i * 37 + 11) % 255 + 1);
  }
  std::vector<std::uint8_t> good_fields_then_bad = {'B', '2', '4', '0', '0',
                                                    ',', 'C', '7', ',', 'Q'};
  // A register whose zero was overwritten: its text is its first 255
  // bytes, which end in an S without its value; the 256th byte would give
  // it one.
  std::string cut_off;
  for (int i = 0; i < 82; ++i) cut_off += "C7,";
  cut_off += "PNO,PNO,S2";
  ASSERT_EQ(cut_off.size(), static_cast<std::size_t>(kScriptBufferSize));
  const Case cases[] = {
      {.name = "256 bytes without a zero", .bytes = no_zero},
      {.name = "a field cut off by the text's end",
       .bytes = std::vector<std::uint8_t>(cut_off.begin(), cut_off.end())},
      {.name = "good fields, then a bad one", .bytes = good_fields_then_bad},
      {.name = "shift-JIS", .bytes = {0x93, 0xFA, 0x96, 0x7B}},  // 日本
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& wm = b.sys.script.registers.wm[0];
    wm.fill(0);
    std::copy(c.bytes.begin(), c.bytes.end(), wm.begin());
    const LineSettings before = b.sys.serial.line_settings;
    b.line.ClearRecord();
    EXPECT_EQ(b.Call(rsset, true), 0);
    EXPECT_EQ(b.Call(rsset), 0);
    EXPECT_TRUE(SameSettings(b.sys.serial.line_settings, before));
    EXPECT_TRUE(b.line.events().empty());
    EXPECT_EQ(b.Row(0), "");
  }
}

TEST_F(LineOptionTest, RssetOfAnUndeclaredRegisterFailsWithItsName) {
  b.Add("WMEM", "S");
  b.Add("RSSET", "$NONE");
  b.Add("END", "0");
  const LineSettings before = b.sys.serial.line_settings;
  b.Start();
  b.RunSteps(5);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.Row(0), "     NONE");
  EXPECT_EQ(b.Row(1), "     RSSETmistake is found in the command");
  EXPECT_EQ(b.Row(2), " error!!");
  EXPECT_TRUE(SameSettings(b.sys.serial.line_settings, before));
}

TEST_F(LineOptionTest, RssetFailsOnlyForAFaultyRegisterName) {
  b.Add("WMEM", "S");
  struct Case {
    const char* operand;
    int error;
  };
  const Case cases[] = {
      {.operand = "$", .error = 1},         {.operand = "$NONE", .error = 1},
      {.operand = "$S,B2400", .error = 1},  {.operand = "$S;", .error = 1},
      {.operand = "", .error = 0},          {.operand = "S", .error = 0},
      {.operand = "B2400,,C7", .error = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    const LineSettings before = b.sys.serial.line_settings;
    const int at = b.Add("RSSET", c.operand);
    EXPECT_EQ(b.Call(at, true), c.error);
    EXPECT_EQ(b.Call(at), c.error);
    EXPECT_TRUE(SameSettings(b.sys.serial.line_settings, before));
  }
}

// The options a program set stay for the terminal after it ends; only the
// display of received data comes back on.
TEST_F(LineOptionTest, OptionsKeepTheirValuesAfterTheProgramEndsButTheDisplayComesBack) {
  struct Case {
    const char* keyword;
    const char* operand;
    std::uint8_t TerminalOptions::*field;
    std::uint8_t before;
    std::uint8_t after_end;
  };
  const Case cases[] = {
      {"KEYRSOFF", "", &TerminalOptions::key_send_off, 0, 1},
      {"KEYRSON", "", &TerminalOptions::key_send_off, 1, 0},
      {"SADDLFON", "", &TerminalOptions::lf_after_sent_cr, 0, 1},
      {"SADDLFOFF", "", &TerminalOptions::lf_after_sent_cr, 1, 0},
      {"ADDLFON", "", &TerminalOptions::lf_after_received_cr, 0, 1},
      {"ADDLFOFF", "", &TerminalOptions::lf_after_received_cr, 1, 0},
      {"LECBKON", "", &TerminalOptions::local_echo, 0, 1},
      {"LECBKOFF", "", &TerminalOptions::local_echo, 1, 0},
      {"KNJBS", "2", &TerminalOptions::kanji_bs_double, 0, 1},
      {"KNJBS", "1", &TerminalOptions::kanji_bs_double, 1, 0},
      {"INRSOFF", "", &TerminalOptions::received_display_off, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + c.operand);
    ScriptBench s;
    s.Add(c.keyword, c.operand);
    s.Add("END", "0");
    s.Start();
    s.sys.terminal.*c.field = c.before;
    s.RunSteps(5);
    EXPECT_FALSE(s.running());
    EXPECT_EQ(s.sys.script.error, 0);
    EXPECT_EQ(s.sys.terminal.*c.field, c.after_end);
  }
}

TEST_F(LineOptionTest, KeyrsoffStillRecordsTypedKeysButSendsThemNoLonger) {
  RunOnThenOff(
      "KEYRSOFF", "KEYRSON", [] {},
      [&] {
        EXPECT_EQ(b.sys.script.registers.wm[0][0], 'a') << "the key reached the program";
        EXPECT_EQ(b.Sent(), "") << "but not the line";
      });
  EXPECT_EQ(b.Sent(), "b");
}

TEST_F(LineOptionTest, SaddlfonSendsALfAfterEverySentCr) {
  b.Add("SADDLFON");
  b.Add("SEND", "A#13_");
  b.Add("SADDLFOFF");
  b.Add("SEND", "B#13_");
  b.Add("END", "0");
  b.Start();
  b.RunSteps(10);
  EXPECT_EQ(b.Sent(), "A\r\nB\r");
}

TEST_F(LineOptionTest, AddlfonShowsALfAfterEveryReceivedCr) {
  RunOnThenOff(
      "ADDLFON", "ADDLFOFF",
      [&] {
        TakeReceived("x\ry");
        EXPECT_EQ(b.Row(0), "x");
        EXPECT_EQ(b.Row(1), "y");
      },
      [&] {
        TakeReceived("\rz");
        EXPECT_EQ(b.Row(1), "z");
        EXPECT_EQ(b.sys.console.cursor.row, 1) << "the CR stayed on its line";
      });
  EXPECT_EQ(b.Row(2), "");
}

TEST_F(LineOptionTest, LecbkonEchoesTypedKeysOnTheScreen) {
  RunOnThenOff(
      "LECBKON", "LECBKOFF", [] {}, [&] { EXPECT_EQ(b.Row(0), "a"); });
  EXPECT_EQ(b.Row(0), "a") << "echo off again";
  EXPECT_EQ(b.Sent(), "ab") << "sent either way";
}

TEST_F(LineOptionTest, KnjbsChoosesOneOrTwoBsOverADoubleByteCharacter) {
  struct Case {
    std::string operand;
    int error;
    const char* sent;  // for a BS typed behind 日
  };
  const Case cases[] = {
      {.operand = "1", .error = 0, .sent = "\b"},
      {.operand = "2", .error = 0, .sent = "\b\b"},
      {.operand = "2 twice", .error = 0, .sent = "\b\b"},
      {.operand = "1" + std::string(254, '2'), .error = 0, .sent = "\b"},
      {.operand = "3", .error = 1, .sent = "\b\b"},
      {.operand = "", .error = 1, .sent = "\b\b"},
      {.operand = " 1", .error = 1, .sent = "\b\b"},
      {.operand = std::string(255, 'x'), .error = 1, .sent = "\b\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand.substr(0, 8));
    ScriptBench s;
    s.sys.terminal.kanji_bs_double = 1;  // a failing KNJBS keeps what was set
    const int at = s.Add("KNJBS", c.operand);
    EXPECT_EQ(s.Call(at, true), c.error);
    EXPECT_EQ(s.sys.terminal.kanji_bs_double, 1);
    EXPECT_EQ(s.Call(at), c.error);
    s.Feed("ab\x93\xFA");  // 日 left of the cursor
    s.keyboard.Type(kKeyBackspace);
    TerminalTurn(s.sys);
    s.machine.WaitUntil(s.clock.Now() + 50 * host::kMilli);
    EXPECT_EQ(s.line.SentText(), c.sent);
  }
}

// While a program has the display off, received bytes still reach
// ReceivedText and the log.
TEST_F(LineOptionTest, InrsoffHidesReceivedBytesThatStillReachTheTextAndTheLog) {
  test::TempDirectory dir;
  const std::string log = dir / "LOG.TXT";
  ASSERT_EQ(FileCreate(b.sys, kSlotLog, reinterpret_cast<const std::uint8_t*>(log.c_str()), 0), 0);
  b.sys.terminal.log_open |= kLogFileOpen;
  RunOnThenOff(
      "INRSOFF", "INRSON",
      [&] {
        TakeReceived("hidden");
        EXPECT_EQ(Collected(), "hidden");
        EXPECT_EQ(b.Row(0), "");
        EXPECT_EQ(b.sys.console.cursor.column, 0);
      },
      [&] {
        TakeReceived("shown");
        EXPECT_EQ(Collected(), "hiddenshown");
        EXPECT_EQ(b.Row(0), "shown");
      });
  FileClose(b.sys, kSlotLog);
  EXPECT_EQ(dir.Read("LOG.TXT"), "hiddenshown");
}

TEST_F(LineOptionTest, SendbrkHoldsTheBreakAndForgetsTheLastKey) {
  b.sys.terminal.last_key = 'x';
  b.sys.terminal.last_key_new = 1;
  b.line.ClearRecord();
  EXPECT_EQ(b.Call(b.Add("SENDBRK")), 0);
  const std::vector<FakeLine::Event> breaks = Events(FakeLine::Event::Kind::kBreak);
  ASSERT_EQ(breaks.size(), 2u);
  EXPECT_TRUE(breaks[0].on);
  EXPECT_FALSE(breaks[1].on);
  EXPECT_GE(breaks[1].at - breaks[0].at, 150 * host::kMilli);
  EXPECT_LT(breaks[1].at - breaks[0].at, 152 * host::kMilli);
  EXPECT_TRUE(Events(FakeLine::Event::Kind::kFormat).empty()) << "the settings stay";
  EXPECT_EQ(b.speaker.beeps(), 1);
  EXPECT_EQ(b.sys.terminal.last_key_new, 0);
  EXPECT_EQ(b.sys.terminal.last_key, 'x');
}

// On a real pty the break is the tty's break calls; the pty carries no
// byte for it.
TEST(LineOptionPtyTest, SendbrkReachesAPtyAsTheTtysBreakCalls) {
  PtyRig pty;
  ASSERT_TRUE(pty.rig->Apply("B2400,C7,S1,PYE"));
  System& sys = pty.rig->sys;
  ScriptState& s = sys.script;
  ASSERT_EQ(AppendCommand(s.image, kCmdSendbrk, 0, nullptr, 0), StoreResult::kStored);
  const std::uint8_t end_operand[] = {'0'};
  ASSERT_EQ(AppendCommand(s.image, kCmdEnd, 0, end_operand, 1), StoreResult::kStored);
  ResetInterpreter(sys);
  s.error = 0;
  sys.terminal.program_running = 1;
  sys.terminal.last_key_new = 1;
  pty.record->breaks.clear();

  RunStep(sys);
  EXPECT_EQ(pty.record->breaks, (std::vector<std::string>{"on", "off"}));
  EXPECT_EQ(sys.terminal.last_key_new, 0);
  RunStep(sys);
  EXPECT_EQ(sys.terminal.program_running, 0);
  EXPECT_EQ(s.error, 0);
  std::uint8_t byte = 0;
  EXPECT_EQ(::read(pty.pty.master.get(), &byte, 1), -1) << "no byte stands in for the break";
}

TEST_F(LineOptionTest, DiscntDropsDtrForItsTimeAndTheProgramGoesOn) {
  b.Add("DISCNT");
  b.Add("DISP", "after");
  b.Add("END", "0");
  b.line.ClearRecord();
  b.Start();
  b.RunSteps(10);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.sys.script.error, 0);
  const std::vector<FakeLine::Event> modem = Events(FakeLine::Event::Kind::kModemControl);
  ASSERT_EQ(modem.size(), 2u);
  EXPECT_FALSE(modem[0].dtr);
  EXPECT_TRUE(modem[1].dtr);
  EXPECT_GT(modem[1].at - modem[0].at, 1040 * host::kMilli);  // 20 clock ticks of 54.9 ms
  EXPECT_LT(modem[1].at - modem[0].at, 1160 * host::kMilli);
  EXPECT_TRUE(b.line.dtr());
  EXPECT_EQ(b.Row(0), "after");
}

TEST_F(LineOptionTest, CommandsKeptForOldProgramsAcceptAnyOperandAndDoNothing) {
  b.Add("WMEM", "S");
  const std::string operands[] = {"", "anything, at all", "$NONE", "#300", std::string(255, 'x')};
  for (const char* keyword : {"RICSLBA", "RPIDSP", "FILSCLB", "RICSLBB"}) {
    for (const std::string& operand : operands) {
      SCOPED_TRACE(std::string(keyword) + " " + operand.substr(0, 16));
      const LineSettings before = b.sys.serial.line_settings;
      const int at = b.Add(keyword, operand);
      EXPECT_EQ(b.Call(at, true), 0);
      EXPECT_EQ(b.Call(at), 0);
      EXPECT_TRUE(SameSettings(b.sys.serial.line_settings, before));
    }
  }
  EXPECT_EQ(b.Sent(), "");
  EXPECT_EQ(b.Row(0), "");
}

}  // namespace
}  // namespace kvt::testing
