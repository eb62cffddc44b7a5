// UPLD: a program uploads a named text file, choosing the pace with ",W".
#include <gtest/gtest.h>

#include <string>

#include "platform/file_slots.h"
#include "script/script_bench.h"
#include "support/temp_directory.h"
#include "transfer/transfer_rig.h"

namespace kvt {
namespace {

using testing::ScriptBench;
using testing::WorkingDirectory;

struct UpldTest : ::testing::Test {
  test::TempDirectory dir;
  // Needs dir to be declared above it, since members are built in that order and this one uses its
  // path.
  WorkingDirectory cwd{dir.path()};
  ScriptBench b;
};

TEST_F(UpldTest, SendsTheFileWithThePaceTheOperandChooses) {
  struct Case {
    const char* operand;
    std::uint8_t high_speed;
  };
  // Only ",W" chooses the slow pace; another letter such as ",X" leaves high speed on. The name is
  // found in small letters too.
  const Case cases[] = {
      {.operand = "SEND.TXT", .high_speed = 1},
      {.operand = "SEND.TXT,W", .high_speed = 0},
      {.operand = "SEND.TXT,X", .high_speed = 1},
      {.operand = "send.txt,W", .high_speed = 0},
  };
  // The hex escape stops at "i" because that is no hex digit; a text beginning with a to f would
  // be drawn into it.
  dir.Write("SEND.TXT", "a\r\nb\r\n\x1aignored");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    b.line.ClearRecord();
    // Starts from the opposite value, so the flag is right only if the command itself set it.
    b.sys.terminal.high_speed_send = c.high_speed == 1 ? 0 : 1;
    const int at = b.Add("UPLD", c.operand);
    // The call with true only checks the operand, and the one after it runs the upload.
    EXPECT_EQ(b.Call(at, true), 0);
    EXPECT_EQ(b.Call(at), 0);
    b.machine.WaitUntil(b.clock.Now() + 10 * host::kMilli);
    EXPECT_EQ(b.line.SentText(), "a\rb\r");
    EXPECT_EQ(b.sys.terminal.high_speed_send, c.high_speed);
    EXPECT_EQ(SlotHandle(b.sys, kSlotLoader), 0);
    // The terminal again, with the report after the upload.
    EXPECT_EQ(b.sys.console.open_windows, 0);
    bool reported = false;
    for (int row = 0; row < 24; ++row) reported |= b.Row(row) == " file was Transmission";
    EXPECT_TRUE(reported);
  }
}

TEST_F(UpldTest, AMissingFileOrAFaultyNameFails) {
  struct Case {
    const char* name;
    std::string operand;
    bool fails_in_check;
  };
  const Case cases[] = {
      {.name = "no such file", .operand = "NOFILE.TXT", .fails_in_check = false},
      {.name = "a directory", .operand = "SUBDIR", .fails_in_check = false},
      {.name = "empty name", .operand = ",W", .fails_in_check = true},
      {.name = "58 characters", .operand = std::string(58, 'N'), .fails_in_check = true},
  };
  dir.MakeDirectory("SUBDIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int at = b.Add("UPLD", c.operand);
    // A file that cannot be opened passes the check and fails when run, while a faulty name fails
    // in both.
    EXPECT_EQ(b.Call(at, true), c.fails_in_check ? 1 : 0);
    EXPECT_EQ(b.Call(at), 1);
    EXPECT_EQ(b.line.SentText(), "");
    EXPECT_EQ(SlotHandle(b.sys, kSlotLoader), 0);
  }
}

}  // namespace
}  // namespace kvt
