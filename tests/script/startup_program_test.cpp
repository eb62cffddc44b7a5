// The start-up program as start-up loads it from the working directory: the
// named program or AUTOEXEC.PRG, without the check pass, over the banner
// that stays on the screen, running from the first turn of the loop.
#include <gtest/gtest.h>

#include <string>

#include "core/startup_rig.h"
#include "core/terminal_loop.h"

namespace kvt::testing {
namespace {

const char kBanner[] = "KVT900ZX Communication Terminal Version R1.02b (2001/04/01)";

TEST(StartupScriptTest, TheNamedProgramRunsFromTheFirstTurn) {
  StartupRig rig;
  rig.dir.Write("AUTOEXEC.PRG", "DISP \"autoexec\"\r\nEND \"0\"\r\n");
  rig.dir.Write("DIAL.PRG", "DISP \"dial\"\r\nEND \"1\"\r\n");
  ASSERT_TRUE(rig.Start({"DIAL"}));
  EXPECT_EQ(rig.Row(0), kBanner);
  EXPECT_EQ(rig.Row(1), "00015");
  ASSERT_EQ(rig.sys->terminal.program_running, 1);
  for (int i = 0; i < 3; ++i) TerminalTurn(*rig.sys);
  EXPECT_EQ(rig.sys->terminal.program_running, 0);
  EXPECT_EQ(rig.Row(2), "dialProgram operation end");
}

TEST(StartupScriptTest, WithoutTheCheckPassABadGotoStopsWhenItRuns) {
  StartupRig rig;
  rig.dir.Write("AUTOEXEC.PRG", "DISP \"first\"\r\nGOTO \"NOWHERE\"\r\nEND \"0\"\r\n");
  ASSERT_TRUE(rig.Start());
  ASSERT_EQ(rig.sys->terminal.program_running, 1);
  for (int i = 0; i < 3; ++i) TerminalTurn(*rig.sys);
  EXPECT_EQ(rig.sys->terminal.program_running, 0);
  EXPECT_EQ(rig.Row(2), "first");
  EXPECT_EQ(rig.Row(3), "     NOWHERE");
  EXPECT_EQ(rig.Row(4), "     GOTOmistake is found in the command");
  EXPECT_EQ(rig.Row(5), " error!!");
}

TEST(StartupScriptTest, AProgramThatFailsToLoadLeavesTheLoopWithNothingToRun) {
  StartupRig rig;
  rig.dir.Write("AUTOEXEC.PRG", "DISP \"never\"\r\n");
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.sys->terminal.program_running, 0);
  EXPECT_EQ(rig.Row(0), kBanner) << "the window is gone, the banner stands";
  EXPECT_EQ(rig.Row(1), "00015");
  for (int r = 2; r < 24; ++r) EXPECT_EQ(rig.Row(r), "") << r;
}

}  // namespace
}  // namespace kvt::testing
