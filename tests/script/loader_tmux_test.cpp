// The loader's window in a real terminal: kvt in an 80x25 tmux pane reads a
// start-up program that fails to load, shows its report, and waits for the
// user's key before start-up goes on; the key is taken by the loader, not
// sent on the line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt {
namespace {

using test::Eventually;
using test::Quote;
using test::TmuxPane;

TEST(LoaderTmuxTest, AFailedStartupLoadWaitsForTheUsersKey) {
  if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  test::TempDirectory dir;
  dir.Write("AUTOEXEC.PRG", "SEND2 \"x\"\r\nEND \"0\"\r\n");
  TmuxPane pane(
      "cd " + Quote(dir.path()) + " && " + Quote(KVT_BINARY) + " --line loopback; sleep 60",
      dir / "tmux.conf");
  const auto dump = [&] {
    std::string out;
    for (const std::string& line : pane.Lines()) out += line + "\n";
    return out;
  };
  ASSERT_TRUE(Eventually([&] {
    return pane.Line(5) == "     00000 SEND     Please push the key to something";
  })) << dump();
  EXPECT_EQ(pane.Line(2), "     Program reading");
  EXPECT_EQ(pane.Line(3), "     program is read");
  EXPECT_EQ(pane.Line(4), "     Error exists in the program");
  EXPECT_EQ(pane.Line(1), "") << "start-up waits inside the loader";

  pane.Text("x");
  ASSERT_TRUE(Eventually([&] { return pane.Line(1) == "00015"; })) << dump();
  // The loopback line would bring a sent key back onto the screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int row = 2; row < 24; ++row) EXPECT_EQ(pane.Line(row), "") << row << "\n" << dump();
}

}  // namespace
}  // namespace kvt
