// The commands that copy what the remote side sent into a WM register, on
// the fake line and the fake clock: SETINWM's quarters of the received
// text, and RSINWM's line typed by the remote user with its echo, erasing,
// length limit and pause limit.
#include <gtest/gtest.h>

#include <string>

#include "core/terminal_loop.h"
#include "script/received_text.h"
#include "script/script_bench.h"

namespace kvt::testing {
namespace {

constexpr host::Nanos kSecond = host::kSecond;
constexpr host::Nanos kMilli = host::kMilli;

// A program with the WM register W holding "old" and the M register N.
struct ReceivedBench : ScriptBench {
  // W and N are each the first register of their kind to be declared, which is why the tests reach
  // W as WM register 1 and N as registers.m[0]. The declarations must come before the register is
  // filled.
  ReceivedBench() {
    Add("WMEM", "W");
    Add("MEM", "N");
    SetWm(1, "old");
  }
  std::string W() const { return Wm(1); }
  void Append(const std::string& text) {
    for (char c : text) AppendReceived(sys, static_cast<std::uint8_t>(c));
  }
  // Reads from the front of the buffer rather than through ReceivedChars, so it suits texts from
  // which no old character has been dropped yet. The tests here append kReceivedTextMax characters
  // at the most.
  std::string Received() const {
    const ReceivedText& r = sys.script.received;
    return std::string(reinterpret_cast<const char*>(r.text.data()), r.count);
  }
  // What went out on the line, once the transmitter has emptied.
  std::string Sent() {
    machine.WaitUntil(clock.Now() + 50 * host::kMilli);
    return line.SentText();
  }
};

// Characters that tell their position: the i-th character from 0.
std::string Numbered(int count) {
  std::string text;
  // The codes run from '!' (33) to 'z' (122), so no zero byte, which would not be stored, can
  // occur. The period of 90 does not divide 255, so the quarters begin with different characters
  // and a copy from the wrong quarter shows.
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('!' + i % 90));
  return text;
}

// A quarter is 255 characters: A starts at 0, B at 255, C at 510 and D at 765. D gets only 254,
// because the text holds 1019 at the most. A text that ends just where the quarter begins gives an
// empty register: 255 received leave nothing for B, 256 leave one character.
TEST(ReceivedCommandsTest, SetinwmCopiesTheQuarterOfTheReceivedText) {
  const struct {
    const char* operand;
    int received;
    // Rows that expect an empty register keep this at 0, because substr throws when the start lies
    // beyond the text, as 255 would with 200 received.
    int from;    // the first character copied, from 0
    int length;  // 0: the register becomes empty
  } cases[] = {
      {.operand = "W,B", .received = 300, .from = 255, .length = 45},
      {.operand = "W,B", .received = 200, .from = 0, .length = 0},
      {.operand = "W,B", .received = 255, .from = 0, .length = 0},
      {.operand = "W,B", .received = 256, .from = 255, .length = 1},
      {.operand = "W,A", .received = 300, .from = 0, .length = 255},
      {.operand = "W,A", .received = 1, .from = 0, .length = 1},
      {.operand = "W,A", .received = 0, .from = 0, .length = 0},
      {.operand = "W,C", .received = 600, .from = 510, .length = 90},
      {.operand = "W,C", .received = 510, .from = 0, .length = 0},
      {.operand = "W,D", .received = kReceivedTextMax, .from = 765, .length = 254},
      {.operand = "W,D", .received = 765, .from = 0, .length = 0},
      // What follows the letter, other than a clearing "R", is not looked at.
      {.operand = "W,Bx", .received = 300, .from = 255, .length = 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operand) + " of " + std::to_string(c.received));
    for (const bool check : {false, true}) {
      ReceivedBench b;
      const std::string text = Numbered(c.received);
      b.Append(text);
      ASSERT_EQ(b.Call(b.Add("SETINWM", c.operand), check), 0);
      EXPECT_EQ(b.W(), check ? "old" : text.substr(c.from, c.length));
      EXPECT_EQ(b.Received(), text) << "kept";
    }
  }
}

TEST(ReceivedCommandsTest, SetinwmWithRClearsTheReceivedTextAfterCopying) {
  for (const bool check : {false, true}) {
    ReceivedBench b;
    b.Append("Welcome\r\nuser@dev:~$ ");
    // Set by hand so that the clearing has a flag to reset. In the check pass the flag, the text
    // and the register must all stay as they are.
    b.sys.script.received.settled = 1;
    ASSERT_EQ(b.Call(b.Add("SETINWM", "W,AR"), check), 0);
    EXPECT_EQ(b.W(), check ? "old" : "Welcome\r\nuser@dev:~$ ");
    EXPECT_EQ(b.Received(), check ? "Welcome\r\nuser@dev:~$ " : "");
    EXPECT_EQ(b.sys.script.received.settled, check ? 1 : 0);
  }
}

TEST(ReceivedCommandsTest, RsinwmReadsTheLineTheRemoteUserTypesAndEchoesIt) {
  const std::string kanji = "\x8a\xbf";  // 漢
  const struct {
    const char* name;
    const char* operand;
    std::string typed;
    std::string stored;
    // The echo of what was typed, with CR LF once the line ends, whether CR or the last free byte
    // ended it. Erasing sends BS, space, BS for each cell: "ab", BS, "c", CR gives "ab", then "\b
    // \b", then "c" and "\r\n". A double-byte character takes that sequence twice, and BS on an
    // empty line sends nothing.
    std::string sent;
    std::string left{};  // for the terminal loop
  } cases[] = {
      {.name = "the line ends at the most bytes",
       .operand = "W,#5,#10",
       .typed = "abcdef",
       .stored = "abcde",
       .sent = "abcde\r\n",
       .left = "f"},
      {.name = "CR ends the line and is kept",
       .operand = "W,#5,#10",
       .typed = "ab\rc",
       .stored = "ab\r",
       .sent = "ab\r\n",
       .left = "c"},
      {.name = "BS erases the last character",
       .operand = "W,#5,#10",
       .typed = "ab\bc\r",
       .stored = "ac\r",
       .sent = "ab\b \bc\r\n"},
      {.name = "BS on an empty line",
       .operand = "W,#5,#10",
       .typed = "\b\bx\r",
       .stored = "x\r",
       .sent = "x\r\n"},
      {.name = "BS over a double-byte character erases both its cells",
       .operand = "W,#5,#10",
       .typed = "a" + kanji + "\b\r",
       .stored = "a\r",
       .sent = "a" + kanji + "\b \b\b \b\r\n"},
      {.name = "a double-byte character that fills the line",
       .operand = "W,#3,#10",
       .typed = "a" + kanji + "z",
       .stored = "a" + kanji,
       .sent = "a" + kanji + "\r\n",
       .left = "z"},
      {.name = "a double-byte character that does not fit is dropped",
       .operand = "W,#2,#10",
       .typed = "a" + kanji + "bc",
       .stored = "ab",
       .sent = "ab\r\n",
       .left = "c"},
      {.name = "the byte after a lead byte is its second, whatever it is",
       .operand = "W,#5,#10",
       .typed = "\x81\r\r",
       .stored = "\x81\r\r",
       .sent = "\x81\r\r\n"},
      {.name = "the most bytes from an M register",
       .operand = "W,N,#10",
       .typed = "abcd",
       .stored = "abc",
       .sent = "abc\r\n",
       .left = "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReceivedBench b;
    // Used by the row that takes its most bytes from N: "abcd" is then cut after "abc" and "d" is
    // left over.
    b.sys.script.registers.m[0] = 3;
    // The remote user types a character every tenth of a second.
    for (std::size_t i = 0; i < c.typed.size(); ++i) {
      // Everything is scheduled before the command starts, since the call returns only when the
      // line is complete. Gaps of 100 ms stay far below the pause limit of 10, so no row ends by a
      // time-out.
      b.line.Arrive(b.clock.Peek() + static_cast<host::Nanos>(i + 1) * 100 * kMilli,
                    c.typed.substr(i, 1));
    }
    ASSERT_EQ(b.Call(b.Add("RSINWM", c.operand)), 0);
    EXPECT_EQ(b.W(), c.stored);
    EXPECT_EQ(b.Sent(), c.sent);
    // This has to be checked before the turns below, which draw the leftover characters on the
    // same row.
    EXPECT_EQ(b.Row(0), "") << "nothing shown while the line is read";
    // What came after the line is the terminal loop's.
    for (int n = 0; n < 100; ++n) {
      if (!TerminalTurn(b.sys)) b.machine.Idle();
    }
    EXPECT_EQ(b.Row(0), c.left);
  }
}

// The limit applies to each pause and not to the whole line. With gaps of 800 ms the last
// character comes at 1.6 s and the command must still wait at least a second more, past 2 s from
// the start. With gaps of 2.5 s the second character comes too late and only "a" is stored.
TEST(ReceivedCommandsTest, RsinwmKeepsWhatWasTypedWhenThePauseRunsOut) {
  const struct {
    const char* name;
    host::Nanos gap;  // between two characters
    std::string stored;
  } cases[] = {
      {.name = "pauses shorter than the limit", .gap = 800 * kMilli, .stored = "abc"},
      {.name = "a pause longer than the limit", .gap = 2500 * kMilli, .stored = "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReceivedBench b;
    const host::Nanos start = b.clock.Peek();
    for (int i = 0; i < 3; ++i) b.line.Arrive(start + i * c.gap, std::string(1, 'a' + i));
    // The arrival time of the last character that was stored, from which the final pause is
    // measured.
    const host::Nanos last = c.stored.size() == 3 ? start + 2 * c.gap : start;
    ASSERT_EQ(b.Call(b.Add("RSINWM", "W,#10,#2")), 0);
    EXPECT_EQ(b.W(), c.stored);
    EXPECT_EQ(b.Sent(), c.stored) << "no line end on a time-out";
    // Sent has already let 50 ms pass by now, so the 200 ms allowed on top of the limit must cover
    // that too.
    const host::Nanos waited = b.clock.Peek() - last;
    EXPECT_GE(waited, 1 * kSecond);
    EXPECT_LE(waited, 2 * kSecond + 200 * kMilli);
  }
}

TEST(ReceivedCommandsTest, RsinwmWithNothingTypedEmptiesTheRegisterAfterThePause) {
  ReceivedBench b;
  const host::Nanos start = b.clock.Peek();
  // A pause limit of 0 is accepted and ends the wait within about a second. The register becomes
  // empty instead of keeping "old".
  ASSERT_EQ(b.Call(b.Add("RSINWM", "W,#10,#0")), 0);
  EXPECT_EQ(b.W(), "");
  EXPECT_LE(b.clock.Peek() - start, 1 * kSecond + 100 * kMilli);
}

TEST(ReceivedCommandsTest, FaultyOperandsFailInTheCheckPassAndWhenRun) {
  // The most bytes fail at 0 and 251 and the pause at 256. The others lack a part, carry something
  // extra, name the undeclared X, or put the M register N where a WM register is needed.
  const char* cases[] = {
      "W,#0,#10",  "W,#251,#10", "W,#5,#256", "W,#5",   "W,#5,",     "W",
      "W,#5,#10,", "X,#5,#10",   "N,#5,#10",  "W,X,#5", "W,#5,#10x", "",
  };
  for (const char* operand : cases) {
    SCOPED_TRACE(std::string("RSINWM ") + operand);
    for (const bool check : {true, false}) {
      ReceivedBench b;
      // Input is waiting, so a command that began to read despite the bad operand would echo it
      // and Sent would not be empty.
      b.line.Arrive(b.clock.Peek(), "typed");
      EXPECT_EQ(b.Call(b.Add("RSINWM", operand), check), 1);
      EXPECT_EQ(b.W(), "old");
      EXPECT_EQ(b.Sent(), "");
    }
  }
  for (const char* operand : {"W,E", "W,a", "W,", "W", "WB", "X,B", "N,B", "W;B", ""}) {
    SCOPED_TRACE(std::string("SETINWM ") + operand);
    for (const bool check : {true, false}) {
      ReceivedBench b;
      b.Append("received");
      EXPECT_EQ(b.Call(b.Add("SETINWM", operand), check), 1);
      EXPECT_EQ(b.W(), "old");
      EXPECT_EQ(b.Received(), "received");
    }
  }
}

// The check pass sees the registers cleared; the value an M register holds
// is held to its range when the command runs.
TEST(ReceivedCommandsTest, RsinwmHoldsARegistersValueToItsRangeWhenRun) {
  const struct {
    const char* operand;
    std::uint16_t value;
  } cases[] = {
      {.operand = "W,N,#5", .value = 0},
      {.operand = "W,N,#5", .value = 251},
      {.operand = "W,#5,N", .value = 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operand) + " with " + std::to_string(c.value));
    ReceivedBench b;
    const int i = b.Add("RSINWM", c.operand);
    // N is still 0 here, which is itself out of range for the most bytes, yet the check pass must
    // succeed: it judges how the operand is written and not the value in the register.
    EXPECT_EQ(b.Call(i, true), 0);
    b.sys.script.registers.m[0] = c.value;
    EXPECT_EQ(b.Call(i), 1);
    EXPECT_EQ(b.W(), "old");
  }
}

}  // namespace
}  // namespace kvt::testing
