// The twelve-line editor of the kvt binary in a real terminal: F9 opens
// the window over the terminal, a line is picked and edited, CR sends it
// to the peer on an exec: line and gives the terminal screen back; F6 on
// a full disk says why on an 80x24 terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"
#include "support/unique_files.h"

namespace kvt::test {
namespace {

// Backgrounds among the 16 colours: the bar's and the frame's.
constexpr int kYellow = 3;
constexpr int kBlue = 4;

TEST(TwelveLineTmuxTest, F9PickEditAndCrSendTheLineToThePeer) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory dir;
  dir.Write("ED12", "echo one\r\necho two\r\nsay \\^three\r\n");
  // The peer takes raw bytes, records them and says it is ready.
  TmuxPane pane("cd " + Quote(dir.path()) + " && " + Quote(KVT_BINARY) +
                    " --line 'exec:stty raw -echo; printf ready; exec cat > sent.bin'; sleep 60",
                dir / "tmux.conf");
  ASSERT_TRUE(pane.WaitForLine(2, "ready")) << pane.Dump();

  pane.Keys("F9");
  ASSERT_TRUE(pane.WaitForLine(0, " Send character editor")) << pane.Dump();
  EXPECT_EQ(pane.Line(1), " echo one");
  EXPECT_EQ(pane.Line(2), " echo two");
  EXPECT_EQ(pane.Line(3), " say \\^three");
  // A blue frame round rows 1 to 14 and columns 1 to 60.
  EXPECT_TRUE(Eventually([&] {
    const auto cells = pane.Cells(true);
    return cells[13][30].bg == kBlue && cells[7][0].bg == kBlue && cells[7][59].bg == kBlue &&
           cells[7][60].bg != kBlue && cells[14][30].bg != kBlue;
  })) << pane.Dump();
  // The bar is on the first line: black on yellow.
  EXPECT_TRUE(Eventually([&] { return pane.Cells(true)[1][3].bg == kYellow; })) << pane.Dump();

  pane.Keys("Down");
  EXPECT_TRUE(Eventually([&] { return pane.Cells(true)[2][3].bg == kYellow; })) << pane.Dump();
  // Backspace starts the edit on the picked line; the rest is typed.
  pane.Keys("BSpace BSpace BSpace");
  pane.Text("twelve");
  ASSERT_TRUE(pane.WaitForLine(2, " echo twelve")) << pane.Dump();
  pane.Keys("Enter");

  EXPECT_TRUE(Eventually([&] { return dir.Read("sent.bin") == "echo twelve\r"; }))
      << "the peer read: " << dir.Read("sent.bin");
  // The window is gone: the terminal shows what it showed before.
  ASSERT_TRUE(pane.WaitForLine(0, "KVT900ZX Communication Terminal Version R1.02b (2001/04/01)"))
      << pane.Dump();
  EXPECT_EQ(pane.Line(2), "ready");
  EXPECT_EQ(pane.Dump().find("Send character editor"), std::string::npos);

  // Opened again, the bar is still on the line used last, and F9 there
  // sends it without CR, its escape as ESC.
  pane.Keys("F9");
  ASSERT_TRUE(pane.WaitForLine(0, " Send character editor")) << pane.Dump();
  EXPECT_TRUE(Eventually([&] { return pane.Cells(true)[2][3].bg == kYellow; })) << pane.Dump();
  pane.Keys("Down F9");
  EXPECT_TRUE(Eventually([&] {
    return dir.Read("sent.bin") ==
           "echo twelve\rsay \x1B"
           "three";
  })) << "the peer read: "
      << dir.Read("sent.bin");
}

// F6 when the file size limit leaves no room for ED12, as a full disk
// would, in a terminal of 80x24 where kvt has no status line of its own:
// the notice stands on the terminal's last row, and ED12 keeps its bytes.
TEST(TwelveLineTmuxTest, F6OnAFullDiskSaysWhyInAnEightyByTwentyFourTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory dir;
  std::string old;
  for (int i = 0; i < 40; ++i) old += "echo line " + std::to_string(i) + " of the old file\r\n";
  ASSERT_GT(old.size(), 1024u);
  dir.Write("ED12", old);
  TmuxPane pane("cd " + Quote(dir.path()) + " && prlimit --fsize=1024 " + Quote(KVT_BINARY) +
                    " --line loopback; sleep 60",
                dir / "tmux.conf", 80, 24);
  ASSERT_TRUE(pane.WaitForLine(0, "KVT900ZX Communication Terminal Version R1.02b (2001/04/01)"))
      << pane.Dump();
  pane.Keys("F9");
  ASSERT_TRUE(pane.WaitForLine(0, " Send character editor")) << pane.Dump();
  pane.Keys("F6");
  EXPECT_TRUE(pane.WaitForLine(23, "ED12 not saved: File too large")) << pane.Dump();
  EXPECT_EQ(dir.Read("ED12"), old);
  EXPECT_EQ(UniqueFilesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace kvt::test
