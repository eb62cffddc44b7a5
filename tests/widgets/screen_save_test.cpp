/*
 * Checks that a dialog can take over the screen and hand it back so that the terminal goes on as
 * if nothing had happened. A test feeds the terminal, saves the screen, directly or through
 * AskYesNo which saves by itself, draws over it, restores it and looks at the result. Besides the
 * cells, open windows, half-received sequences and a pending wrap have to survive. The last two
 * tests look at drawn windows instead and restore nothing.
 */
#include "widgets/screen_save.h"

#include <gtest/gtest.h>

#include "console/screen.h"
#include "console/windows.h"
#include "widgets/dialog_bench.h"
#include "widgets/dialog_window.h"
#include "widgets/yes_no.h"

namespace kvt {
namespace {

using testing::DialogBench;

struct ScreenSaveTest : ::testing::Test {
  DialogBench b;
};

TEST_F(ScreenSaveTest, SavesRowsOneToTwentyFourButNotTheLast) {
  b.FillTerminal();
  const testing::ScreenSnapshot before = b.Snapshot();
  SaveScreen(b.sys);
  b.Feed("\x1b[2J\x1b[1;1Hscribbled");
  for (int c = 0; c < 80; ++c) b.video.Put(24, c, host::Cell{'-', 0x70});
  RestoreScreen(b.sys);
  testing::ScreenSnapshot after = b.Snapshot();
  for (int c = 0; c < 80; ++c) EXPECT_EQ(after.cells[24][c], (host::Cell{'-', 0x70}));
  // The last row was just checked on its own, so the old one is put in its place and one
  // comparison covers the other 24 rows.
  after.cells[24] = before.cells[24];
  testing::ExpectSameScreen(before, after);
}

TEST_F(ScreenSaveTest, DialogsDrawOnTheWholeScreenAndTheWindowsComeBack) {
  b.FillTerminal();
  ASSERT_EQ(OpenWindow(b.sys, 1, 2, 20, 5, 70, false), 0);
  ASSERT_EQ(OpenWindow(b.sys, 4, 12, 16, 10, 50, false), 0);
  b.Feed("in window 4");
  const testing::ScreenSnapshot before = b.Snapshot();
  const SubWindow window1 = b.sys.console.windows[0];

  SaveScreen(b.sys);
  EXPECT_EQ(b.sys.console.open_windows, 0);
  // The dialog needs rows 0 to 23 for itself: with window 4 still active, its title would not
  // start at cell (0, 0).
  EXPECT_EQ(b.sys.console.active_window.top, 0);
  EXPECT_EQ(b.sys.console.active_window.bottom, 23);
  b.keyboard.Type("1");
  EXPECT_EQ(AskQuestion(b.sys, QuestionMode::kItemsGiven, " Title on row one"), '1');
  EXPECT_EQ(b.Text(0, 0, 17), " Title on row one");

  RestoreScreen(b.sys);
  testing::ExpectSameScreen(before, b.Snapshot());
  EXPECT_EQ(b.sys.console.windows[0].row, window1.row);
  EXPECT_EQ(b.sys.console.windows[0].column, window1.column);
  // The inside of window 4 starts at row 12, column 10, and the 11 characters of "in window 4"
  // fill columns 10 to 20, so the next one belongs in 21.
  b.Feed("!");
  EXPECT_EQ(b.video.At(12, 21).ch, '!');  // window 4 goes on where it was
}

// Text the terminal was in the middle of when the dialog opened goes on
// after it, and the dialog's texts are not taken into it.
TEST_F(ScreenSaveTest, ATerminalSequenceCutByADialogGoesOnAfterIt) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
    int column;  // where the first cell of "after" lands on row 5
    host::Cell cell;
  };
  const Case cases[] = {
      {"escape sequence", "\x1b[3", "1mX", 10, {'X', 0x0C}},
      // 日 is 93h FAh.
      {"lead byte", "\x93", "\xfa", 10, {0x93, 0x0F}},
      // JIS 467Ch is the same character; the engine shows it in Shift-JIS.
      {"JIS kanji mode", "\x1b$B", "F|", 10, {0x93, 0x0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench bench;
    bench.Feed("\x1b[5;11H");
    bench.Feed(c.before);
    bench.keyboard.Type("1");
    AskYesNo(bench.sys, " KVT900ZX end?");
    EXPECT_EQ(bench.Text(0, 0, 14), " KVT900ZX end?");
    RestoreScreen(bench.sys);
    // The rest completes what the dialog interrupted: ESC [ 3 and 1m make ESC [ 31m, so X comes
    // out red. Had the start been lost, 1mX would show as plain text.
    bench.Feed(c.after);
    EXPECT_EQ(bench.video.At(4, c.column), c.cell);
  }
}

TEST_F(ScreenSaveTest, APendingWrapSurvivesTheDialog) {
  b.Feed("\x1b[3;1H");
  // Eighty characters fill row 2 exactly and the wrap waits for the next one, so n goes to row 3,
  // column 0, and the last w stays at column 79.
  b.Feed(std::string(80, 'w'));
  ASSERT_TRUE(b.sys.console.pending_wrap);
  b.keyboard.Type("2");
  AskYesNo(b.sys, " KVT900ZX end?");
  EXPECT_EQ(b.Text(0, 0, 14), " KVT900ZX end?");  // the title did not wrap
  RestoreScreen(b.sys);
  b.Feed("n");
  EXPECT_EQ(b.video.At(3, 0).ch, 'n');
  EXPECT_EQ(b.video.At(2, 79).ch, 'w');
}

TEST_F(ScreenSaveTest, MessageWindowPutsTheCursorInsideInTheBodyColour) {
  SaveScreen(b.sys);
  SetWindow(b.sys, kMessageShape, 42, " Please input the file name");
  MessageWindow(b.sys);
  EXPECT_EQ(b.sys.console.cursor.row, 1);
  EXPECT_EQ(b.sys.console.cursor.column, 1);
  EXPECT_EQ(b.sys.console.current_attribute, 0x0F);
  EXPECT_EQ(b.Text(0, 0, 27), " Please input the file name");
  EXPECT_EQ(b.Attr(2, 59), 0x20);
  EXPECT_EQ(b.Attr(1, 30), 0x0F);
  EXPECT_EQ(b.Text(1, 1, 58), std::string(58, ' '));
  EXPECT_TRUE(b.video.CursorVisible());
}

TEST_F(ScreenSaveTest, DrawWindowKeepsAHiddenCursorHidden) {
  HideCursor(b.sys);
  SetWindow(b.sys, kFullScreenShape, 22, " File operation error  ESC = end");
  DrawWindow(b.sys);
  EXPECT_FALSE(b.video.CursorVisible());
  EXPECT_EQ(b.Attr(23, 79), 0x40);  // 22: black on red
  EXPECT_EQ(b.Attr(12, 40), 0x0F);
  EXPECT_NE(b.Attr(24, 0), 0x40);
}

}  // namespace
}  // namespace kvt
