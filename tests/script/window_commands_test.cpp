// The window commands: WIND sets the text window with its frame and
// background, WINDDSP draws a titled box; both read their whole operand in
// check mode and change nothing then.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "script/script_bench.h"

namespace kvt::testing {
namespace {

// The attribute of a colour code, on a bench of its own.
std::uint8_t AttributeOf(std::uint8_t colour_code) {
  // A second bench has its own System, so working out an expected colour leaves the bench under
  // test as it was.
  ScriptBench other;
  return ColourAttribute(other.sys, colour_code);
}

// The number is set as the current colour and the resulting attribute read back from the console,
// so the call works by a side effect, which stays on the local bench.
std::uint8_t AttributeOfNumber(int number) {
  ScriptBench other;
  SetColourNumber(other.sys, static_cast<std::uint8_t>(number), 1);
  return other.sys.console.current_attribute;
}

// The four edges are compared one by one; two windows count as the same only when all of them
// agree.
bool SameRect(const WindowRect& a, const WindowRect& b) {
  return a.top == b.top && a.bottom == b.bottom && a.left == b.left && a.right == b.right;
}

// The operand is top, bottom, left, right, frame, background. The first four count from 1 and are
// stored from 0, so "3,20,5,90" gives rows 2 to 19 and columns 4 to 79: the 90 is cut to the last
// column. A 30 as bottom becomes row 23, a 0 stays 0 and does not turn negative, and a leading
// zero as in "05" is accepted.
TEST(WindTest, SetsTheCurrentAndTheDefaultWindowWithinTheScreen) {
  struct Case {
    const char* operand;
    WindowRect window;  // counted from 0
  };
  const Case cases[] = {
      {.operand = "3,20,5,90,0,0", .window = {2, 19, 4, 79}},
      {.operand = "1,24,1,80,4,0", .window = {0, 23, 0, 79}},
      {.operand = "2,30,1,40,0,0", .window = {1, 23, 0, 39}},
      {.operand = "0,0,0,0,0,0", .window = {0, 0, 0, 0}},
      {.operand = "05,6,07,8,0,0", .window = {4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    ScriptBench b;
    b.FillTerminal();
    const ScreenSnapshot before = b.Snapshot();
    EXPECT_EQ(b.Call(b.Add("WIND", c.operand)), 0);
    EXPECT_TRUE(SameRect(b.sys.console.active_window, c.window));
    EXPECT_TRUE(SameRect(b.sys.console.terminal_window, c.window));
    ScreenSnapshot after = b.Snapshot();
    // The active window is meant to differ, so its old value is put back before the rest of the
    // screen is compared.
    after.active_window = before.active_window;
    ExpectSameScreen(before, after);  // no frame, no background: nothing drawn
  }
}

// The window "5,10,10,20" is rows 4 to 9 and columns 9 to 19 counted from 0. The frame lies one
// cell outside it, on rows 3 and 10 and columns 8 and 20, and so takes nothing from the text area.
TEST(WindTest, DrawsTheFrameOutsideAndTheBackgroundInside) {
  ScriptBench b;
  b.FillTerminal();
  const ScreenSnapshot before = b.Snapshot();
  EXPECT_EQ(b.Call(b.Add("WIND", "5,10,10,20,2,3")), 0);
  // The operand's colour goes into the upper bits of the colour code: 2 gives 0x45 for the frame,
  // 3 gives 0x65 for the background.
  const std::uint8_t frame = AttributeOf(2 * 32 | 0x05);
  const std::uint8_t background = AttributeOf(3 * 32 | 0x05);
  for (int column = 8; column <= 20; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(b.Attr(3, column), frame);
    EXPECT_EQ(b.Attr(10, column), frame);
    EXPECT_EQ(b.Text(3, column, 1), " ");
  }
  for (int row = 4; row <= 9; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(b.Attr(row, 8), frame);
    EXPECT_EQ(b.Attr(row, 20), frame);
    for (int column = 9; column <= 19; ++column) {
      EXPECT_EQ(b.Attr(row, column), background);
      // The background only recolours the cells. Text already inside the window has to survive,
      // unlike the top frame row, which is written with blanks.
      EXPECT_EQ(b.video.At(row, column).ch, before.cells[row][column].ch) << "characters kept";
    }
    EXPECT_EQ(b.video.At(row, 21).attr, before.cells[row][21].attr) << "outside the frame";
  }
}

TEST(WindTest, AWindowTouchingTheEdgeGetsNoFrame) {
  // The first four operands touch the top, bottom, left and right edge in turn, which leaves no
  // row or column outside for a frame. The last two have room, but the frame colours 0 and 8 draw
  // none. None of this is an error: the command still returns 0.
  for (const char* operand : {"1,10,10,20,2,0", "5,24,10,20,2,0", "5,10,1,20,2,0", "5,10,10,80,2,0",
                              "5,10,10,20,0,0", "5,10,10,20,8,0"}) {
    SCOPED_TRACE(operand);
    ScriptBench b;
    b.FillTerminal();
    const ScreenSnapshot before = b.Snapshot();
    EXPECT_EQ(b.Call(b.Add("WIND", operand)), 0);
    ScreenSnapshot after = b.Snapshot();
    after.active_window = before.active_window;
    ExpectSameScreen(before, after);
  }
}

TEST(WindTest, RefusesAFaultyOperandAndKeepsTheWindow) {
  // Exactly six numbers of one or two digits are wanted, with single commas between them and
  // nothing after the last, not even a space. The rows break this by count, by a third digit, by
  // an empty field, by a letter, by a wrong separator and by trailing characters.
  for (const char* operand : {"", "1,2,3,4,5", "1,2,3,4,5,6,7", "123,1,1,1,1,1", ",1,1,1,1,1",
                              "1,2,3,4,5,x", "1;2,3,4,5,6", "1,2,3,4,5,6,", "1,2,3,4,5,6 "}) {
    SCOPED_TRACE(operand);
    ScriptBench b;
    const int i = b.Add("WIND", operand);
    EXPECT_EQ(b.Call(i, true), 1) << "the check pass";
    EXPECT_EQ(b.Call(i), 1);
    // The whole screen of 24 rows and 80 columns is still the window, so no number read before the
    // fault was stored.
    EXPECT_TRUE(SameRect(b.sys.console.terminal_window, WindowRect{0, 23, 0, 79}));
  }
}

TEST(WinddspTest, DrawsABoxWhenItsTitleAndSizeFit) {
  struct Case {
    const char* operand;
    int error;
  };
  // The fields are title, row, column, width, frame and background, each closed by a dash, the
  // last one too. The box is three rows high and width plus 3 columns wide. Width 10 thus has room
  // for a title of 13 characters but not 14; width 9 at column 69 ends exactly at column 80, and
  // at column 70 it no longer fits. Row 22 is the last that leaves three rows. Colours run from 0
  // to 7, and numbers have at most two digits.
  const Case cases[] = {
      {.operand = "ABCDEFGHIJKLM-5-10-10-2-7-", .error = 0},
      {.operand = "ABCDEFGHIJKLMN-5-10-10-2-7-", .error = 1},
      {.operand = "T-1-69-9-1-1-", .error = 0},
      {.operand = "T-1-70-9-1-1-", .error = 1},
      {.operand = "T-22-1-77-0-0-", .error = 0},
      {.operand = "T-23-1-5-0-0-", .error = 1},
      {.operand = "T-0-1-5-0-0-", .error = 1},
      {.operand = "T-1-78-1-0-0-", .error = 1},
      {.operand = "T-1-1-0-0-0-", .error = 1},
      {.operand = "T-1-1-5-8-0-", .error = 1},
      {.operand = "T-1-1-5-0-8-", .error = 1},
      {.operand = "T-1-1-005-0-0-", .error = 1},
      {.operand = "T-1-1-5-0-0", .error = 1},
      {.operand = "T-1-1--0-0-", .error = 1},
      {.operand = "NO DASHES", .error = 1},
      {.operand = "", .error = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    ScriptBench b;
    const int i = b.Add("WINDDSP", c.operand);
    EXPECT_EQ(b.Call(i, true), c.error) << "the check pass";
    EXPECT_EQ(b.Call(i), c.error);
  }
}

TEST(WinddspTest, TheBoxHasItsTitleOnTheTopFrameInItsColours) {
  ScriptBench b;
  b.Add("WMEM", "W");
  const std::string text = "Title-5-10-10-2-7-";
  std::copy(text.begin(), text.end(), b.sys.script.registers.wm[0].begin());
  for (const char* operand : {"ABCDEFGHIJKLM-5-10-10-2-7-", "$W"}) {
    SCOPED_TRACE(operand);
    // Each form gets a fresh screen with the register copied over, so the second pass cannot be
    // satisfied by the box the first one drew.
    ScriptBench s;
    s.Add("WMEM", "W");
    s.sys.script.registers.wm[0] = b.sys.script.registers.wm[0];
    // The cursor is made visible first, so that the last check can tell whether the command left
    // it so.
    ShowCursor(s.sys);
    EXPECT_EQ(s.Call(s.Add("WINDDSP", operand)), 0);
    const std::string title = operand[0] == '$' ? "Title" : "ABCDEFGHIJKLM";
    EXPECT_EQ(s.Text(4, 9, static_cast<int>(title.size())), title);
    const std::uint8_t frame = AttributeOfNumber(22);
    // Row 5, column 10 and width 10 put the box on rows 4 to 6 and columns 9 to 21 counted from 0:
    // 13 columns, the width plus 3.
    for (int row = 4; row <= 6; ++row) {
      EXPECT_EQ(s.Attr(row, 9), frame) << row;
      EXPECT_EQ(s.Attr(row, 21), frame) << row;
      EXPECT_NE(s.Attr(row, 22), frame) << row;
    }
    EXPECT_EQ(s.Attr(6, 15), frame);
    EXPECT_NE(s.Attr(5, 15), frame) << "the body";
    EXPECT_NE(s.Attr(7, 15), frame) << "below the box";
    EXPECT_FALSE(s.sys.console.cursor_hidden) << "visible as before";
  }
}

// A register's text can change until the command runs, so the check pass can judge only the name.
// Here the title has 32 characters where 13 fit, and the fault comes out only in the real call.
TEST(WinddspTest, TheRegisterFormIsReadWhenTheCommandRuns) {
  ScriptBench b;
  b.Add("WMEM", "W");
  const std::string garbage = "far too long a title for the box-5-10-10-2-7-";
  std::copy(garbage.begin(), garbage.end(), b.sys.script.registers.wm[0].begin());
  HideCursor(b.sys);
  const ScreenSnapshot before = b.Snapshot();
  const int i = b.Add("WINDDSP", "$W");
  EXPECT_EQ(b.Call(i, true), 0) << "the check pass reads only the name";
  ExpectSameScreen(before, b.Snapshot());
  EXPECT_EQ(b.Call(i), 1);
  // No name, a name that was not declared, and text after the name are all faults that the check
  // pass can already see.
  for (const char* operand : {"$", "$X", "$W,"}) {
    SCOPED_TRACE(operand);
    EXPECT_EQ(b.Call(b.Add("WINDDSP", operand), true), 1);
  }
}

TEST(WindowCommandsTest, InCheckModeNothingIsDrawnOrChanged) {
  ScriptBench b;
  b.FillTerminal();
  const ScreenSnapshot before = b.Snapshot();
  // Both operands are valid and would draw in a real call, so an unchanged screen shows that check
  // mode held them back.
  EXPECT_EQ(b.Call(b.Add("WIND", "5,10,10,20,2,3"), true), 0);
  EXPECT_EQ(b.Call(b.Add("WINDDSP", "T-5-10-10-2-7-"), true), 0);
  ExpectSameScreen(before, b.Snapshot());
  EXPECT_TRUE(SameRect(b.sys.console.terminal_window, WindowRect{0, 23, 0, 79}));
}

}  // namespace
}  // namespace kvt::testing
