// "*C" in the settings file: the terminal starts with the one-line editor
// open, and a line sent from it on a loopback line comes back into the
// rows above the edit row.
#include <gtest/gtest.h>

#include <string>

#include "core/startup_rig.h"
#include "core/terminal_loop.h"
#include "tools/line_editor.h"

namespace kvt::testing {
namespace {

constexpr std::uint16_t kEnter = 0x1C0D;

TEST(LineEditorStartupTest, StartsOpenWhenTheSettingsAskAndItsLineComesBackAbove) {
  StartupRig rig;
  rig.dir.Write("KVTI", "*C\r\n");
  ASSERT_TRUE(rig.Start());
  System& sys = *rig.sys;
  EXPECT_TRUE(LineEditorOpen(sys));
  EXPECT_EQ(sys.console.active_window.bottom, 22);
  EXPECT_EQ(rig.video.At(23, 0).attr, 0x10);  // the block cursor, black on blue
  EXPECT_EQ(rig.video.At(23, 1).attr, 0x30);  // the edit row, black on cyan
  EXPECT_FALSE(sys.console.cursor_hidden);

  const ScreenCursor at = sys.console.cursor;
  for (char c : std::string("hi")) rig.keyboard.Type(static_cast<std::uint8_t>(c));
  rig.keyboard.Type(kEnter);
  for (int i = 0; i < 200; ++i) {
    if (!TerminalTurn(sys)) rig.machine.WaitUntil(rig.clock.Now() + host::kMilli);
  }
  EXPECT_EQ(rig.Row(at.row), "hi");
  EXPECT_EQ(rig.Row(23), "");
  EXPECT_EQ(rig.video.At(23, 1).attr, 0x30);
}

}  // namespace
}  // namespace kvt::testing
