// Shutdown after a full start-up, with and without the backlog kept in its
// file: the log files closed, the end banner, and the serial port given
// back.
#include "session/shutdown.h"

#include <gtest/gtest.h>

#include "console/screen.h"
#include "core/startup_rig.h"
#include "platform/file_slots.h"

namespace kvt::testing {
namespace {

const std::uint8_t* Name(const char* s) {
  return reinterpret_cast<const std::uint8_t*>(s);
}

TEST(ShutdownTest, ClosesLogsShowsTheEndAndReleasesThePort) {
  for (bool kept : {false, true}) {
    StartupRig rig;
    if (kept) rig.dir.Write("KVTI", "*L\r\n");
    ASSERT_TRUE(rig.Start());
    System& sys = *rig.sys;
    const host::InterruptVector before = rig.machine.GetVector(0x0C);
    ASSERT_EQ(FileCreate(sys, kSlotLog, Name("LOG.TXT"), 0), 0);
    ASSERT_EQ(FileCreate(sys, kSlotDownload, Name("DOWN.TXT"), 0), 0);
    sys.terminal.log_open = kLogFileOpen | kDownloadFileOpen;

    Shutdown(sys);

    EXPECT_EQ(SlotHandle(sys, kSlotLog), 0);
    EXPECT_EQ(SlotHandle(sys, kSlotDownload), 0);
    EXPECT_EQ(sys.terminal.log_open, 0);
    EXPECT_EQ(rig.Row(0), " KVT900ZX Ver.R1.02b (2001/04/01)  END");
    for (int row = 1; row < 24; ++row) EXPECT_EQ(rig.Row(row), "") << row;
    ConsoleBench bench;
    SetColourNumber(bench.sys, 62, 1);
    EXPECT_EQ(rig.video.At(0, 1).attr, bench.sys.console.current_attribute);
    EXPECT_EQ(rig.video.GetCursorPosition().row, 1);
    EXPECT_EQ(rig.video.GetCursorPosition().column, 0);
    EXPECT_TRUE(rig.video.CursorVisible());
    // DTR, RTS and OUT2 dropped, no UART interrupts, IRQ 4 masked, the
    // vector as it was before the driver took it.
    EXPECT_EQ(rig.machine.In(0x3FC), 0);
    EXPECT_EQ(rig.machine.In(0x3F9), 0);
    EXPECT_NE(rig.machine.In(0x21) & 0x10, 0);
    EXPECT_NE(before, host::InterruptVector{});
    EXPECT_EQ(rig.machine.GetVector(0x0C), host::InterruptVector{});
    EXPECT_TRUE(sys.core.shutdown_done);
  }
}

TEST(ShutdownTest, ALogThatIsNotOpenIsLeftAlone) {
  StartupRig rig;
  ASSERT_TRUE(rig.Start());
  System& sys = *rig.sys;
  ASSERT_EQ(FileCreate(sys, kSlotDownload, Name("DOWN.TXT"), 0), 0);
  sys.terminal.log_open = kDownloadFileOpen;
  Shutdown(sys);
  EXPECT_EQ(SlotHandle(sys, kSlotDownload), 0);
  EXPECT_EQ(sys.terminal.log_open, 0);
  // Nothing failed on the way: no file error is left behind.
  EXPECT_EQ(sys.platform.file_error_flags[0], 0);
  EXPECT_TRUE(rig.dir.Exists("DOWN.TXT"));
}

}  // namespace
}  // namespace kvt::testing
