/*
 * Opens, selects and closes console windows and checks the active window, cursor and attribute
 * after each step. A window's number is a single bit, such as 1, 2, 4 or 8: open_windows is the
 * set of those bits, and current_window is one of them or 0 when none is open. Switching away from
 * a window keeps its cursor and attribute for its return. Results other than 0 are refusals.
 */
#include "console/windows.h"

#include <gtest/gtest.h>

#include "console/console_fixture.h"
#include "console/screen.h"

namespace kvt {
namespace {

using testing::ConsoleBench;

struct WindowsTest : ::testing::Test {
  ConsoleBench b;
  // Binds into b, so b has to be declared first: members are initialised in order of declaration.
  ConsoleState& con = b.sys.console;

  void ExpectActive(int top, int bottom, int left, int right) {
    EXPECT_EQ(con.active_window.top, top);
    EXPECT_EQ(con.active_window.bottom, bottom);
    EXPECT_EQ(con.active_window.left, left);
    EXPECT_EQ(con.active_window.right, right);
  }
  // The position is kept twice, in the console state and in the video hardware, and both have to
  // agree.
  void ExpectCursor(int row, int column) {
    EXPECT_EQ(con.cursor.row, row);
    EXPECT_EQ(con.cursor.column, column);
    EXPECT_EQ(b.video.GetCursorPosition().row, row);
    EXPECT_EQ(b.video.GetCursorPosition().column, column);
  }
};

TEST_F(WindowsTest, FirstWindowBecomesActiveAndIsCleared) {
  // Row 3 crosses the window's sides, so it shows both a cleared cell at column 5 and a kept one
  // at 41, just past the right edge.
  b.FillRow(3, 'z', 0x1E);
  con.active_window = con.terminal_window;
  EXPECT_EQ(OpenWindow(b.sys, 1, 2, 10, 5, 40, true), 0);
  ExpectActive(2, 10, 5, 40);
  ExpectCursor(2, 5);
  EXPECT_EQ(con.saved_cursor.row, 2);
  EXPECT_EQ(con.saved_cursor.column, 5);
  EXPECT_EQ(con.open_windows, 1);
  EXPECT_EQ(con.current_window, 1);
  EXPECT_EQ(b.video.At(3, 5), (host::Cell{0, 0x0F}));
  EXPECT_EQ(b.video.At(3, 41), (host::Cell{'z', 0x1E}));
}

TEST_F(WindowsTest, CursorAndAttributeComeBackWithTheirWindow) {
  ASSERT_EQ(OpenWindow(b.sys, 1, 2, 10, 5, 40, false), 0);
  con.current_attribute = 0x1E;
  SetCursor(b.sys, 4, 7);
  ASSERT_EQ(OpenWindow(b.sys, 2, 12, 20, 0, 79, false), 0);
  EXPECT_EQ(con.current_window, 2);
  EXPECT_EQ(con.open_windows, 3);
  ExpectActive(12, 20, 0, 79);
  ExpectCursor(12, 0);
  EXPECT_EQ(con.current_attribute, 0x1E);  // a new window takes the attribute in use

  // These values belong to window 2. Selecting window 1 has to put them aside, which only the
  // later return to window 2 can show.
  con.current_attribute = 0x4F;
  SetCursor(b.sys, 15, 33);
  ASSERT_EQ(SelectWindow(b.sys, 1), 0);
  ExpectActive(2, 10, 5, 40);
  ExpectCursor(4, 7);
  EXPECT_EQ(con.current_attribute, 0x1E);
  EXPECT_EQ(con.program_colour, 0x1E);
  EXPECT_EQ(con.saved_cursor.row, 4);
  EXPECT_EQ(con.saved_cursor.column, 7);

  ASSERT_EQ(SelectWindow(b.sys, 2), 0);
  ExpectCursor(15, 33);
  EXPECT_EQ(con.current_attribute, 0x4F);

  const CloseResult closed = CloseWindow(b.sys, 2);
  EXPECT_EQ(closed.result, 0);
  EXPECT_EQ(closed.current, 1);
  ExpectActive(2, 10, 5, 40);
  ExpectCursor(4, 7);
  EXPECT_EQ(con.current_attribute, 0x1E);
  EXPECT_EQ(con.program_colour, 0x1E);
  EXPECT_EQ(con.open_windows, 1);
}

// Windows 4, 8 and 1 make a set of 13. Closing 1 leaves 12, whose lowest bit is 4, so 4 becomes
// current rather than 8, which was opened later.
TEST_F(WindowsTest, ClosingTheCurrentWindowSelectsTheLowestOther) {
  ASSERT_EQ(OpenWindow(b.sys, 4, 5, 6, 0, 79, false), 0);
  ASSERT_EQ(OpenWindow(b.sys, 8, 7, 8, 0, 79, false), 0);
  ASSERT_EQ(OpenWindow(b.sys, 1, 1, 2, 0, 79, false), 0);
  EXPECT_EQ(con.current_window, 1);
  const CloseResult closed = CloseWindow(b.sys, 1);
  EXPECT_EQ(closed.result, 0);
  EXPECT_EQ(closed.current, 4);
  EXPECT_EQ(con.open_windows, 12);
  ExpectActive(5, 6, 0, 79);
}

TEST_F(WindowsTest, ClosingAnotherWindowOnlyRemovesIt) {
  ASSERT_EQ(OpenWindow(b.sys, 1, 1, 2, 0, 79, false), 0);
  ASSERT_EQ(OpenWindow(b.sys, 2, 5, 9, 10, 20, false), 0);
  SetCursor(b.sys, 6, 11);
  const CloseResult closed = CloseWindow(b.sys, 1);
  EXPECT_EQ(closed.result, 0);
  EXPECT_EQ(closed.current, 2);
  EXPECT_EQ(con.open_windows, 2);
  ExpectActive(5, 9, 10, 20);
  ExpectCursor(6, 11);
}

// Closing the only window has the same outcome as closing all. The cursor stays at row 7, column
// 12, and is not sent home, although the active window changes under it.
TEST_F(WindowsTest, ClosingAllRestoresTheTerminalWindowAndKeepsCursorAndAttribute) {
  for (std::uint8_t closing : {std::uint8_t{kAllWindows}, std::uint8_t{2}}) {
    SCOPED_TRACE(int(closing));
    CloseWindow(b.sys, kAllWindows);
    ASSERT_EQ(OpenWindow(b.sys, 2, 5, 9, 10, 20, false), 0);
    SetCursor(b.sys, 7, 12);
    con.current_attribute = 0x2E;
    const CloseResult closed = CloseWindow(b.sys, closing);  // all, or the only one
    EXPECT_EQ(closed.result, 0);
    EXPECT_EQ(closed.current, 0);
    EXPECT_EQ(con.open_windows, 0);
    EXPECT_EQ(con.current_window, 0);
    ExpectActive(0, 23, 0, 79);
    ExpectCursor(7, 12);
    EXPECT_EQ(con.current_attribute, 0x2E);
  }
}

// The codes depend on the order of the checks. Number 3 is two bits and so no window: with nothing
// open it gives 2, but once window 1 is open the shared bit is found first and gives 1.
TEST_F(WindowsTest, RefusalCodes) {
  EXPECT_EQ(OpenWindow(b.sys, 3, 1, 2, 0, 79, false), 2);  // none open
  EXPECT_EQ(CloseWindow(b.sys, 1).result, 1);
  EXPECT_EQ(SelectWindow(b.sys, 1), 1);
  ASSERT_EQ(OpenWindow(b.sys, 1, 1, 2, 0, 79, false), 0);
  EXPECT_EQ(OpenWindow(b.sys, 3, 5, 6, 0, 79, false), 1);  // shares bit 1
  EXPECT_EQ(OpenWindow(b.sys, 1, 5, 6, 0, 79, false), 1);  // already open
  EXPECT_EQ(SelectWindow(b.sys, 1), 1);                    // already current
  EXPECT_EQ(SelectWindow(b.sys, 2), 1);                    // not open
  EXPECT_EQ(SelectWindow(b.sys, 3), 1);
  const CloseResult not_open = CloseWindow(b.sys, 4);
  EXPECT_EQ(not_open.result, 1);
  EXPECT_EQ(not_open.current, 1);
  ExpectActive(1, 2, 0, 79);

  // A number that shares no bit but is not a window forgets every window
  // and leaves the active window as it was.
  EXPECT_EQ(OpenWindow(b.sys, 6, 5, 6, 0, 79, false), 2);
  EXPECT_EQ(con.open_windows, 0);
  EXPECT_EQ(con.current_window, 0);
  ExpectActive(1, 2, 0, 79);
}

TEST_F(WindowsTest, AnInvalidCurrentWindowForgetsAll) {
  ASSERT_EQ(OpenWindow(b.sys, 1, 1, 2, 0, 79, false), 0);
  ASSERT_EQ(OpenWindow(b.sys, 2, 5, 6, 0, 79, false), 0);
  // Two bits at once cannot name a current window. SelectWindow then gives 2 and forgets
  // everything, although the window asked for is itself open.
  con.current_window = 6;
  EXPECT_EQ(SelectWindow(b.sys, 1), 2);
  EXPECT_EQ(con.open_windows, 0);
  ExpectActive(5, 6, 0, 79);
}

}  // namespace
}  // namespace kvt
