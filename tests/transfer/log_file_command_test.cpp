// "Log file making" from F4 and the menu letter B, with the name typed
// into the file-name prompt as a user types it: the capture starts,
// switches to another file and stops, with the texts shown in the prompt
// window before it closes.
#include "transfer/log_file_command.h"

#include <gtest/gtest.h>

#include <string>

#include "core/hot_key.h"
#include "platform/file_slots.h"
#include "transfer/log_capture.h"
#include "transfer/transfer_rig.h"
#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

using testing::kKeyEnter;
using testing::kKeyF1;
using testing::kKeyF4;
using testing::TransferRig;

constexpr const char* kPromptTitle = " Please input the file name";

// F4, then the name (empty: Enter alone).
void LogKey(TransferRig& rig, const std::string& name) {
  rig.Key(kKeyF4);
  rig.Type(name);
  rig.Key(kKeyEnter);
  rig.Settle();
}

TEST(LogFileCommandTest, F4WithANameCapturesWhatIsReceivedFromThenOn) {
  TransferRig rig;
  rig.Receive("before ");
  rig.Settle();
  LogKey(rig, "LOG.TXT");
  EXPECT_TRUE(rig.watch.Saw(kPromptTitle, 0));
  EXPECT_EQ(rig.sys.terminal.log_open, kLogFileOpen);
  rig.Receive("after\r\n");
  rig.Settle();
  EXPECT_EQ(rig.dir.Read("LOG.TXT"), "after\r\n");
  // The terminal is as it was around the window.
  EXPECT_EQ(rig.Row(0), "before after");
  CloseCapture(rig.sys, CaptureFile::kLog);
}

TEST(LogFileCommandTest, TheMenuLetterBOpensTheSamePrompt) {
  TransferRig rig;
  rig.Key(kKeyF1);
  rig.Type("b");
  rig.Type("MENU.LOG");
  rig.Key(kKeyEnter);
  rig.Settle();
  EXPECT_EQ(rig.sys.terminal.log_open, kLogFileOpen);
  rig.Receive("x");
  rig.Settle();
  EXPECT_EQ(rig.dir.Read("MENU.LOG"), "x");
  CloseCapture(rig.sys, CaptureFile::kLog);
}

TEST(LogFileCommandTest, AnActiveLogIsNamedInThePromptAndAnEmptyNameEndsIt) {
  TransferRig rig;
  LogKey(rig, "LOG.TXT");
  rig.Receive("kept");
  rig.Settle();
  std::string shown;
  // The row as the last key, the Enter of the prompt, is taken.
  rig.keyboard.on_take = [&](int, std::uint16_t) {
    rig.watch.Note();
    shown = rig.Row(2);
  };
  LogKey(rig, "");
  EXPECT_TRUE(shown.starts_with("Log file: LOG.TXT")) << shown;
  EXPECT_TRUE(rig.watch.Saw("Download end", 1));
  EXPECT_FALSE(rig.watch.Saw("Discontinued"));
  EXPECT_EQ(rig.sys.terminal.log_open, 0);
  EXPECT_EQ(SlotHandle(rig.sys, kSlotLog), 0);
  rig.Receive("not kept");
  rig.Settle();
  EXPECT_EQ(rig.dir.Read("LOG.TXT"), "kept");
}

TEST(LogFileCommandTest, AnEmptyNameWithoutALogIsDiscontinued) {
  TransferRig rig;
  LogKey(rig, "");
  EXPECT_TRUE(rig.watch.Saw("Discontinued", 1));
  EXPECT_FALSE(rig.watch.Saw("Download end"));
  EXPECT_FALSE(rig.watch.Saw("Log file: "));
  EXPECT_EQ(rig.sys.terminal.log_open, 0);
}

TEST(LogFileCommandTest, ANewNameSwitchesFilesAndAppendsOverACtrlZ) {
  TransferRig rig;
  rig.dir.Write("B.TXT", "old\x1a");
  LogKey(rig, "A.TXT");
  rig.Receive("one");
  rig.Settle();
  LogKey(rig, "B.TXT");
  rig.Receive("two");
  rig.Settle();
  EXPECT_EQ(rig.dir.Read("A.TXT"), "one");
  EXPECT_EQ(rig.sys.terminal.log_open, kLogFileOpen);
  LogKey(rig, "");
  EXPECT_EQ(rig.dir.Read("B.TXT"), "oldtwo");
}

TEST(LogFileCommandTest, ALogThatCannotBeMadeShowsTheErrorAndLoggingStaysOff) {
  TransferRig rig;
  LogKey(rig, "A.TXT");
  LogKey(rig, "NODIR\\LOG.TXT");
  EXPECT_TRUE(rig.watch.Saw("Error in operation of file"));
  EXPECT_EQ(rig.sys.terminal.log_open, 0);
  EXPECT_EQ(SlotHandle(rig.sys, kSlotLog), 0);
  rig.Receive("on screen");
  rig.Settle();
  EXPECT_EQ(rig.dir.Read("A.TXT"), "");
  EXPECT_EQ(rig.Row(0), "on screen");
}

}  // namespace
}  // namespace kvt
