// What the terminal shows of the screen at its size: the rows in view in an
// 80x24 terminal, the status line under the screen, and notices.
#include <gtest/gtest.h>

#include <string>

#include "host/shift_jis_tables.h"
#include "host/video/recording_terminal.h"
#include "host/video/terminal_renderer.h"

namespace kvt::host {
namespace {

using testing::RecordingTerminal;
using testing::TerminalModel;

// A renderer on a recorded terminal of a given size, with the screen's rows
// named by number.
struct Rig {
  FakeClock clock;
  VideoMemory video;
  RecordingTerminal terminal;
  TerminalRenderer renderer{video, testing::SharedGlyphs(), terminal, clock};
  TerminalModel model;

  Rig(int rows, int columns) : model(rows, columns) {
    terminal.size = TerminalSize{rows, columns};
    for (int r = 0; r < VideoMemory::kRows; ++r) Put(r, 0, "row" + std::to_string(r + 1));
    Put(VideoMemory::kRows - 1, 0, std::string(VideoMemory::kColumns, ' '));  // row 25: blank
    video.SetCursorPosition(10, 0);
  }
  void Put(int row, int column, const std::string& bytes, std::uint8_t attr = 0x07) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      video.Put(row, column + static_cast<int>(i), Cell{static_cast<std::uint8_t>(bytes[i]), attr});
    }
  }
  // Draws what is due and feeds it to the model; returns what was written.
  std::string Frame() {
    renderer.Flush();
    std::string out = terminal.Take();
    model.Feed(out);
    return out;
  }
};

TEST(TerminalViewTest, TwentyFourRowsShowRow25OnlyWhileItShowsSomething) {
  const struct Case {
    const char* what;
    std::string text;   // written at the start of row 25
    std::uint8_t attr;  // its attribute
    int cursor_row;     // 0-based
    bool cursor_hidden = false;
    bool shows_row25 = false;
  } cases[] = {
      {.what = "blank", .text = " ", .attr = 0x07, .cursor_row = 10, .shows_row25 = false},
      {.what = "byte 0", .text = std::string(1, '\0'), .attr = 0x07, .cursor_row = 10},
      {.what = "text", .text = "prompt>", .attr = 0x07, .cursor_row = 10, .shows_row25 = true},
      {.what = "a reverse bar of blanks",
       .text = "    ",
       .attr = 0x70,
       .cursor_row = 10,
       .shows_row25 = true},
      {.what = "the cursor", .text = " ", .attr = 0x07, .cursor_row = 24, .shows_row25 = true},
      {.what = "a hidden cursor",
       .text = " ",
       .attr = 0x07,
       .cursor_row = 24,
       .cursor_hidden = true,
       .shows_row25 = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(24, 80);
    rig.Put(24, 0, c.text, c.attr);
    rig.video.SetCursorPosition(c.cursor_row, 3);
    if (c.cursor_hidden) rig.video.SetCursorShape(0x20, 7);
    std::string out = rig.Frame();
    if (c.shows_row25) {
      EXPECT_EQ(rig.model.Row(0), "row2");
      EXPECT_EQ(rig.model.Row(22), "row24");
      EXPECT_EQ(rig.model.Row(23), c.text == "prompt>" ? c.text : "");
    } else {
      EXPECT_EQ(rig.model.Row(0), "row1");
      EXPECT_EQ(rig.model.Row(23), "row24");
    }
    EXPECT_FALSE(out.find("\x1b[25;") != std::string::npos);  // nothing below the terminal
  }
}

TEST(TerminalViewTest, SwitchingTheViewRedrawsEveryRowInItsNewPlace) {
  Rig rig(24, 80);
  rig.Put(3, 0, "\x8A\xBF\x8E\x9A");  // 漢字 in row 4
  rig.Frame();
  EXPECT_EQ(rig.model.Row(0), "row1");
  EXPECT_EQ(rig.model.Row(3), "漢字");
  rig.Put(24, 0, "status");
  rig.video.SetCursorPosition(24, 6);
  std::string out = rig.Frame();
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);  // rows drawn over, no clear
  for (int r = 0; r < 23; ++r) {
    EXPECT_EQ(rig.model.Row(r), r == 2 ? "漢字" : "row" + std::to_string(r + 2)) << r;
  }
  EXPECT_EQ(rig.model.Row(23), "status");
  EXPECT_NE(out.find("\x1b[24;7H"), std::string::npos);  // the cursor after "status"
  // A change while rows 2 to 25 show lands in its shifted place.
  rig.Put(9, 0, "tenth");
  rig.Frame();
  EXPECT_EQ(rig.model.Row(8), "tenth");
  // Row 1 changes out of view, and shows when the view moves back.
  rig.Put(0, 0, "first");
  rig.Frame();
  EXPECT_EQ(rig.model.Row(0), "row2");
  rig.Put(24, 0, "      ");
  rig.video.SetCursorPosition(5, 0);
  rig.Frame();
  EXPECT_EQ(rig.model.Row(0), "first");
  EXPECT_EQ(rig.model.Row(9), "tenth");
  EXPECT_EQ(rig.model.Row(23), "row24");
  // Back where it was: only what changes is drawn.
  rig.Put(7, 0, "x");
  EXPECT_EQ(rig.Frame().find("\x1b[1;"), std::string::npos);
}

TEST(TerminalViewTest, CursorOutOfViewIsHidden) {
  Rig rig(24, 80);
  rig.Put(24, 0, "bar");
  rig.video.SetCursorPosition(0, 5);  // row 1, above the view
  std::string out = rig.Frame();
  EXPECT_EQ(rig.model.Row(0), "row2");
  EXPECT_NE(out.rfind(rig.terminal.strings_.hide_cursor), std::string::npos);
  EXPECT_EQ(out.find(rig.terminal.strings_.show_cursor), std::string::npos);
  rig.video.SetCursorPosition(1, 5);
  out = rig.Frame();
  EXPECT_NE(out.find("\x1b[1;6H" + rig.terminal.strings_.show_cursor), std::string::npos);
}

TEST(TerminalViewTest, StatusLineIsTheRowUnderTheScreen) {
  Rig rig(30, 100);
  // No status yet: no bar either.
  EXPECT_EQ(rig.Frame().find("\x1b[0;7m"), std::string::npos);
  rig.renderer.SetStatusLine("exec:sh  B9600 C8 S1 PN  online  F1 menu");
  rig.Frame();
  EXPECT_EQ(rig.model.Row(24), "");  // row 25 of the screen, blank
  EXPECT_EQ(rig.model.Row(25), "exec:sh  B9600 C8 S1 PN  online  F1 menu");
  EXPECT_EQ(rig.model.Row(26), "");
  // The same text draws nothing; new text redraws the line alone.
  rig.renderer.SetStatusLine("exec:sh  B9600 C8 S1 PN  online  F1 menu");
  EXPECT_EQ(rig.Frame(), "");
  rig.renderer.SetStatusLine("exec:sh  closed");
  std::string out = rig.Frame();
  EXPECT_EQ(rig.model.Row(25), "exec:sh  closed");
  EXPECT_NE(out.find("\x1b[26;1H\x1b[0;7m"), std::string::npos);  // reverse video
  EXPECT_EQ(out.find("\x1b[1;"), std::string::npos);
  // The bar spans the terminal's width; longer text is cut to it, a wide
  // character that would not fit whole is left out.
  EXPECT_NE(out.find("closed" + std::string(100 - 15, ' ')), std::string::npos);
  rig.renderer.SetStatusLine(std::string(98, '-') + "漢字");
  rig.Frame();
  EXPECT_EQ(rig.model.Row(25), std::string(98, '-') + "漢");
  rig.renderer.SetStatusLine(std::string(99, '-') + "漢");
  rig.Frame();
  EXPECT_EQ(rig.model.Row(25), std::string(99, '-'));
  // Nothing the text holds reaches the terminal as a control.
  rig.renderer.SetStatusLine("a\x1b[2Jb\r\nc");
  out = rig.Frame();
  EXPECT_EQ(rig.model.Row(0), "row1");
  EXPECT_EQ(rig.model.Row(25), "a?[2Jb??c");
  // Taken away, the line is erased.
  rig.renderer.SetStatusLine("");
  rig.Frame();
  EXPECT_EQ(rig.model.Row(25), "");
}

TEST(TerminalViewTest, NoticeTakesTheStatusLinesPlaceWhileItStands) {
  Rig rig(26, 80);
  rig.renderer.SetStatusLine("exec:sh  F1 menu");
  rig.Frame();
  rig.renderer.SetNotice("line closed: exec:sh (exit status 0)");
  std::string out = rig.Frame();
  EXPECT_EQ(rig.model.Row(25), "line closed: exec:sh (exit status 0)");
  EXPECT_EQ(rig.model.Row(24), "");  // the screen keeps its row 25
  // A status line set while the notice stands shows once the notice goes.
  rig.renderer.SetStatusLine("exec:sh  closed  F1 menu");
  EXPECT_EQ(rig.Frame(), "");
  rig.renderer.SetNotice("");
  rig.Frame();
  EXPECT_EQ(rig.model.Row(25), "exec:sh  closed  F1 menu");
  // A resize draws the line again.
  rig.terminal.Resize(27, 90);
  rig.model = TerminalModel(27, 90);
  rig.renderer.Poll(rig.clock.Now() + kSecond);
  rig.model.Feed(rig.terminal.Take());
  EXPECT_EQ(rig.model.Row(25), "exec:sh  closed  F1 menu");
  EXPECT_EQ(rig.model.Row(0), "row1");
}

TEST(TerminalViewTest, WithoutAStatusLineTheNoticeCoversTheLastRowShown) {
  const struct Case {
    const char* what;
    int rows;
    const char* row25;  // the screen's row 25
    int notice_row;     // the terminal's row that shows the notice
    int covered;        // the screen's row under it
    const char* under;  // what that row shows without the notice
    const char* above;  // the row over it
  } cases[] = {
      {.what = "80x25",
       .rows = 25,
       .row25 = "bottom",
       .notice_row = 24,
       .covered = 24,
       .under = "bottom",
       .above = "row24"},
      {.what = "80x24, rows 1 to 24",
       .rows = 24,
       .row25 = "",
       .notice_row = 23,
       .covered = 23,
       .under = "row24",
       .above = "row23"},
      {.what = "80x24, rows 2 to 25",
       .rows = 24,
       .row25 = "bottom",
       .notice_row = 23,
       .covered = 24,
       .under = "bottom",
       .above = "row24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.rows, 80);
    rig.Put(24, 0, c.row25);
    rig.renderer.SetStatusLine("not shown without its row");
    rig.renderer.SetNotice("line closed: tcp:host:23 (closed by the peer)");
    rig.Frame();
    EXPECT_EQ(rig.model.Row(c.notice_row), "line closed: tcp:host:23 (closed by the peer)");
    EXPECT_EQ(rig.model.Row(c.notice_row - 1), c.above);
    // Video memory keeps its row, and what is written there waits under the
    // notice.
    EXPECT_EQ(rig.video.At(24, 0).ch, c.row25[0] == '\0' ? ' ' : 'b');
    rig.Put(c.covered, 70, "z");
    rig.Frame();
    EXPECT_EQ(rig.model.Row(c.notice_row), "line closed: tcp:host:23 (closed by the peer)");
    // With nothing changing, the notice costs no frames.
    WaitSet idle;
    rig.renderer.AddWaits(idle);
    EXPECT_EQ(idle.deadline, kNoDeadline);
    EXPECT_EQ(rig.renderer.Dump().substr(
                  rig.renderer.Dump().rfind('\n', rig.renderer.Dump().size() - 2) + 1),
              "line closed: tcp:host:23 (closed by the peer)\n");
    rig.renderer.SetNotice("");
    rig.Frame();
    std::string under = c.under + std::string(70 - std::string(c.under).size(), ' ') + "z";
    EXPECT_EQ(rig.model.Row(c.notice_row), under);
  }
}

}  // namespace
}  // namespace kvt::host
