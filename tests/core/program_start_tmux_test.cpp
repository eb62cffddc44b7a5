// "Start of program" in a real terminal: kvt in an 80x25 tmux pane, F2, a
// pattern typed over the starting text, the list of matching programs as
// upper-case 8.3 names, and CR on one of them starts it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt {
namespace {

using test::Eventually;
using test::Quote;
using test::TmuxPane;

// The name on a list row: from column 1 to the first blank.
std::string ListEntry(const std::string& line) {
  if (line.size() < 2) return {};
  const std::string rest = line.substr(1);
  return rest.substr(0, rest.find(' '));
}

TEST(ProgramStartTmuxTest, F2ListsTheMatchingProgramsAndStartsThePickedOne) {
  if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  test::TempDirectory dir;
  dir.Write("MYA.PRG", "DISP \"ran MYA\"\r\nEND \"0\"\r\n");
  dir.Write("MYB.PRG", "DISP \"ran MYB\"\r\nEND \"0\"\r\n");
  dir.Write("myc.prg", "DISP \"ran MYC\"\r\nEND \"0\"\r\n");
  dir.Write("MYD.TXT", "not a program");
  dir.Write("OTHER.PRG", "DISP \"ran OTHER\"\r\nEND \"0\"\r\n");
  TmuxPane pane(
      "cd " + Quote(dir.path()) + " && " + Quote(KVT_BINARY) + " --line loopback; sleep 60",
      dir / "tmux.conf");
  ASSERT_TRUE(Eventually([&] { return pane.Line(1) == "00015"; })) << pane.Dump();

  pane.Keys("F2");
  ASSERT_TRUE(Eventually([&] { return pane.Line(0).starts_with(" Input the program file name"); }))
      << pane.Dump();
  ASSERT_TRUE(Eventually([&] { return pane.Line(1).starts_with(" *"); })) << pane.Dump();
  pane.Keys("BSpace");
  pane.Text("my*");
  ASSERT_TRUE(Eventually([&] { return pane.Line(1).starts_with(" my*"); })) << pane.Dump();
  pane.Keys("Enter");
  ASSERT_TRUE(Eventually([&] { return pane.Line(0).starts_with(" Program Start"); }))
      << pane.Dump();
  std::set<std::string> listed;
  for (int row = 1; row <= 3; ++row) listed.insert(ListEntry(pane.Line(row)));
  EXPECT_EQ(listed, (std::set<std::string>{"MYA.PRG", "MYB.PRG", "MYC.PRG"})) << pane.Dump();
  EXPECT_EQ(ListEntry(pane.Line(4)), "") << "the frame's bottom edge\n" << pane.Dump();

  const std::string first = ListEntry(pane.Line(1));
  const std::string ran = "ran " + first.substr(0, first.find('.'));
  pane.Keys("Enter");
  ASSERT_TRUE(Eventually([&] {
    for (const std::string& line : pane.Lines()) {
      if (line.find(ran) != std::string::npos) return true;
    }
    return false;
  })) << pane.Dump();
  EXPECT_FALSE(pane.Line(0).starts_with(" Program Start")) << pane.Dump();
}

}  // namespace
}  // namespace kvt
