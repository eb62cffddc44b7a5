// The one-line editor of the kvt binary in a real terminal: F8 opens the
// edit row at the bottom of an 80x25 tmux pane, the typed line with an ESC
// in it reaches the peer (a shell script on an exec: line that keeps the
// bytes it reads), the peer's replies scroll in the rows above while the
// edit row stays, and F8 again closes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::test {
namespace {

constexpr int kEditRow = 23;
constexpr int kCyan = 6;
constexpr int kBlue = 4;

// The background of a pane row's cells, one digit each ('-' the default).
std::string Backgrounds(const TmuxPane& pane, int row) {
  const std::vector<std::vector<PaneCell>> cells = pane.Cells(/*trailing_blanks=*/true);
  std::string out;
  for (const PaneCell& cell : cells[static_cast<std::size_t>(row)]) {
    out += cell.bg < 0 ? '-' : static_cast<char>('0' + cell.bg % 10);
  }
  return out;
}

TEST(LineEditorTmuxTest, F8TypeCrTheLineGoesOutRepliesScrollAboveAndF8Closes) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory dir;
  // The peer takes its line's bytes raw, keeps the first four, then
  // answers with more lines than the terminal's rows.
  dir.Write("peer.sh",
            "stty raw -echo\n"
            "printf 'peer ready\\r\\n'\n"
            "head -c 4 > got.part && mv got.part got\n"
            "i=1; while [ $i -le 30 ]; do printf 'reply %d\\r\\n' $i; i=$((i+1)); done\n"
            "sleep 60\n");
  TmuxPane pane("cd " + Quote(dir.path()) + " && " + Quote(KVT_BINARY) +
                    " --line 'exec:sh peer.sh'; sleep 60",
                dir / "tmux.conf");
  ASSERT_TRUE(pane.WaitForText("peer ready")) << pane.Dump();

  pane.Keys("F8");
  const std::string edit_row = std::string(1, '0' + kBlue) + std::string(79, '0' + kCyan);
  ASSERT_TRUE(Eventually([&] { return Backgrounds(pane, kEditRow) == edit_row; })) << pane.Dump();

  pane.Text("a");
  pane.Keys("Escape");
  // The ESC stands alone before the next key comes, and shows as its escape.
  ASSERT_TRUE(pane.WaitForLine(kEditRow, "a\\^")) << pane.Dump();
  pane.Text("b");
  ASSERT_TRUE(pane.WaitForLine(kEditRow, "a\\^b")) << pane.Dump();
  pane.Keys("Enter");

  ASSERT_TRUE(Eventually([&] { return dir.Exists("got"); })) << pane.Dump();
  EXPECT_EQ(dir.Read("got"),
            "a\x1b"
            "b\r");
  ASSERT_TRUE(pane.WaitForLine(21, "reply 30")) << pane.Dump();
  EXPECT_EQ(pane.Line(0), "reply 9");  // the earlier ones scrolled off the top
  EXPECT_EQ(pane.Line(22), "");
  EXPECT_EQ(pane.Line(kEditRow), "");  // the sent line is gone, the row stays
  EXPECT_EQ(Backgrounds(pane, kEditRow), edit_row);
  const PaneCursor cursor = pane.Cursor();
  EXPECT_EQ(cursor.y, 22);
  EXPECT_EQ(cursor.x, 0);
  EXPECT_TRUE(cursor.visible);

  pane.Keys("F8");
  ASSERT_TRUE(Eventually([&] {
    return Backgrounds(pane, kEditRow).find_first_not_of('-') == std::string::npos;
  })) << pane.Dump();
  EXPECT_EQ(pane.Line(kEditRow), "");
  EXPECT_EQ(pane.Line(21), "reply 30");
  // The terminal's cursor stays where the replies left it.
  EXPECT_EQ(pane.Cursor(), cursor);
}

}  // namespace
}  // namespace kvt::test
