// The commands that wait for the remote side, on the fake line and the fake
// clock: WAIT for text that settles (with the silent seconds of "C"),
// WAITW and WWAITW for a text, IFINRS, INRST and the quiet time of RSSTI.
// The program runs through the terminal loop, which shows and collects what
// arrives while a command waits.
#include <gtest/gtest.h>

#include <string>

#include "core/received_data.h"
#include "core/terminal_loop.h"
#include "script/script_bench.h"
#include "script/wait_turn.h"

namespace kvt::testing {
namespace {

constexpr host::Nanos kSecond = host::kSecond;
constexpr host::Nanos kMilli = host::kMilli;

// A program whose command under test is followed by two lines, so that its
// outcome shows in where the program counter lands: one line on (done) or
// two (the next line skipped).
struct WaitBench : ScriptBench {
  WaitBench() {
    Add("MEM", "N");
    Add("WMEM", "W");
    Add("WMEM", "E");
  }
  std::uint16_t& M(int number) { return sys.script.registers.m[number - 1]; }
  // Appends the commands, then two lines and END; starts the program and
  // runs it up to the first of the commands. Returns its index.
  int Begin(std::initializer_list<std::pair<const char*, const char*>> commands) {
    int first = -1;
    for (const auto& [keyword, operand] : commands) {
      const int i = Add(keyword, operand);
      if (first < 0) first = i;
    }
    last = sys.script.image.count - 1;
    Add("DISP", "next");
    Add("DISP", "after");
    Add("END", "0");
    Start();
    for (int n = 0; n < 10 && sys.script.program_counter < first; ++n) RunStep(sys);
    EXPECT_EQ(sys.script.program_counter, first);
    start = clock.Peek();
    return first;
  }
  // Turns of the terminal loop, the machine sleeping after a turn that
  // found nothing, until the last command begun has ended. Returns the fake
  // time since Begin.
  host::Nanos RunPast() {
    for (int n = 0; n < 2'000'000 && running() && sys.script.program_counter <= last; ++n) {
      if (!TerminalTurn(sys)) machine.Idle();
    }
    return clock.Peek() - start;
  }
  // The same without the keyboard, whose script allows fewer empty looks
  // than a flood takes turns: the program's step and the received data of
  // each turn.
  host::Nanos RunPastWithoutKeys() {
    for (int n = 0; n < 2'000'000 && running() && sys.script.program_counter <= last; ++n) {
      const bool stepped = RunStep(sys);
      if (!DrainReceived(sys) && !stepped) machine.Idle();
    }
    return clock.Peek() - start;
  }
  // Where the program went on after the last command: 1 the next line, 2
  // the line after it.
  int Went() const { return sys.script.program_counter - last; }
  // A character every second from the given time on, count of them.
  void ArriveEverySecond(host::Nanos from, int count) {
    for (int i = 0; i < count; ++i) line.Arrive(from + i * kSecond, "x");
  }

  int last = 0;
  host::Nanos start = 0;
};

// How a wait ends: where the program goes on (1 the next line, 2 the line
// after it) and within how long of its beginning.
struct Ending {
  int went = 1;
  host::Nanos at_least = 0;
  host::Nanos at_most = 0;
};

// A wait with a limit of n seconds that runs out: between n - 1 and n
// seconds, and a few turns.
constexpr Ending TimedOut(int n) {
  return {.went = 2, .at_least = (n - 1) * kSecond, .at_most = n * kSecond + 100 * kMilli};
}

// Runs the program past the last command begun and checks how it ended.
void ExpectEnding(WaitBench& b, const Ending& e, bool keys = true) {
  const host::Nanos took = keys ? b.RunPast() : b.RunPastWithoutKeys();
  EXPECT_EQ(b.Went(), e.went);
  EXPECT_GE(took, e.at_least);
  EXPECT_LE(took, e.at_most);
}

// Puts the fake clock at the offset into a second, as a command may begin
// anywhere within one.
void AtOffset(WaitBench& b, host::Nanos offset) {
  b.clock.Set((b.clock.Peek() / kSecond + 3) * kSecond + offset);
}

TEST(WaitCommandsTest, WaitWithNothingReceivedSkipsTheNextLineAfterFourToFiveSeconds) {
  for (const host::Nanos offset : {0 * kMilli, 400 * kMilli, 990 * kMilli}) {
    SCOPED_TRACE(offset);
    WaitBench b;
    AtOffset(b, offset);
    b.Begin({{"WAIT", "5"}});
    ExpectEnding(b, TimedOut(5));
  }
}

TEST(WaitCommandsTest, WaitGoesOnOnceTextArrivedAndTheLineWasQuietForTheQuietTime) {
  WaitBench b;
  b.Begin({{"WAIT", "5"}});
  b.line.Arrive(b.start + 1 * kSecond, "OK\r\n");
  // Longer than 35 hundredths, by the PC clock's ticks of about 55 ms.
  ExpectEnding(b, {.at_least = 1 * kSecond + 350 * kMilli, .at_most = 1 * kSecond + 450 * kMilli});
  EXPECT_EQ(b.sys.script.received.settled, 0) << "taken by the WAIT";
  EXPECT_EQ(b.Row(0), "OK") << "shown while it waited";
}

TEST(WaitCommandsTest, WaitNeedsTextThatArrivesDuringIt) {
  WaitBench b;
  // Text that arrived and settled before the WAIT does not end it.
  b.Begin({{"TIME", "2"}, {"WAIT", "3"}});
  b.line.Arrive(b.start + 10 * kMilli, "early");
  ExpectEnding(
      b, {.went = 2, .at_least = 1 * kSecond + 2 * kSecond, .at_most = 5 * kSecond + 100 * kMilli});
}

// The remote side sends a character every second: the text never settles
// while the quiet time is longer than the gap, and with "C" the limit
// counts only silent seconds.
TEST(WaitCommandsTest, WaitWithCCountsOnlySilentSeconds) {
  const struct {
    const char* name;
    const char* quiet;  // RSSTI's operand
    const char* wait;
    Ending ending;
  } cases[] = {
      // The sending lasts eight seconds; then, 1.5 s after the last
      // character, the text settles.
      {.name = "C outlasts the sending",
       .quiet = "150",
       .wait = "5,C",
       .ending = {.at_least = 8 * kSecond + 1500 * kMilli, .at_most = 8 * kSecond + 1700 * kMilli}},
      {.name = "without C the limit runs out while text arrives",
       .quiet = "150",
       .wait = "5",
       .ending = TimedOut(5)},
      // Another letter counts as none.
      {.name = "another letter", .quiet = "150", .wait = "5,X", .ending = TimedOut(5)},
      // With the usual quiet time the first character settles before the
      // next comes.
      {.name = "C with the usual quiet time",
       .quiet = "35",
       .wait = "5,C",
       .ending = {.at_least = 1 * kSecond + 350 * kMilli, .at_most = 1 * kSecond + 450 * kMilli}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WaitBench b;
    b.Begin({{"RSSTI", c.quiet}, {"WAIT", c.wait}});
    b.ArriveEverySecond(b.start + 1 * kSecond, 8);
    ExpectEnding(b, c.ending);
  }
}

// The text arrives a second after the WAIT began.
TEST(WaitCommandsTest, RsstiSetsHowLongTheLineMustBeQuietForTextToSettle) {
  const struct {
    const char* hundredths;
    Ending ending;
  } cases[] = {
      {.hundredths = "0", .ending = {.at_least = 1 * kSecond, .at_most = 1120 * kMilli}},
      {.hundredths = "35", .ending = {.at_least = 1350 * kMilli, .at_most = 1450 * kMilli}},
      {.hundredths = "100", .ending = {.at_least = 2000 * kMilli, .at_most = 2100 * kMilli}},
      {.hundredths = "999", .ending = {.at_least = 10990 * kMilli, .at_most = 11100 * kMilli}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hundredths);
    WaitBench b;
    b.Begin({{"RSSTI", c.hundredths}, {"WAIT", "30"}});
    b.line.Arrive(b.start + 1 * kSecond, "text");
    ExpectEnding(b, c.ending);
    EXPECT_EQ(b.sys.platform.idle_stopwatch.limit, std::stoi(c.hundredths));
  }
}

TEST(WaitCommandsTest, WaitwFindsAPromptThatArrivedBeforeItBegan) {
  WaitBench b;
  b.Begin({{"TIME", "2"}, {"WAITW", "#10,login:"}});
  b.line.Arrive(b.start + 100 * kMilli, "\r\nDevice 1\r\nlogin: ");
  // Found at once when the TIME has ended.
  ExpectEnding(b, {.at_least = 1 * kSecond, .at_most = 2 * kSecond + 100 * kMilli});
}

TEST(WaitCommandsTest, AfterInrstOnlyNewTextCounts) {
  const struct {
    const char* name;
    bool again;  // the prompt comes again after INRST
    Ending ending;
  } cases[] = {
      {.name = "the prompt again",
       .again = true,
       .ending = {.at_least = 4 * kSecond, .at_most = 4 * kSecond + 100 * kMilli}},
      // After the TIME's one to two seconds, the WAITW's limit runs out.
      {.name = "only the old prompt",
       .again = false,
       .ending = {.went = 2,
                  .at_least = 1 * kSecond + 9 * kSecond,
                  .at_most = 2 * kSecond + 10 * kSecond + 100 * kMilli}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WaitBench b;
    b.Begin({{"TIME", "2"}, {"INRST", ""}, {"WAITW", "#10,login:"}});
    b.line.Arrive(b.start + 100 * kMilli, "login: ");
    if (c.again) b.line.Arrive(b.start + 4 * kSecond, "login: ");
    ExpectEnding(b, c.ending);
  }
}

TEST(WaitCommandsTest, WaitwFindsTextThatArrivesInPiecesAndBehindMuchElse) {
  WaitBench b;
  b.Begin({{"WAITW", "#10,Password:"}});
  // More than the received text keeps comes first.
  b.line.Arrive(b.start + 200 * kMilli, std::string(1500, '.') + "Pass");
  b.line.Arrive(b.start + 1500 * kMilli, "word:");
  ExpectEnding(b, {.at_least = 1500 * kMilli, .at_most = 1600 * kMilli});
}

TEST(WaitCommandsTest, WaitwWithAnEmptyTextSkipsTheNextLineAtOnce) {
  for (const char* operand : {"#10,", "#10,$E"}) {
    SCOPED_TRACE(operand);
    WaitBench b;
    b.Begin({{"WAITW", operand}});
    b.line.Arrive(b.start, "anything");
    ExpectEnding(b, {.went = 2, .at_least = 0, .at_most = 50 * kMilli});
  }
}

TEST(WaitCommandsTest, WaitwLimitFromAnMRegisterAndTextFromAWmRegister) {
  const struct {
    const char* operand;
    const char* arrives;
    Ending ending;
  } cases[] = {
      {.operand = "N,$W",
       .arrives = "Password:",
       .ending = {.at_least = 1 * kSecond, .at_most = 1 * kSecond + 100 * kMilli}},
      // The register's text, not its name, is looked for.
      {.operand = "N,$W", .arrives = "$W", .ending = TimedOut(3)},
      {.operand = "#3,$W", .arrives = "password:", .ending = TimedOut(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operand) + " " + c.arrives);
    WaitBench b;
    b.Begin({{"WAITW", c.operand}});
    // The program's start has cleared the registers.
    b.M(1) = 3;
    b.SetWm(1, "Password:");
    b.line.Arrive(b.start + 1 * kSecond, c.arrives);
    ExpectEnding(b, c.ending);
  }
}

// A character every 20 us for four seconds: the waits read the clock far
// less often than a character comes, and still count the seconds as a
// quiet line does.
TEST(WaitCommandsTest, LimitsRunOutAsUsualThroughAFlood) {
  const struct {
    const char* keyword;
    const char* operand;
    Ending ending;
  } cases[] = {
      {.keyword = "WAITW", .operand = "#3,never sent", .ending = TimedOut(3)},
      {.keyword = "WWAITW", .operand = "#3,ERROR ###", .ending = TimedOut(3)},
      {.keyword = "WAIT", .operand = "3", .ending = TimedOut(3)},
      // The silent seconds start when the flood stops; the text settles first.
      {.keyword = "WAIT",
       .operand = "3,C",
       .ending = {.at_least = 4 * kSecond + 350 * kMilli, .at_most = 4 * kSecond + 450 * kMilli}},
  };
  constexpr int kCharacters = 200'000;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + c.operand);
    WaitBench b;
    b.Begin({{c.keyword, c.operand}});
    for (int i = 0; i < kCharacters; ++i) {
      b.line.Arrive(b.start + i * 20 * host::kMicro, i % 80 == 79 ? "\n" : "x");
    }
    ExpectEnding(b, c.ending, false);
    EXPECT_GT(b.sys.script.received.appended, 100'000u) << "the flood went through the program";
  }
}

// The terminal loop answers most turns of a WAITW for a plain text itself
// (QuickWaitTurn): turn by turn, through a flood that brings the text near
// its end, the program goes where the step alone takes it, with the same
// counts, and finds the text.
TEST(WaitCommandsTest, TheLoopsQuickTurnsAnswerAsTheStepDoes) {
  std::string flood;
  while (flood.size() < 5000) flood += "need needl eedle e\r\n";
  flood += "needle and more";
  // The second text's last character is the flood's most common one: many
  // turns need the search.
  for (const char* operand : {"#3,needle", "#3,and more"}) {
    SCOPED_TRACE(operand);
    WaitBench step;
    WaitBench quick;
    for (WaitBench* b : {&step, &quick}) {
      b->Begin({{"WAITW", operand}});
      b->line.Arrive(b->start, flood);
    }
    int quick_turns = 0;
    for (int n = 0; n < 100'000 && step.sys.script.program_counter <= step.last; ++n) {
      const bool stepped = RunStep(step.sys);
      const bool answered = QuickWaitTurn(quick.sys.script);
      quick_turns += answered ? 1 : 0;
      const bool quick_stepped = !answered && RunStep(quick.sys);
      ASSERT_EQ(quick_stepped, stepped) << "turn " << n;
      const bool drained = DrainReceived(step.sys);
      ASSERT_EQ(DrainReceived(quick.sys), drained);
      const ScriptState& a = step.sys.script;
      const ScriptState& b = quick.sys.script;
      ASSERT_EQ(b.program_counter, a.program_counter) << "turn " << n;
      ASSERT_EQ(b.current_command, a.current_command) << "turn " << n;
      ASSERT_EQ(b.wait.searched, a.wait.searched) << "turn " << n;
      ASSERT_EQ(b.wait.seen, a.wait.seen) << "turn " << n;
      ASSERT_EQ(b.wait.clock_at, a.wait.clock_at) << "turn " << n;
      if (!drained && !stepped) {
        step.machine.Idle();
        quick.machine.Idle();
      }
    }
    EXPECT_EQ(step.Went(), 1) << "the text was found";
    EXPECT_EQ(quick.Went(), 1);
    EXPECT_GT(quick_turns, 1000) << "the loop answered most turns itself";
  }
}

TEST(WaitCommandsTest, WwaitwMatchesWithWildcardsAndWaitwWithout) {
  const struct {
    const char* keyword;
    const char* arrives;
    int went;
  } cases[] = {
      {.keyword = "WWAITW", .arrives = "ERROR 123\r\n", .went = 1},
      {.keyword = "WWAITW", .arrives = "ERROR 12A\r\n", .went = 2},
      {.keyword = "WWAITW", .arrives = "ERROR 1234\r\n", .went = 1},
      {.keyword = "WAITW", .arrives = "ERROR 123\r\n", .went = 2},
      {.keyword = "WAITW", .arrives = "ERROR ###\r\n", .went = 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + c.arrives);
    WaitBench b;
    b.Begin({{c.keyword, "#2,ERROR ###"}});
    b.line.Arrive(b.start + 300 * kMilli, c.arrives);
    b.RunPast();
    EXPECT_EQ(b.Went(), c.went);
  }
}

TEST(WaitCommandsTest, IfinrsTellsWhetherReceivedTextHasSettledAndLeavesTheFlag) {
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled);
    WaitBench b;
    const int i = b.Add("IFINRS");
    b.sys.script.received.settled = settled ? 1 : 0;
    EXPECT_EQ(b.Call(i), 0);
    EXPECT_EQ(b.sys.script.step, settled ? 1 : 2);
    EXPECT_EQ(b.sys.script.received.settled, settled ? 1 : 0);
  }
}

TEST(WaitCommandsTest, InrstForgetsTheReceivedTextAndItsFlags) {
  WaitBench b;
  b.Receive("abc");
  b.Begin({{"TIME", "1"}, {"INRST", ""}});
  b.RunPast();
  ReceivedText& r = b.sys.script.received;
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(ReceivedChars(r)[0], 0);
  EXPECT_EQ(r.new_data, 0);
  EXPECT_EQ(r.settled, 0);
  EXPECT_EQ(b.Row(0), "abc");
}

TEST(WaitCommandsTest, FaultyOperandsFailInTheCheckPassAndWhenRun) {
  const struct {
    const char* keyword;
    const char* operand;
  } cases[] = {
      {"WAIT", "256"},       {"WAIT", ""},
      {"WAIT", "#5"},        {"WAIT", "5;"},
      {"WAIT", "x"},         {"WAIT", "70000"},
      {"WAITW", "#256,x"},   {"WAITW", "#5"},
      {"WAITW", "5,x"},      {"WAITW", ""},
      {"WAITW", "#5,$X"},    {"WAITW", "#5,$"},
      {"WAITW", "W,x"},      {"WWAITW", "#300,ERROR"},
      {"WWAITW", "X,ERROR"}, {"RSSTI", "1000"},
      {"RSSTI", "#35"},      {"RSSTI", ""},
      {"RSSTI", "35,"},      {"RSSTI", "65535"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + c.operand);
    for (const bool check : {true, false}) {
      WaitBench b;
      const int i = b.Add(c.keyword, c.operand);
      EXPECT_EQ(b.Call(i, check), 1);
      EXPECT_EQ(b.sys.platform.idle_stopwatch.limit, 35);
    }
  }
}

TEST(WaitCommandsTest, ALimitAboveTheMostFromARegisterFailsWhenRun) {
  WaitBench b;
  const int i = b.Add("WAITW", "N,login:");
  EXPECT_EQ(b.Call(i, true), 0) << "the check pass sees the register cleared";
  b.M(1) = 256;
  EXPECT_EQ(b.Call(i), 1);
}

}  // namespace
}  // namespace kvt::testing
