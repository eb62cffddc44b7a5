// The backlog viewer of the kvt binary in a real terminal: an 80x25 tmux
// pane running kvt on an exec: line whose peer prints a few lines, one of
// them red, and then keeps every byte it reads in a file. Page Up opens the
// viewer on the newest line, the red line's escape shows as text, ESC gives
// the pane back as it was, F7 saves under a checked name, and CR sends the
// edited line to the peer and closes the viewer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::test {
namespace {

constexpr int kStatusRow = 23;
const std::string kStatus = "Selection of transmitted line = [RET]";

struct Pane {
  std::vector<std::vector<PaneCell>> cells;
  PaneCursor cursor;
  bool operator==(const Pane&) const = default;
};

struct ViewerPane {
  TempDirectory dir;
  std::unique_ptr<TmuxPane> pane;

  void Start() {
    // Raw and without echo: what kvt sends reaches the file as it was sent
    // and nothing comes back onto the screen.
    dir.Write("peer.sh",
              "stty raw -echo\n"
              "printf 'one\\r\\n\\033[31mred\\033[0m\\r\\nhello'\n"
              "exec cat > got\n");
    pane = std::make_unique<TmuxPane>("cd " + Quote(dir.path()) + " && " + Quote(KVT_BINARY) +
                                          " --line 'exec:sh peer.sh'; sleep 60",
                                      dir / "tmux.conf");
  }
  Pane Snapshot() const { return Pane{pane->Cells(), pane->Cursor()}; }
  std::string Dump() const { return pane->Dump(); }
  bool Viewing() const { return pane->Line(kStatusRow) == kStatus; }
  // The background of the row's first cell.
  int Background(int row) const { return pane->Cells()[static_cast<std::size_t>(row)].at(0).bg; }
};

TEST(BacklogViewerTmuxTest, ViewerShowsSavesAndSendsTheReceivedLines) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ViewerPane v;
  v.Start();
  ASSERT_TRUE(Eventually([&] { return v.pane->Line(4) == "hello"; })) << v.Dump();
  const std::vector<PaneCell> red_row = v.pane->Cells()[3];
  ASSERT_EQ(red_row.at(0).text, "r");
  ASSERT_TRUE(red_row.at(0).fg == 1 || red_row.at(0).fg == 9) << "the terminal shows it red";
  const Pane before = v.Snapshot();

  // Page Up: the three lines from the top, the newest highlighted; the red
  // line's escape is text in the lines' own colour.
  v.pane->Keys("PPage");
  ASSERT_TRUE(Eventually([&] { return v.Viewing(); })) << v.Dump();
  EXPECT_EQ(v.pane->Line(0), "one");
  EXPECT_EQ(v.pane->Line(1), "^[31mred^[0m");
  EXPECT_EQ(v.pane->Line(2), "hello");
  EXPECT_EQ(v.pane->Line(3), "");
  const int bar = v.Background(2);
  EXPECT_NE(bar, v.Background(0));
  const std::vector<PaneCell> shown = v.pane->Cells()[1];
  for (const PaneCell& cell : shown) {
    EXPECT_EQ(cell.fg, shown.at(0).fg) << cell.text;
    EXPECT_EQ(cell.bg, shown.at(0).bg) << cell.text;
  }
  EXPECT_NE(shown.at(0).fg, red_row.at(0).fg);
  v.pane->Keys("Up");
  EXPECT_TRUE(Eventually([&] { return v.Background(1) == bar; })) << v.Dump();
  v.pane->Keys("Escape");
  EXPECT_TRUE(Eventually([&] { return v.Snapshot() == before; })) << v.Dump();

  // F7: a name with a wildcard is refused with a beep and asked again; a
  // DOS name gets the whole backlog.
  v.pane->Keys("NPage");
  ASSERT_TRUE(Eventually([&] { return v.Viewing(); })) << v.Dump();
  EXPECT_FALSE(v.pane->Bell());
  v.pane->Keys("F7");
  ASSERT_TRUE(Eventually([&] { return v.pane->Line(kStatusRow) == "File name:"; })) << v.Dump();
  v.pane->Text("BAD*.TXT");
  ASSERT_TRUE(Eventually([&] { return v.pane->Line(kStatusRow) == "File name:BAD*.TXT"; }));
  v.pane->Keys("Enter");
  EXPECT_TRUE(Eventually([&] { return v.pane->Bell(); }));
  EXPECT_TRUE(Eventually([&] { return v.pane->Line(kStatusRow) == "File name:"; })) << v.Dump();
  v.pane->Text("SAVED.TXT");
  v.pane->Keys("Enter");
  ASSERT_TRUE(Eventually([&] { return v.Viewing(); })) << v.Dump();
  EXPECT_TRUE(Eventually([&] {
    return v.dir.Read("SAVED.TXT") == "one\r\n^[31mred^[0m\r\nhello\r\n";
  })) << v.dir.Read("SAVED.TXT");

  // CR: the newest line on the status line, edited and sent with its CR;
  // the viewer is gone and the pane is as it was.
  v.pane->Keys("Enter");
  ASSERT_TRUE(Eventually([&] { return v.pane->Line(kStatusRow) == "hello"; })) << v.Dump();
  v.pane->Text("!");
  v.pane->Keys("Enter");
  EXPECT_TRUE(Eventually([&] { return v.dir.Read("got") == "hello!\r"; })) << v.dir.Read("got");
  EXPECT_TRUE(Eventually([&] { return v.Snapshot() == before; })) << v.Dump();
}

}  // namespace
}  // namespace kvt::test
