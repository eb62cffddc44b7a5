/*
 * Runs script commands on a bench and judges them by the state they leave. Plain cases store a
 * line with Add, pass its index to Run, and let Ended turn the error and the script state into an
 * Outcome. Waits and jumps go through the interpreter instead: the program is started, the program
 * counter is set by hand, and RunStep makes single turns. Registers are numbered from 1 in the
 * order their declaring lines were added, so the order of the Add calls decides which register a
 * test sets.
 */
#include "script/control_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "script/interpreter.h"
#include "script/operands.h"
#include "script/script_bench.h"
#include "system/system.h"

namespace kvt {
namespace {

using testing::ScriptBench;

// How a handler ended, read from the state it left.
enum class Outcome { kDone, kSkip, kPending, kFail, kJump };

// The order of the tests matters: an error wins over the state, and a command still in
// current_command counts as pending before its step is looked at. With direction 0, step 1 goes on
// to the next line and step 2 passes over one; all else is a jump.
Outcome Ended(const ScriptState& s, int error) {
  if (error != 0) return Outcome::kFail;
  if (s.current_command != 0) return Outcome::kPending;
  if (s.direction == 0 && s.step == 1) return Outcome::kDone;
  if (s.direction == 0 && s.step == 2) return Outcome::kSkip;
  return Outcome::kJump;
}

// The newline after each row lets a search pin text to a row's end, as the GOTO test does with its
// label name.
std::string ScreenOf(const ScriptBench& bench) {
  std::string text;
  for (int row = 0; row < 25; ++row) text += bench.Row(row) + "\n";
  return text;
}

const char* Name(Outcome o) {
  switch (o) {
    case Outcome::kDone:
      return "done";
    case Outcome::kSkip:
      return "skip";
    case Outcome::kPending:
      return "pending";
    case Outcome::kFail:
      return "fail";
    case Outcome::kJump:
      return "jump";
  }
  return "?";
}

struct ControlTest : ::testing::Test {
  ScriptBench b;

  // With check set, a command without a fault reads as done, even one that would skip or jump when
  // run.
  Outcome Run(int index, bool check = false) {
    const int error = b.Call(index, check);
    return Ended(b.sys.script, error);
  }
  void SetWm(int reg, std::string_view text) {
    std::uint8_t* wm = WmRegister(b.sys, reg);
    for (std::size_t i = 0; i < text.size(); ++i) wm[i] = static_cast<std::uint8_t>(text[i]);
    wm[text.size()] = 0;
  }
  std::string Wm(int reg) { return reinterpret_cast<const char*>(WmRegister(b.sys, reg)); }
  void Received(std::string_view text) {
    ClearReceived(b.sys);
    for (char c : text) AppendReceivedText(b.sys.script.received, static_cast<std::uint8_t>(c));
  }
};

// Each letter is a relation that is enough by itself: A for above, B for below, E for equal, in
// whatever order. With 4 and 5, AE skips while B and EBA are done.
TEST_F(ControlTest, IfmComparesByItsLetters) {
  struct Case {
    std::uint16_t a;
    std::uint16_t b;
    const char* operand;
    Outcome outcome;
  };
  // The values compare unsigned: 0 is below #65535, which as a signed 16-bit number would be -1
  // and put 0 above it.
  const Case cases[] = {
      {5, 5, "A,B,AE", Outcome::kDone},
      {6, 5, "A,B,AE", Outcome::kDone},
      {4, 5, "A,B,AE", Outcome::kSkip},
      {5, 5, "A,B,E", Outcome::kDone},
      {5, 6, "A,B,E", Outcome::kSkip},
      {4, 5, "A,B,B", Outcome::kDone},
      {5, 5, "A,B,B", Outcome::kSkip},
      {6, 5, "A,B,A", Outcome::kDone},
      {5, 5, "A,B,A", Outcome::kSkip},
      {4, 5, "A,B,EBA", Outcome::kDone},
      {9, 0, "A,#9,E", Outcome::kDone},
      {9, 0, "A,#10,B", Outcome::kDone},
      {0, 0, "A,#65535,B", Outcome::kDone},
      {65535, 0, "A,H0,A", Outcome::kFail},  // a plain name: there is no M register H0
      {65535, 0, "A,#H0,A", Outcome::kDone},
      {5, 5, "A,B,", Outcome::kFail},
      {5, 5, "A,B", Outcome::kFail},
      {5, 5, "A,B,X", Outcome::kFail},
      {5, 5, "A,B,Ex", Outcome::kFail},
      {5, 5, "A,B,e", Outcome::kFail},
      {5, 5, "A,#5", Outcome::kFail},
      {5, 5, "C,B,E", Outcome::kFail},
      {5, 5, "A,C,E", Outcome::kFail},
      {5, 5, "A", Outcome::kFail},
      {5, 5, "", Outcome::kFail},
  };
  for (const Case& c : cases) {
    ScriptBench bench;
    bench.Add("MEM", "A");
    bench.Add("MEM", "B");
    const int i = bench.Add("IFM", c.operand);
    MRegister(bench.sys, 1) = c.a;
    MRegister(bench.sys, 2) = c.b;
    const int error = bench.Call(i);
    EXPECT_STREQ(Name(Ended(bench.sys.script, error)), Name(c.outcome))
        << c.operand << " with " << c.a << ", " << c.b;
    if (c.outcome == Outcome::kFail) {
      EXPECT_NE(ScreenOf(bench).find("IFMmistake is found in the command"), std::string::npos)
          << c.operand;
    }
    // The check pass sees the same faults and nothing else.
    const int checked = bench.Call(i, true);
    EXPECT_EQ(checked != 0, c.outcome == Outcome::kFail) << c.operand;
    if (checked == 0) {
      EXPECT_STREQ(Name(Ended(bench.sys.script, 0)), "done") << c.operand;
    }
  }
}

// A plain substring search would find an empty pattern in any text, so the skip for it is a rule
// of its own.
TEST_F(ControlTest, IfwIsFalseForAnEmptyPatternOrNothingReceived) {
  const int empty = b.Add("IFW", "");
  const int word = b.Add("IFW", "OK");
  Received("OK");
  EXPECT_STREQ(Name(Run(empty)), "skip");
  EXPECT_STREQ(Name(Run(word)), "done");
  Received("");
  EXPECT_STREQ(Name(Run(word)), "skip");
}

TEST_F(ControlTest, IfwLooksForThePatternAsWrittenAndLeavesTheTextAlone) {
  const int escape = b.Add("IFW", "#13_");
  const int wild = b.Add("IFW", "O?");
  const int quarter = b.Add("IFW", "x x y");
  Received("abc#13_ x x x y");
  EXPECT_STREQ(Name(Run(escape)), "done");
  EXPECT_STREQ(Name(Run(wild)), "skip");
  // The search has to step back after a partial match: x x fits at the first x, fails where y is
  // wanted, and the real match starts at the second x. Going on from the failing byte would miss
  // it.
  EXPECT_STREQ(Name(Run(quarter)), "done");
  EXPECT_EQ(testing::ReceivedString(b.sys.script.received), "abc#13_ x x x y");
  // This is the byte that #13_ stands for in a quoted IFWM text; IFW must not translate it.
  Received("\r");
  EXPECT_STREQ(Name(Run(escape)), "skip");
}

TEST_F(ControlTest, WifwReadsWildcards) {
  const int wild = b.Add("WIFW", "O?");
  const int digits = b.Add("WIFW", "No.##");
  Received("xOK");
  EXPECT_STREQ(Name(Run(wild)), "done");
  EXPECT_STREQ(Name(Run(digits)), "skip");
  Received("No.42");
  EXPECT_STREQ(Name(Run(digits)), "done");
}

TEST_F(ControlTest, IfwWithARegisterUsesItsTextWhenItRuns) {
  b.Add("WMEM", "W");
  const int plain = b.Add("IFW", "$W");
  const int wild = b.Add("WIFW", "$W");
  const int unknown = b.Add("IFW", "$V");
  const int nameless = b.Add("IFW", "$");
  Received("login: ");
  SetWm(1, "gin");
  EXPECT_STREQ(Name(Run(plain)), "done");
  // The same text splits the two commands: IFW wants a real question mark, while WIFW lets it
  // stand for the o of login.
  SetWm(1, "l?g");
  EXPECT_STREQ(Name(Run(plain)), "skip");
  EXPECT_STREQ(Name(Run(wild)), "done");
  SetWm(1, "");
  EXPECT_STREQ(Name(Run(plain)), "skip");
  EXPECT_STREQ(Name(Run(unknown)), "fail");
  EXPECT_STREQ(Name(Run(nameless)), "fail");
  // The check pass validates the name only.
  EXPECT_STREQ(Name(Run(plain, true)), "done");
  EXPECT_STREQ(Name(Run(unknown, true)), "fail");
}

// The sign = asks for equal texts, and < asks whether the first text occurs within the second;
// there is no opposite sign, so > fails.
TEST_F(ControlTest, IfwmComparesOrSearchesTexts) {
  struct Case {
    const char* p;
    const char* q;
    const char* operand;
    Outcome outcome;
  };
  // In quotes #13 becomes a CR. An underscore after it only ends the number and is dropped, so
  // 'a#13_b' is three bytes, while a comma stays in the text.
  const Case cases[] = {
      {"abc", "abc", "P,Q,=", Outcome::kDone},
      {"abc", "abd", "P,Q,=", Outcome::kSkip},
      {"b", "abc", "P,Q,<", Outcome::kDone},
      {"x", "abc", "P,Q,<", Outcome::kSkip},
      {"", "abc", "P,Q,<", Outcome::kSkip},  // an empty text is only in an empty one
      {"", "", "P,Q,<", Outcome::kDone},
      {"", "abc", "'abc',Q,=", Outcome::kDone},
      {"", "abcd", "'abc',Q,=", Outcome::kSkip},
      {"", "abc", "'bc',Q,<", Outcome::kDone},
      {"", "a\rb", "'#13,b',Q,<", Outcome::kSkip},  // the comma is a text byte
      {"", "a\r,b", "'#13,b',Q,<", Outcome::kDone},
      {"", "a\rb", "'a#13_b',Q,=", Outcome::kDone},
      {"", "abc", "P,Q,>", Outcome::kFail},
      {"", "abc", "P,Q,", Outcome::kFail},
      {"", "abc", "P,Q", Outcome::kFail},
      {"", "abc", "P,R,=", Outcome::kFail},
      {"", "abc", "'abc'Q,=", Outcome::kFail},
      {"", "abc", "'abc", Outcome::kFail},
  };
  for (const Case& c : cases) {
    ScriptBench bench;
    bench.Add("WMEM", "P");
    bench.Add("WMEM", "Q");
    const int i = bench.Add("IFWM", c.operand);
    bench.Add("END", "0");
    auto set = [&bench](int reg, std::string_view text) {
      std::uint8_t* wm = WmRegister(bench.sys, reg);
      for (std::size_t k = 0; k < text.size(); ++k) wm[k] = static_cast<std::uint8_t>(text[k]);
      wm[text.size()] = 0;
    };
    set(1, c.p);
    set(2, c.q);
    const int error = bench.Call(i);
    EXPECT_STREQ(Name(Ended(bench.sys.script, error)), Name(c.outcome)) << c.operand;
    EXPECT_EQ(bench.Call(i, true) != 0, c.outcome == Outcome::kFail) << c.operand;
  }
}

// Unlike TIMINKEY, which empties the register when its time runs out, IFINKEY keeps the old text.
TEST_F(ControlTest, IfinkeyWithoutAKeySkipsAndLeavesTheRegister) {
  b.Add("WMEM", "K");
  const int i = b.Add("IFINKEY", "K");
  SetWm(1, "old");
  EXPECT_STREQ(Name(Run(i)), "skip");
  EXPECT_EQ(Wm(1), "old");
}

// last_key_new, not the key's value, says that a key is waiting. Taking q clears it, so the second
// run skips and the register still holds q from the first.
TEST_F(ControlTest, IfinkeyTakesAPressedKeyOnce) {
  b.Add("WMEM", "K");
  const int i = b.Add("IFINKEY", "K");
  b.sys.terminal.last_key = 'q';
  b.sys.terminal.last_key_new = 1;
  EXPECT_STREQ(Name(Run(i, true)), "done");
  EXPECT_EQ(b.sys.terminal.last_key_new, 1);  // the check pass looks at nothing
  EXPECT_STREQ(Name(Run(i)), "done");
  EXPECT_EQ(Wm(1), "q");
  EXPECT_EQ(b.sys.terminal.last_key_new, 0);
  EXPECT_STREQ(Name(Run(i)), "skip");
  EXPECT_EQ(Wm(1), "q");
}

TEST_F(ControlTest, KeyWaitOperandsAreChecked) {
  b.Add("WMEM", "K");
  struct Case {
    const char* keyword;
    const char* operand;
    bool fails;
  };
  // The seconds run from 0 to 255. TIMINKEY requires them; IFINKEY may leave them out, but a
  // number given there is checked too, so K,300 fails.
  const Case cases[] = {
      {"TIMINKEY", "K", true},    {"TIMINKEY", "K,", true},   {"TIMINKEY", "K,256", true},
      {"TIMINKEY", "K,x", true},  {"TIMINKEY", "L,5", true},  {"TIMINKEY", "K,255", false},
      {"TIMINKEY", "K,0", false}, {"IFINKEY", "K,300", true}, {"IFINKEY", "K,3", false},
      {"IFINKEY", "K", false},    {"IFINKEY", "", true},      {"IFINKEY", "#5", true},
  };
  for (const Case& c : cases) {
    const int i = b.Add(c.keyword, c.operand);
    EXPECT_EQ(b.Call(i, true) != 0, c.fails) << c.keyword << " " << c.operand;
  }
}

// The fake clock moves 10 ms per turn; the program waits on TIMINKEY K,5.
struct KeyWaitTest : ControlTest {
  int wait = 0;
  void SetUp() override {
    b.Add("WMEM", "K");
    wait = b.Add("TIMINKEY", "K,5");
    b.Add("BZ");
    b.Add("END", "0");
    b.Start();
    b.sys.script.program_counter = static_cast<std::uint16_t>(wait);
    SetWm(1, "old");
  }
  // Turns until the wait ends; the time it took.
  host::Nanos WaitEnds(int max_turns = 100'000) {
    const host::Nanos start = b.clock.Peek();
    for (int n = 0; n < max_turns; ++n) {
      RunStep(b.sys);
      // Leaving before the clock advances keeps the last turn out of the time. A wait that never
      // ended would use up 100'000 turns, give 1000 seconds and fail the caller's upper bound.
      if (b.sys.script.current_command == 0) break;
      b.clock.Advance(10 * host::kMilli);
    }
    return b.clock.Peek() - start;
  }
};

// The bounds fit a count of five changes of the clock's second: started 990 ms into a second, the
// fifth comes after 4.01 s; started on the second, after 5 s.
TEST_F(KeyWaitTest, WithoutAKeyTheRegisterEmptiesAfterFourToFiveSeconds) {
  for (host::Nanos offset : {0 * host::kMilli, 300 * host::kMilli, 990 * host::kMilli}) {
    // Wherever the start falls within a second.
    b.clock.Set((b.clock.Peek() / host::kSecond + 7) * host::kSecond + offset);
    b.sys.script.program_counter = static_cast<std::uint16_t>(wait);
    SetWm(1, "old");
    b.sys.terminal.last_key_new = 0;
    const host::Nanos took = WaitEnds();
    EXPECT_GE(took, 4 * host::kSecond) << offset;
    EXPECT_LE(took, 5 * host::kSecond) << offset;
    EXPECT_EQ(Wm(1), "");
    EXPECT_EQ(b.sys.script.step, 2);  // the next line is skipped
    EXPECT_EQ(b.sys.script.error, 0);
  }
}

// 2 s into the 5 the command is still pending; the key then ends it on the next turn with the
// following line not skipped, which is how a program tells a key from a timeout.
TEST_F(KeyWaitTest, AKeyDuringTheWaitEndsItWithTheKey) {
  RunStep(b.sys);
  b.clock.Advance(2 * host::kSecond);
  RunStep(b.sys);
  EXPECT_EQ(b.sys.script.current_command, kCmdTiminkey);
  b.sys.terminal.last_key = 'z';
  b.sys.terminal.last_key_new = 1;
  RunStep(b.sys);
  EXPECT_EQ(b.sys.script.current_command, 0);
  EXPECT_EQ(b.sys.script.program_counter, wait + 1);
  EXPECT_EQ(Wm(1), "z");
  EXPECT_EQ(b.sys.terminal.last_key_new, 0);
}

// The wait does not discard an earlier key; a program that wants a new one has to run INKEYRST
// first.
TEST_F(KeyWaitTest, AKeyPressedBeforeTheWaitCountsAtOnce) {
  b.sys.terminal.last_key = '7';
  b.sys.terminal.last_key_new = 1;
  RunStep(b.sys);
  EXPECT_EQ(b.sys.script.current_command, 0);
  EXPECT_EQ(b.sys.script.program_counter, wait + 1);
  EXPECT_EQ(Wm(1), "7");
}

// The operand is read once, when the wait begins: the turns after act on
// what was read then, even if the stored text changed meanwhile.
TEST_F(KeyWaitTest, TheWaitActsOnTheOperandReadWhenItBegan) {
  const int other = b.Add("WMEM", "J");
  ASSERT_EQ(other, 4);
  RunStep(b.sys);
  ASSERT_EQ(b.sys.script.current_command, kCmdTiminkey);
  ScriptState& s = b.sys.script;
  // The line table gives the line's start in the buffer, and the operand follows one byte later;
  // the assert below makes sure the K is what gets overwritten.
  std::uint8_t* name = &s.image.buffer[s.image.line_table[wait] + 1];
  ASSERT_EQ(name[0], 'K');
  name[0] = 'J';
  ForgetDeclarations(b.sys);
  RunStep(b.sys);
  EXPECT_EQ(s.current_command, kCmdTiminkey);
  b.sys.terminal.last_key = 'z';
  b.sys.terminal.last_key_new = 1;
  RunStep(b.sys);
  EXPECT_EQ(s.current_command, 0);
  // K is register 1 and J register 2: had the operand been read again, z would be in J.
  EXPECT_EQ(Wm(1), "z");
  EXPECT_EQ(Wm(2), "");
}

TEST_F(ControlTest, InkeyrstForgetsThePressedKey) {
  b.Add("WMEM", "K");
  const int reset = b.Add("INKEYRST");
  const int test = b.Add("IFINKEY", "K");
  b.sys.terminal.last_key = 'a';
  b.sys.terminal.last_key_new = 1;
  EXPECT_STREQ(Name(Run(reset, true)), "done");
  EXPECT_EQ(b.sys.terminal.last_key_new, 1);  // not in the check pass
  EXPECT_STREQ(Name(Run(reset)), "done");
  EXPECT_EQ(b.sys.terminal.last_key_new, 0);
  EXPECT_STREQ(Name(Run(test)), "skip");
}

// The target is the command's own index plus the value, with 0 taken as 1 and the result held to
// the last command, 9. From 2, a value of 3 gives 5 and 8 gives 9; 65535 must not wrap, as a
// 16-bit sum would come to 1.
TEST_F(ControlTest, MjmpMovesForwardByTheRegister) {
  struct Case {
    std::uint16_t value;
    int lands;
  };
  // Commands 0 to 9; MJMP at 2.
  const Case cases[] = {{0, 3}, {1, 3}, {3, 5}, {7, 9}, {8, 9}, {100, 9}, {65535, 9}};
  for (const Case& c : cases) {
    ScriptBench bench;
    bench.Add("MEM", "V");
    bench.Add("BZ");
    const int j = bench.Add("MJMP", "V");
    for (int k = 3; k < 10; ++k) bench.Add("BZ");
    bench.Start();
    MRegister(bench.sys, 1) = c.value;
    bench.sys.script.program_counter = static_cast<std::uint16_t>(j);
    RunStep(bench.sys);
    EXPECT_EQ(bench.sys.script.program_counter, c.lands) << c.value;
    EXPECT_TRUE(bench.running());
  }
}

TEST_F(ControlTest, MjmpNeedsADeclaredRegister) {
  b.Add("MEM", "V");
  EXPECT_STREQ(Name(Run(b.Add("MJMP", "V"), true)), "done");
  EXPECT_STREQ(Name(Run(b.Add("MJMP", "W"), true)), "fail");
  EXPECT_STREQ(Name(Run(b.Add("MJMP", ""), true)), "fail");
}

TEST_F(ControlTest, GotoToAnUndeclaredLabelPrintsTheNameAndFails) {
  b.Add("LABEL", "HERE");
  const int g = b.Add("GOTO", "THERE");
  EXPECT_STREQ(Name(Run(g, true)), "fail");
  const std::string screen = ScreenOf(b);
  EXPECT_NE(screen.find("     THERE\n"), std::string::npos);
  EXPECT_NE(screen.find("GOTOmistake is found in the command"), std::string::npos);
}

// The check pass finds the label but sets no jump, and GOSUB pushes no return: depth stays 0.
TEST_F(ControlTest, JumpsInTheCheckPassGoNowhere) {
  b.Add("LABEL", "L");
  b.Add("BZ");
  const int g = b.Add("GOTO", "L");
  const int s = b.Add("GOSUB", "L");
  EXPECT_STREQ(Name(Run(g, true)), "done");
  EXPECT_STREQ(Name(Run(s, true)), "done");
  EXPECT_EQ(b.sys.script.gosub.depth, 0);
}

TEST_F(ControlTest, JumpsReachTheirLabelEitherWay) {
  const int back = b.Add("LABEL", "B");
  const int g1 = b.Add("GOTO", "F");
  const int g2 = b.Add("GOTO", "B");
  const int fwd = b.Add("LABEL", "F");
  b.Start();
  for (auto [from, to] : {std::pair{g1, fwd}, std::pair{g2, back}}) {
    b.sys.script.program_counter = static_cast<std::uint16_t>(from);
    RunStep(b.sys);
    // A jump lands on the LABEL line itself: GOTO F goes from 1 to 3 and GOTO B from 2 back to 0.
    EXPECT_EQ(b.sys.script.program_counter, to);
  }
}

TEST_F(ControlTest, GotoAndGosubNamesAreChecked) {
  b.Add("LABEL", "L");
  b.Add("LABEL", "ABCDEFGHIJKLMNOPQRS");
  struct Case {
    const char* keyword;
    const char* operand;
    bool fails;
  };
  // The declared long name has 19 characters. The one of 20 only adds a last letter, so cutting it
  // to 19 would wrongly find the label. A name ends at the comma, and case counts.
  const Case cases[] = {
      {"GOTO", "", true},
      {"GOSUB", "", true},
      {"GOTO", "ABCDEFGHIJKLMNOPQRS", false},
      {"GOTO", "ABCDEFGHIJKLMNOPQRST", true},  // longer than any name: never found
      {"GOSUB", "ABCDEFGHIJKLMNOPQRST", true},
      {"GOSUB", "L,ignored", false},
      {"GOTO", "l", true},
  };
  for (const Case& c : cases) {
    const int i = b.Add(c.keyword, c.operand);
    EXPECT_EQ(b.Call(i, true) != 0, c.fails) << c.keyword << " " << c.operand;
  }
}

TEST_F(ControlTest, DeclarationsRunAsNothing) {
  for (const char* keyword : {"LABEL", "MEM", "WMEM", "TIMEM"}) {
    const int i = b.Add(keyword, "X");
    EXPECT_STREQ(Name(Run(i)), "done") << keyword;
  }
}

}  // namespace
}  // namespace kvt
