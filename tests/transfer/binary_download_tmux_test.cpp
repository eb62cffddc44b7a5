// The binary download of the kvt binary in a real terminal, as a user does
// it: F6, protocol 1, the name typed into the prompt; sx sends the file on
// the pty kvt made. The status window shows the blocks as they come, and
// the terminal screen is back when the file is in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/tmux_pane.h"

namespace kvt::test {
namespace {

// The number after "blocks   :" on the status window, or -1.
long ShownBlocks(const TmuxPane& pane) {
  for (const std::string& line : pane.Lines()) {
    const std::size_t at = line.find("blocks   :");
    if (at != std::string::npos) return std::strtol(line.c_str() + at + 10, nullptr, 10);
  }
  return -1;
}

// The terminal's 24 rows; the row under them tells the line's state, which
// changes when the peer leaves.
std::vector<std::string> TerminalRows(const TmuxPane& pane) {
  std::vector<std::string> rows = pane.Lines();
  rows.resize(24);
  return rows;
}

TEST(BinaryDownloadTmuxTest, F6ReceivesTheTypedFileWithTheStatusWindowShown) {
  if (!HaveTmux()) GTEST_SKIP() << "no tmux";
  if (RunCommand("command -v sx").find("sx") == std::string::npos) GTEST_SKIP() << "no lrzsz";
  PtySession session;
  const std::string data = RandomBytes(std::size_t{1} << 20, 6);
  session.dir.Write("peer/recv.bin", data);
  TmuxPane pane("cd " + Quote(session.kvt_dir()) + " && TZ=JST-9 " + Quote(KVT_BINARY) +
                    " --line " + Quote("pty:" + session.line()) + "; sleep 60",
                session.dir / "tmux.conf");
  ASSERT_TRUE(pane.WaitForLine(1, "00015")) << pane.Dump();
  const std::vector<std::string> terminal = TerminalRows(pane);

  pane.Keys("F6");
  ASSERT_TRUE(pane.WaitForText("Binary download")) << pane.Dump();
  pane.Text("1");
  ASSERT_TRUE(pane.WaitForText("Please input the file name")) << pane.Dump();
  pane.Text("recv.bin");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForText("file name: recv.bin")) << pane.Dump();
  EXPECT_EQ(ShownBlocks(pane), 0);

  session.StartPeer("sx -q recv.bin <{line} >{line} 2>peer-stderr.txt");
  // The window follows the blocks while they come.
  EXPECT_TRUE(Eventually([&] { return ShownBlocks(pane) > 0; })) << pane.Dump();
  EXPECT_EQ(session.WaitPeer(std::chrono::seconds(45)), 0)
      << session.dir.Read("peer/peer-stderr.txt");
  EXPECT_TRUE(Eventually([&] { return TerminalRows(pane) == terminal; }))
      << "the terminal screen comes back\n"
      << pane.Dump();
  EXPECT_TRUE(session.dir.Read("kvt/recv.bin") == data) << "the received file differs";
}

}  // namespace
}  // namespace kvt::test
