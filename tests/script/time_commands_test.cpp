// The commands on the T registers and the clock, on the fake clock: setting
// a register from values and from the DOS clock, adding durations across
// months and years, comparing and measuring, showing a time and turning it
// into text, the day of the week and the pause; in check mode each only
// reads its operand.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "core/terminal_loop.h"
#include "script/loader_bench.h"
#include "script/script_bench.h"

namespace kvt::testing {
namespace {

// Equal only when all five fields match; the compare test uses it to show that both registers came
// through untouched.
bool operator==(const TimeRegister& a, const TimeRegister& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute;
}

// The SETTIME and ADDTIME tests compare this text rather than the registers, so a failure prints
// both times readably. Fields are not padded, as in 2024-1-5 9:3.
std::string Shown(const TimeRegister& t) {
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) +
         " " + std::to_string(t.hour) + ":" + std::to_string(t.minute);
}

// A program with two T registers S and E, M registers N and V, and a WM
// register W.
struct TimeBench : ScriptBench {
  // Declaration order fixes the numbers: S and E become T registers 1 and 2, N and V M registers 1
  // and 2, W WM register 1. The five commands take indices 0 to 4, so the first command a test
  // adds stands at index 5.
  TimeBench() {
    Add("TIMEM", "S");
    Add("TIMEM", "E");
    Add("MEM", "N");
    Add("MEM", "V");
    Add("WMEM", "W");
  }
  TimeRegister& T(int number) { return sys.script.registers.t[number - 1]; }
  std::uint16_t& M(int number) { return sys.script.registers.m[number - 1]; }
  std::string Wm(int number) {
    return reinterpret_cast<const char*>(sys.script.registers.wm[number - 1].data());
  }
  // Runs one command; its error field.
  int Run(std::string_view keyword, std::string_view operand, bool check = false) {
    // The command is appended and then called directly; the declarations in front of it are not
    // stepped through, and each Run leaves one more command in the image.
    return Call(Add(keyword, operand), check);
  }
};

constexpr int kS = 1;
constexpr int kE = 2;

// Fields left out are zero; a case sets before when its operand has =, which keeps the register's
// old field.
struct SetCase {
  const char* operand = nullptr;
  TimeRegister before{};
  TimeRegister after{};
};

TEST(TimeCommandsTest, SettimeLimitsTheValuesAndCarriesADayBeyondItsMonth) {
  const TimeRegister kept{.year = 1999, .month = 7, .day = 4, .hour = 8, .minute = 30};
  // Each value is first limited on its own, then a day past the month's end moves into the next
  // month. For #2024,#13,#0,#25,#70 the limits give month 12, day 1 and 23:59. For #2023,#2,#30
  // the day is within the limit of 31, but February's 28 days turn it into March 2. The years 2100
  // and 2000 test the century rule of leap years, and #H1F_ is 31 in hexadecimal.
  const SetCase cases[] = {
      {.operand = "S,#2023,#2,#29,#10,#0",
       .after = {.year = 2023, .month = 3, .day = 1, .hour = 10, .minute = 0}},
      {.operand = "S,#2024,#2,#29,#10,#0",
       .after = {.year = 2024, .month = 2, .day = 29, .hour = 10, .minute = 0}},
      {.operand = "S,#2023,#2,#30,#0,#0",
       .after = {.year = 2023, .month = 3, .day = 2, .hour = 0, .minute = 0}},
      {.operand = "S,#2100,#2,#29,#0,#0",
       .after = {.year = 2100, .month = 3, .day = 1, .hour = 0, .minute = 0}},
      {.operand = "S,#2000,#2,#29,#0,#0",
       .after = {.year = 2000, .month = 2, .day = 29, .hour = 0, .minute = 0}},
      {.operand = "S,#2024,#13,#0,#25,#70",
       .after = {.year = 2024, .month = 12, .day = 1, .hour = 23, .minute = 59}},
      {.operand = "S,#2024,#0,#99,#0,#0",
       .after = {.year = 2024, .month = 1, .day = 31, .hour = 0, .minute = 0}},
      {.operand = "S,#2024,#12,#32,#23,#59",
       .after = {.year = 2024, .month = 12, .day = 31, .hour = 23, .minute = 59}},
      {.operand = "S,=,#5,#6,#7,#8",
       .before = kept,
       .after = {.year = 1999, .month = 5, .day = 6, .hour = 7, .minute = 8}},
      {.operand = "S,=,=,=,=,=", .before = kept, .after = kept},
      {.operand = "S,#65535,#12,#31,#23,#59",
       .after = {.year = 65535, .month = 12, .day = 31, .hour = 23, .minute = 59}},
      {.operand = "S,N,V,#H1F_,=,#5",
       .before = kept,
       .after = {.year = 2030, .month = 12, .day = 31, .hour = 8, .minute = 5}},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.operand);
    for (const bool check : {false, true}) {
      TimeBench b;
      // N and V supply the year 2030 and month 12 in the last case.
      b.M(1) = 2030;
      b.M(2) = 12;
      b.T(kS) = c.before;
      ASSERT_EQ(b.Run("SETTIME", c.operand, check), 0);
      EXPECT_EQ(Shown(b.T(kS)), Shown(check ? c.before : c.after));
    }
  }
}

// The local date and time of the wall clock the fake clock shows.
std::tm LocalNow(host::FakeClock& clock) {
  // The fake clock counts in nanoseconds, time_t in whole seconds. localtime_r applies the host's
  // time zone, so the expected date follows the zone the test runs in.
  const std::time_t now = static_cast<std::time_t>(clock.WallNow() / host::kSecond);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

TEST(TimeCommandsTest, SettimeAloneAndWeekReadTheHostsDate) {
  TimeBench b;
  // Half a minute past the fake clock's start, well away from a minute's
  // edge whichever way the DOS clock rounds its ticks.
  b.clock.Advance(30 * host::kSecond);
  // No weekday is 99, so a WEEK that stored nothing would show.
  b.M(1) = 99;
  ASSERT_EQ(b.Run("SETTIME", "S"), 0);
  ASSERT_EQ(b.Run("WEEK", "N"), 0);
  const std::tm local = LocalNow(b.clock);
  // tm_year counts from 1900 and tm_mon from 0, while the register holds the full year and months
  // from 1.
  EXPECT_EQ(b.T(kS).year, local.tm_year + 1900);
  EXPECT_EQ(b.T(kS).month, local.tm_mon + 1);
  EXPECT_EQ(b.T(kS).day, local.tm_mday);
  EXPECT_EQ(b.T(kS).hour, local.tm_hour);
  EXPECT_EQ(b.T(kS).minute, local.tm_min);
  EXPECT_EQ(b.M(1), local.tm_wday);
  // A day later the weekday has moved on by one.
  constexpr host::Nanos kDay = 86'400 * host::kSecond;
  b.clock.Advance(kDay);
  ASSERT_EQ(b.Run("WEEK", "N"), 0);
  // The remainder takes Saturday, 6, round to Sunday, 0.
  EXPECT_EQ(b.M(1), (local.tm_wday + 1) % 7);
}

struct AddCase {
  TimeRegister before;
  const char* operand;
  TimeRegister after;
};

TEST(TimeCommandsTest, AddtimeCarriesAcrossMonthsAndYearsAndLimitsTheDuration) {
  // The duration is limited to 255 days, 23 hours and 59 minutes, so #1000,#100,#100 ends where
  // #255,#23,#59 does. Carries run upwards: from 2024-11-30 23:59 the longest duration gives
  // minute 118, kept as 58 with one hour over, then hour 47, kept as 23 with one day over, and the
  // 256 days lead to 2025-8-13.
  const AddCase cases[] = {
      {.before = {.year = 2023, .month = 12, .day = 31, .hour = 23, .minute = 30},
       .operand = "S,#1,#0,#0",
       .after = {.year = 2024, .month = 1, .day = 1, .hour = 23, .minute = 30}},
      {.before = {.year = 2023, .month = 12, .day = 31, .hour = 23, .minute = 30},
       .operand = "S,#0,#0,#40",
       .after = {.year = 2024, .month = 1, .day = 1, .hour = 0, .minute = 10}},
      {.before = {.year = 2023, .month = 1, .day = 1, .hour = 0, .minute = 0},
       .operand = "S,#255,#23,#59",
       .after = {.year = 2023, .month = 9, .day = 13, .hour = 23, .minute = 59}},
      {.before = {.year = 2023, .month = 1, .day = 1, .hour = 0, .minute = 0},
       .operand = "S,#1000,#100,#100",
       .after = {.year = 2023, .month = 9, .day = 13, .hour = 23, .minute = 59}},
      {.before = {.year = 2024, .month = 2, .day = 28, .hour = 12, .minute = 0},
       .operand = "S,#1,#0,#0",
       .after = {.year = 2024, .month = 2, .day = 29, .hour = 12, .minute = 0}},
      {.before = {.year = 2023, .month = 2, .day = 28, .hour = 12, .minute = 0},
       .operand = "S,#0,#12,#0",
       .after = {.year = 2023, .month = 3, .day = 1, .hour = 0, .minute = 0}},
      {.before = {.year = 2024, .month = 11, .day = 30, .hour = 23, .minute = 59},
       .operand = "S,#255,#23,#59",
       .after = {.year = 2025, .month = 8, .day = 13, .hour = 23, .minute = 58}},
      {.before = {.year = 2023, .month = 5, .day = 5, .hour = 5, .minute = 5},
       .operand = "S,N,V,#0",
       .after = {.year = 2023, .month = 5, .day = 7, .hour = 8, .minute = 5}},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(Shown(c.before) + " + " + c.operand);
    for (const bool check : {false, true}) {
      TimeBench b;
      b.M(1) = 2;
      b.M(2) = 3;
      b.T(kS) = c.before;
      ASSERT_EQ(b.Run("ADDTIME", c.operand, check), 0);
      EXPECT_EQ(Shown(b.T(kS)), Shown(check ? c.before : c.after));
    }
  }
}

// seconds is what SUBTIME stores, second minus first: 0 when the first is later, 65535 when the
// gap does not fit 16 bits.
struct PairCase {
  TimeRegister first;
  TimeRegister second;
  bool later;  // CMPTIME: the first is later than the second
  std::uint16_t seconds;
};

TEST(TimeCommandsTest, CmptimeAndSubtimeCompareAndMeasureTwoTimes) {
  const TimeRegister t2330{.year = 2023, .month = 12, .day = 31, .hour = 23, .minute = 30};
  const TimeRegister t0010{.year = 2024, .month = 1, .day = 1, .hour = 0, .minute = 10};
  const TimeRegister t1000{.year = 2024, .month = 3, .day = 1, .hour = 10, .minute = 0};
  const TimeRegister t0959{.year = 2024, .month = 3, .day = 1, .hour = 9, .minute = 59};
  const TimeRegister t0959b{.year = 2024, .month = 3, .day = 3, .hour = 9, .minute = 59};
  const TimeRegister feb28{.year = 2024, .month = 2, .day = 28, .hour = 23, .minute = 0};
  const TimeRegister mar1{.year = 2024, .month = 3, .day = 1, .hour = 1, .minute = 0};
  // From 23:30 to 0:10 are 40 minutes, 2400 seconds. February 28 23:00 to March 1 1:00 is 93600
  // seconds in a leap year and stops at 65535; a calendar without the 29th would give 7200, the
  // value of the case that starts on that day.
  const PairCase cases[] = {
      {.first = t2330, .second = t0010, .later = false, .seconds = 2400},
      {.first = t0010, .second = t2330, .later = true, .seconds = 0},
      {.first = t1000, .second = t0959, .later = true, .seconds = 0},
      {.first = t0959, .second = t1000, .later = false, .seconds = 60},
      {.first = t1000, .second = t0959b, .later = false, .seconds = 65535},
      {.first = t1000, .second = t1000, .later = false, .seconds = 0},
      // Across the leap day: 26 hours.
      {.first = feb28, .second = mar1, .later = false, .seconds = 65535},
      {.first = {.year = 2024, .month = 2, .day = 29, .hour = 23, .minute = 0},
       .second = mar1,
       .later = false,
       .seconds = 7200},
      {.first = {.year = 2025, .month = 1, .day = 1},
       .second = {.year = 2024, .month = 12, .day = 31, .hour = 23, .minute = 59},
       .later = true,
       .seconds = 0},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(Shown(c.first) + " to " + Shown(c.second));
    TimeBench b;
    b.T(kS) = c.first;
    b.T(kE) = c.second;
    // A mark that SUBTIME's check call must leave and its real call must replace; no case expects
    // 7.
    b.M(1) = 7;
    const int cmp = b.Add("CMPTIME", "S,E");
    EXPECT_EQ(b.Call(cmp, true), 0);
    EXPECT_EQ(b.Call(cmp), 0);
    // step is 1 when the first time is later and 2 otherwise, equal times included.
    EXPECT_EQ(b.sys.script.step, c.later ? 1 : 2);
    const int sub = b.Add("SUBTIME", "S,E,N");
    EXPECT_EQ(b.Call(sub, true), 0);
    EXPECT_EQ(b.M(1), 7) << "the check pass changes nothing";
    EXPECT_EQ(b.Call(sub), 0);
    EXPECT_EQ(b.M(1), c.seconds);
    EXPECT_TRUE(b.T(kS) == c.first && b.T(kE) == c.second);
  }
}

TEST(TimeCommandsTest, WstimeWritesTheChosenFieldsInTheirFixedOrder) {
  const struct {
    const char* letters;
    const char* text;
  } cases[] = {
      {.letters = "DYM", .text = "240115"}, {.letters = "HI", .text = "1005"},
      {.letters = "IH", .text = "1005"},    {.letters = "Y", .text = "24"},
      {.letters = "YY", .text = "24"},      {.letters = "IHDMY", .text = "2401151005"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    for (const bool check : {false, true}) {
      TimeBench b;
      b.T(kS) = {.year = 2024, .month = 1, .day = 15, .hour = 10, .minute = 5};
      // The x has to survive the check pass and be gone after a run.
      b.sys.script.registers.wm[0][0] = 'x';
      ASSERT_EQ(b.Run("WSTIME", std::string("W,S,") + c.letters, check), 0);
      EXPECT_EQ(b.Wm(1), check ? "x" : c.text);
    }
  }
}

TEST(TimeCommandsTest, DisptimeShowsEveryFieldWithItsLabel) {
  TimeBench b;
  b.sys.console.current_attribute = 0x02;
  const std::uint8_t before = b.sys.console.current_attribute;
  ASSERT_EQ(b.Run("DISPTIME", "S"), 0);
  b.T(kE) = {.year = 2024, .month = 1, .day = 15, .hour = 10, .minute = 5};
  ASSERT_EQ(b.Run("DISPTIME", "E;"), 0);
  ASSERT_EQ(b.Run("DISPTIME", "S", true), 0);
  // The labels are double-width kanji: the row holds their two bytes.
  EXPECT_EQ(b.Row(0), "0 \x94\x4e 0 \x8c\x8e 0 \x93\xfa 0 \x8e\x9e 0 \x95\xaa");
  EXPECT_EQ(b.Row(1), "2024 \x94\x4e 1 \x8c\x8e 15 \x93\xfa 10 \x8e\x9e 5 \x95\xaa");
  EXPECT_EQ(b.sys.console.cursor.row, 1) << "no line end after ';', none in the check pass";
  EXPECT_EQ(b.Attr(1, 0) & 0x0F, 0x0F) << "numbers in bright white";
  // The digits of 2024 and a blank fill columns 0 to 4, the first two-byte label 5 and 6, a blank
  // 7, so the month's digit is at 8.
  EXPECT_EQ(b.Attr(1, 5) & 0x07, 0x03) << "labels in cyan";
  EXPECT_EQ(b.Attr(1, 8) & 0x0F, 0x0F) << "white again after a label";
  EXPECT_EQ(b.sys.console.current_attribute, before);
}

TEST(TimeCommandsTest, FaultyOperandsFailInTheCheckPassAndWhenRun) {
  // Operands fail on a missing, undeclared or wrong kind of register, too few or too many values,
  // an empty value, one over 65535, or trailing characters. ADDTIME refuses the = that SETTIME
  // takes, WSTIME refuses a sixth letter and lower case, and TIME refuses 256 and a # in front of
  // its number.
  const struct {
    const char* keyword;
    const char* operand;
  } cases[] = {
      {"SETTIME", ""},
      {"SETTIME", "X"},
      {"SETTIME", "N"},
      {"SETTIME", "S,"},
      {"SETTIME", "S,#2024,#1,#1,#1"},
      {"SETTIME", "S,#2024,#1,#1,#1,#1,#1"},
      {"SETTIME", "S,#2024,,#1,#1,#1"},
      {"SETTIME", "S,#2024,#1,#1,#1,"},
      {"SETTIME", "S,#2024,#1,#1,#1,X"},
      {"SETTIME", "S,#70000,#1,#1,#1,#1"},
      {"SETTIME", "S,==,#1,#1,#1,#1"},
      {"SETTIME", "S;"},
      {"ADDTIME", "S,#1,#1"},
      {"ADDTIME", "S,#1,#1,#1,#1"},
      {"ADDTIME", "S,#1,,#1"},
      {"ADDTIME", "S,=,#1,#1"},
      {"ADDTIME", "S"},
      {"ADDTIME", "X,#1,#1,#1"},
      {"CMPTIME", "S"},
      {"CMPTIME", "S,X"},
      {"CMPTIME", "S,N"},
      {"SUBTIME", "S,E"},
      {"SUBTIME", "S,E,W"},
      {"SUBTIME", "S,E,"},
      {"DISPTIME", ""},
      {"DISPTIME", "X"},
      {"DISPTIME", "S,"},
      {"WSTIME", "W,S"},
      {"WSTIME", "W,S,"},
      {"WSTIME", "W,S,YMDHIY"},
      {"WSTIME", "W,S,YX"},
      {"WSTIME", "W,S,y"},
      {"WSTIME", "N,S,Y"},
      {"WSTIME", "W,N,Y"},
      {"WEEK", ""},
      {"WEEK", "W"},
      {"TIME", ""},
      {"TIME", "256"},
      {"TIME", "#5"},
      {"TIME", "5,"},
      {"TIME", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + c.operand);
    for (const bool check : {true, false}) {
      TimeBench b;
      b.T(kS) = {.year = 2024, .month = 1, .day = 15, .hour = 10, .minute = 5};
      // Copied after S is set. A faulty operand must not alter a register even when its first
      // values were good, as in S,#2024,#1,#1,#1,X.
      const ScriptRegisters before = b.sys.script.registers;
      const int i = b.Add(c.keyword, c.operand);
      EXPECT_EQ(b.Call(i, check), 1);
      EXPECT_EQ(b.sys.script.registers.t[0].year, before.t[0].year);
      EXPECT_EQ(b.sys.script.registers.m, before.m);
      EXPECT_EQ(b.sys.script.registers.wm, before.wm);
    }
  }
}

TEST(TimeCommandsTest, InCheckModeNothingChangesOrWaits) {
  TimeBench b;
  const host::Nanos start = b.clock.Peek();
  const ScriptRegisters before = b.sys.script.registers;
  for (const auto& [keyword, operand] : {std::pair{"SETTIME", "S"},
                                         {"WEEK", "N"},
                                         {"TIME", "0"},
                                         {"TIME", "5"},
                                         {"TIMDSPST", ""},
                                         {"TIMDSPEND", ""}}) {
    SCOPED_TRACE(keyword);
    EXPECT_EQ(b.Call(b.Add(keyword, operand), true), 0);
    EXPECT_EQ(b.sys.script.sub_state, 0);
  }
  // Run for real, TIME 0 alone would take half a second, far over the 10 ms allowed here for all
  // six commands.
  EXPECT_LT(b.clock.Peek() - start, 10 * host::kMilli);
  EXPECT_EQ(b.sys.script.registers.t[0].year, before.t[0].year);
  EXPECT_EQ(b.sys.script.registers.m, before.m);
  EXPECT_EQ(b.Row(0), "");
}

// A program as a user writes it, through the loader and its check pass:
// the time at the year's end, forty minutes on, the seconds between, and
// which of the two is later.
TEST(TimeCommandsTest, AProgramMeasuresAcrossTheYearEnd) {
  LoaderBench b;
  // SUBTIME measures 23:30 to 0:10, 2400 seconds, and CMPTIME finds LATER later, so the command
  // right after it runs and both times are shown.
  b.LoadAtStartup(
      "TIMEM \"START\"\r\n"
      "TIMEM \"LATER\"\r\n"
      "MEM \"SECS\"\r\n"
      "SETTIME \"START,#2023,#12,#31,#23,#30\"\r\n"
      "SETTIME \"LATER,#2023,#12,#31,#23,#30\"\r\n"
      "ADDTIME \"LATER,#0,#0,#40\"\r\n"
      "SUBTIME \"START,LATER,SECS\"\r\n"
      "PRINTM \"SECS\"\r\n"
      "CMPTIME \"LATER,START\"\r\n"
      "DISPTIME \"LATER\"\r\n"
      "DISPTIME \"START\"\r\n"
      "END \"0\"\r\n");
  ASSERT_TRUE(b.running());
  // Loading may have moved the cursor, so the expected rows count from where it stands now.
  const int row = b.sys.console.cursor.row;
  b.RunSteps(50);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.Row(row), "2400");
  EXPECT_EQ(b.Row(row + 1), "2024 \x94\x4e 1 \x8c\x8e 1 \x93\xfa 0 \x8e\x9e 10 \x95\xaa");
  EXPECT_EQ(b.Row(row + 2), "2023 \x94\x4e 12 \x8c\x8e 31 \x93\xfa 23 \x8e\x9e 30 \x95\xaa");
  EXPECT_EQ(b.sys.script.registers.t[0].year, 0) << "cleared at the end";
}

// Turns of the terminal loop until the program ends; the time it took.
host::Nanos RunToEnd(ScriptBench& b) {
  const host::Nanos start = b.clock.Peek();
  // The turn limit makes a program that does not end fail the check below rather than hang the
  // test.
  for (int n = 0; n < 1'000'000 && b.running(); ++n) {
    // A turn that returns false had nothing to do; Idle then lets the machine wait, so that the
    // fake clock can reach the program's next moment.
    if (!TerminalTurn(b.sys)) b.machine.Idle();
  }
  EXPECT_FALSE(b.running());
  return b.clock.Peek() - start;
}

TEST(TimeCommandsTest, TimeZeroPausesAboutHalfASecondAndLosesNothingThatArrives) {
  TimeBench b;
  b.Add("TIME", "0");
  b.Add("TIMDSPST");
  b.Add("TIMDSPEND");
  b.Add("END", "0");
  b.Start();
  // Steps through the five declarations, indices 0 to 4; the limit of 10 ends the loop if the
  // counter does not get to 5.
  for (int n = 0; n < 10 && b.sys.script.program_counter < 5; ++n) RunStep(b.sys);
  ASSERT_EQ(b.sys.script.program_counter, 5) << "at TIME";
  // More than the UART's FIFO holds arrives in the middle of the pause.
  const std::string text(60, 'r');
  b.line.Arrive(b.clock.Peek() + 200 * host::kMilli, text);
  const host::Nanos start = b.clock.Peek();
  // TIME 0 pauses inside this single step, so the test runs no terminal turn meanwhile, and the
  // characters that arrive must be held on the receive side until the program is over.
  RunStep(b.sys);
  const host::Nanos took = b.clock.Peek() - start;
  EXPECT_GE(took, 500 * host::kMilli);
  EXPECT_LE(took, 600 * host::kMilli);
  EXPECT_EQ(b.sys.script.program_counter, 6);
  RunToEnd(b);
  // The terminal shows what the ring kept, on the turns after the end.
  for (int n = 0; n < 100 && TerminalTurn(b.sys); ++n) {
  }
  EXPECT_EQ(b.Row(0), text);
}

TEST(TimeCommandsTest, TimeNWaitsNMinusOneToNSecondsWhileTheTerminalShowsWhatArrives) {
  // The starts lie on a whole second, 400 ms after one and 10 ms before the next, since the length
  // of the wait may vary with the place in the second.
  for (host::Nanos offset : {0 * host::kMilli, 400 * host::kMilli, 990 * host::kMilli}) {
    SCOPED_TRACE(offset);
    TimeBench b;
    // Three seconds on from the current whole second is more than two seconds ahead, so the clock
    // is never set back.
    b.clock.Set((b.clock.Peek() / host::kSecond + 3) * host::kSecond + offset);
    b.Add("TIME", "3");
    b.Add("END", "0");
    b.Start();
    const host::Nanos start = b.clock.Peek();
    // The declarations run first, then TIME begins its wait.
    for (int n = 0; n < 10 && b.sys.script.current_command != kCmdTime; ++n) RunStep(b.sys);
    ASSERT_EQ(b.sys.script.current_command, kCmdTime);
    b.Receive("during");
    // Unlike TIME 0, this wait returns to the terminal loop between turns, so the text is
    // displayed while the program still stands at TIME.
    for (int n = 0; n < 1000 && b.Row(0) != "during"; ++n) {
      if (!TerminalTurn(b.sys)) b.machine.Idle();
    }
    EXPECT_EQ(b.Row(0), "during");
    EXPECT_EQ(b.sys.script.current_command, kCmdTime) << "still waiting";
    RunToEnd(b);
    const host::Nanos took = b.clock.Peek() - start;
    // With TIME 3 the wait may last 2 to 3 seconds; the extra 100 ms leave room for the steps and
    // turns around it.
    EXPECT_GE(took, 2 * host::kSecond);
    EXPECT_LE(took, 3 * host::kSecond + 100 * host::kMilli);
  }
}

}  // namespace
}  // namespace kvt::testing
