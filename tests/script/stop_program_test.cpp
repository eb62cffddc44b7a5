/*
 * Checks what StopProgram does with and without a running program, called directly and reached
 * through the keys of the main menu. The call returns only when its notice or question is over, so
 * what shows meanwhile is read from inside it: by a device the machine polls, or by a callback
 * that runs as a key is taken. What remains is then checked against a snapshot or read from the
 * screen and the script's state.
 */
#include "script/stop_program.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "core/terminal_loop.h"
#include "script/script_bench.h"
#include "system/system.h"

namespace kvt {
namespace {

using testing::ScriptBench;

// Notes what the top rows show while the machine waits.
struct ScreenWatch final : host::Device {
  explicit ScreenWatch(ScriptBench& bench) : b(bench) {}
  // Copies only while the 22 characters of the title stand in the top row, so the last copy
  // outlives the notice. If the title never shows, the strings stay empty and the test fails.
  void Poll(host::Nanos) override {
    if (b.Text(0, 0, 22) != " Program operation end") return;
    title = b.Text(0, 0, 22);
    text = b.Text(1, 1, 42);
    text_attr = b.Attr(1, 1);
  }
  void AddWaits(host::WaitSet&) override {}
  ScriptBench& b;
  std::string title;
  std::string text;
  std::uint8_t text_attr = 0;
};

struct StopProgramTest : ::testing::Test {
  ScriptBench b;
  host::Nanos next = 0;

  void SetUp() override { b.FillTerminal(); }
  // A program that waits for a key for a long time, with a register kept
  // as a program started with "R" keeps it.
  void StartWaitingProgram() {
    b.Add("WMEM", "K");
    b.Add("TIMINKEY", "K,200");
    b.Add("END", "1");
    b.Start();
    // Set after Start, which clears the registers. The 42 lets a later 0 prove that the stop
    // cleared it.
    b.sys.script.loader.keep_registers = 1;
    b.sys.script.registers.m[0] = 42;
    // The first step runs WMEM, the second enters TIMINKEY, which stays the current command while
    // it waits.
    RunStep(b.sys);
    RunStep(b.sys);
    ASSERT_EQ(b.sys.script.current_command, kCmdTiminkey);
  }
  void Keys(std::initializer_list<std::uint16_t> keys) {
    // The time grows before each key is typed: three keys get 50, 100 and 150 ms, and a later call
    // carries on from there.
    for (std::uint16_t k : keys) b.keyboard.Type(k, next += 50 * host::kMilli);
  }
  // Turns of the terminal loop until every key typed is taken.
  void Turn() {
    // An answer or notice is handled within the turn that takes its key, so it is over when the
    // loop ends.
    while (b.keyboard.left() > 0) {
      if (!TerminalTurn(b.sys)) b.machine.Idle();
    }
  }
  void AtKey(int number, const std::function<void()>& check) {
    // Captured by value, because the callback runs after AtKey has returned. Keys count from 1.
    b.keyboard.on_take = [number, check](int taken, std::uint16_t) {
      if (taken == number) check();
    };
  }
};

TEST_F(StopProgramTest, WithNoProgramANoticeShowsForAboutASecond) {
  const testing::ScreenSnapshot before = b.Snapshot();
  ScreenWatch watch(b);
  b.machine.Attach(watch);
  const host::Nanos start = b.clock.Peek();
  StopProgram(b.sys);
  const host::Nanos took = b.clock.Peek() - start;
  EXPECT_GE(took, 1000 * host::kMilli);
  EXPECT_LE(took, 1200 * host::kMilli);
  EXPECT_EQ(watch.title, " Program operation end");
  EXPECT_EQ(watch.text, "The program operation is not done just now");
  EXPECT_EQ(watch.text_attr & 0x07, 0x03);  // cyan
  testing::ExpectSameScreen(before, b.Snapshot());
  EXPECT_FALSE(b.running());
}

TEST_F(StopProgramTest, YesStopsTheProgramWithTheEndReport) {
  StartWaitingProgram();
  const std::uint8_t colour = b.sys.console.current_attribute;
  const ScreenCursor cursor = b.sys.console.cursor;
  // Typed beforehand, as StopProgram itself waits for the answer.
  b.keyboard.Type('1');
  AtKey(1, [this] { EXPECT_EQ(b.Text(0, 0, 28), " Is the program interrupted?"); });
  StopProgram(b.sys);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.sys.script.loader.keep_registers, 0);
  EXPECT_EQ(b.sys.script.registers.m[0], 0);
  EXPECT_EQ(b.Text(cursor.row + 1, 0, 22), "Program operation end ");
  EXPECT_EQ(b.Attr(cursor.row + 1, 0) & 0x70, 0x30);  // on cyan
  EXPECT_EQ(b.sys.console.current_attribute, colour);
  EXPECT_NE(b.Text(0, 0, 28), " Is the program interrupted?");
  // The program is gone: the next turns run nothing.
  for (int i = 0; i < 3; ++i) TerminalTurn(b.sys);
  EXPECT_FALSE(b.running());
}

TEST_F(StopProgramTest, NoOrEscapeLeaveTheProgramRunning) {
  // Both values need the same type for the list to deduce.
  for (std::uint16_t answer : {std::uint16_t{'2'}, testing::kKeyEsc}) {
    ScriptBench bench;
    bench.FillTerminal();
    bench.Add("WMEM", "K");
    bench.Add("TIMINKEY", "K,200");
    bench.Add("END", "1");
    bench.Start();
    RunStep(bench.sys);
    RunStep(bench.sys);
    const testing::ScreenSnapshot before = bench.Snapshot();
    bench.keyboard.Type(answer);
    StopProgram(bench.sys);
    EXPECT_TRUE(bench.running()) << answer;
    EXPECT_EQ(bench.sys.script.current_command, kCmdTiminkey);
    // Still at TIMINKEY: WMEM is 0, TIMINKEY 1, END 2.
    EXPECT_EQ(bench.sys.script.program_counter, 1);
    testing::ExpectSameScreen(before, bench.Snapshot());
  }
}

TEST_F(StopProgramTest, OtherAnswersAreAskedAgain) {
  StartWaitingProgram();
  // The x costs the one beep, and the 1 then answers yes.
  b.keyboard.Type("x1");
  StopProgram(b.sys);
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.speaker.beeps(), 1);
}

TEST_F(StopProgramTest, EndOfProgramInTheMainMenuStopsTheProgram) {
  StartWaitingProgram();
  const ScreenCursor cursor = b.sys.console.cursor;
  Keys({testing::kKeyF1, 'd', '1'});
  // F1 and d are keys 1 and 2, so the question must be up by the third.
  AtKey(3, [this] { EXPECT_EQ(b.Text(0, 0, 28), " Is the program interrupted?"); });
  Turn();
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.Text(cursor.row + 1, 0, 22), "Program operation end ");
  // The terminal screen is back around the report.
  EXPECT_EQ(b.Text(0, 0, 5), "!\"#$%");
}

TEST_F(StopProgramTest, EndOfProgramInTheMainMenuWithNoProgramShowsTheNotice) {
  const testing::ScreenSnapshot before = b.Snapshot();
  ScreenWatch watch(b);
  b.machine.Attach(watch);
  Keys({testing::kKeyF1, 'd'});
  Turn();
  EXPECT_EQ(watch.title, " Program operation end");
  EXPECT_EQ(b.speaker.beeps(), 0);
  testing::ExpectSameScreen(before, b.Snapshot());
}

}  // namespace
}  // namespace kvt
