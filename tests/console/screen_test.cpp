/*
 * Checks the screen routines by reading back the cells, attributes and cursor of the bench's
 * video. Two cursors matter throughout: the position remembered in the console state, which
 * GetCursor returns, and the hardware cursor, which the video reports. SetCursor sets both, but a
 * fill can leave them apart. The window routines take their area from the active window in the
 * same state, so a test sets that before calling them. The last two tests map colour codes and
 * numbers to attribute bytes.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include "console/console_fixture.h"
#include "console/terminal_output.h"

namespace kvt {
namespace {

using testing::ConsoleBench;

// All four bounds are inclusive, and the order is top, bottom, left, right. Only the window is
// set; the cursor stays where it was.
void Window(ConsoleBench& b, int top, int bottom, int left, int right) {
  b.sys.console.active_window =
      WindowRect{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(bottom),
                 static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(right)};
}

TEST(ScreenTest, SetCursorMovesTheHardwareCursorAndRemembersIt) {
  ConsoleBench b;
  SetCursor(b.sys, 12, 34);
  EXPECT_EQ(GetCursor(b.sys).row, 12);
  EXPECT_EQ(GetCursor(b.sys).column, 34);
  EXPECT_EQ(b.video.GetCursorPosition().row, 12);
  EXPECT_EQ(b.video.GetCursorPosition().column, 34);
  SetCursor(b.sys, 30, 90);  // clamped onto the screen, as the BIOS does
  EXPECT_EQ(GetCursor(b.sys).row, 24);
  EXPECT_EQ(GetCursor(b.sys).column, 79);
}

TEST(ScreenTest, ClearWindowTouchesOnlyTheWindow) {
  ConsoleBench b;
  // Every cell starts as a known value, so a write outside the window shows up.
  for (int r = 0; r < 25; ++r) b.FillRow(r, 'z', 0x1E);
  Window(b, 5, 7, 10, 29);
  ClearWindow(b.sys);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      const bool inside = r >= 5 && r <= 7 && c >= 10 && c <= 29;
      // A cleared cell holds character 0 with attribute 0Fh, not the blank with 07h that scrolling
      // brings in.
      const host::Cell expected = inside ? host::Cell{0, 0x0F} : host::Cell{'z', 0x1E};
      EXPECT_EQ(b.video.At(r, c), expected) << r << "," << c;
    }
  }
  EXPECT_EQ(GetCursor(b.sys).row, 5);
  EXPECT_EQ(GetCursor(b.sys).column, 10);
}

TEST(ScreenTest, ScrollWindowUpMovesOnlyTheWindowColumns) {
  ConsoleBench b;
  // Each row is filled with its own letter, row 2 with c, row 3 with d and so on, which tells
  // where a moved cell came from.
  for (int r = 0; r < 25; ++r) b.FillRow(r, static_cast<char>('a' + r), 0x1E);
  Window(b, 2, 4, 20, 39);
  ScrollWindowUp(b.sys);
  // Column 19 lies just left of the window and keeps its c, while columns 20 and 21 have received
  // the d of row 3. The next check does the same at the right edge.
  EXPECT_EQ(b.Text(2, 19, 3), "cdd");
  EXPECT_EQ(b.Text(2, 38, 3), "ddc");
  EXPECT_EQ(b.Text(3, 20, 1), "e");
  EXPECT_EQ(b.Text(4, 19, 3), "e  ");
  EXPECT_EQ(b.video.At(4, 20), (host::Cell{' ', 0x07}));
  EXPECT_EQ(b.Text(4, 40, 1), "e");
  EXPECT_EQ(b.Text(5, 20, 1), "f");
  EXPECT_EQ(b.Text(1, 20, 1), "b");
  // Scrolling up leaves the cursor at the start of the row that was freed, here the bottom one.
  EXPECT_EQ(GetCursor(b.sys).row, 4);
  EXPECT_EQ(GetCursor(b.sys).column, 20);

  // This starts from the scrolled state: the window rows d, e, blank become blank, d, e, and the
  // cursor goes to the top row.
  ScrollWindowDown(b.sys);
  EXPECT_EQ(b.video.At(2, 25), (host::Cell{' ', 0x07}));
  EXPECT_EQ(b.Text(3, 20, 1), "d");
  EXPECT_EQ(b.Text(4, 20, 1), "e");
  EXPECT_EQ(b.Text(2, 19, 1), "c");
  EXPECT_EQ(GetCursor(b.sys).row, 2);
  EXPECT_EQ(GetCursor(b.sys).column, 20);
}

TEST(ScreenTest, FillRectSetsOneHalfOfEachCell) {
  ConsoleBench b;
  b.FillRow(3, 'z', 0x1E);
  SetCursor(b.sys, 10, 10);
  // The letters cover columns 5 to 7 and the attributes columns 6 to 8. Column 6 therefore shows
  // both changes, column 5 only the letter and column 8 only the attribute.
  FillRect(b.sys, 3, 3, 5, 7, FillMode::kCharacters, 'q');
  FillRect(b.sys, 3, 3, 6, 8, FillMode::kAttributes, 0x4F);
  EXPECT_EQ(b.Text(3, 4, 5), "zqqqz");
  EXPECT_EQ(b.video.At(3, 5).attr, 0x1E);
  EXPECT_EQ(b.video.At(3, 6), (host::Cell{'q', 0x4F}));
  EXPECT_EQ(b.video.At(3, 8), (host::Cell{'z', 0x4F}));
  EXPECT_EQ(b.video.At(3, 9).attr, 0x1E);
  // The remembered cursor stays; the hardware cursor is on the last cell.
  EXPECT_EQ(GetCursor(b.sys).row, 10);
  EXPECT_EQ(b.video.GetCursorPosition().row, 3);
  EXPECT_EQ(b.video.GetCursorPosition().column, 8);
}

TEST(ScreenTest, FillRectGivesTheCursorBackOnlyWhenItWasShown) {
  ConsoleBench b;
  FillRect(b.sys, 0, 0, 0, 3, FillMode::kCharacters, 'x');
  EXPECT_TRUE(b.video.CursorVisible());
  EXPECT_FALSE(b.sys.console.cursor_hidden);
  // The same fill is repeated with the cursor hidden beforehand, and it must not make the cursor
  // visible.
  HideCursor(b.sys);
  FillRect(b.sys, 0, 0, 0, 3, FillMode::kCharacters, 'y');
  EXPECT_FALSE(b.video.CursorVisible());
  EXPECT_TRUE(b.sys.console.cursor_hidden);
  ShowCursor(b.sys);
  EXPECT_EQ(b.video.cursor_start(), 6);
  EXPECT_EQ(b.video.cursor_end(), 7);
}

TEST(ScreenTest, CellClassScansTheRowWithTheDoubleByteTable) {
  ConsoleBench b;
  // "a亜ｱ" then 漢: 61h, 88h 9Fh, B1h, 8Ah BFh; then a trail-range byte alone.
  const char row[] = "a\x88\x9F\xB1\x8A\xBF\x9F";
  for (int c = 0; row[c] != 0; ++c) {
    b.video.Put(0, c, host::Cell{static_cast<std::uint8_t>(row[c]), 0x0F});
  }
  // Set beforehand so that the checks at the end can tell whether classifying row 0 left the
  // hardware cursor elsewhere.
  SetCursor(b.sys, 7, 8);
  const CellKind expected[] = {CellKind::kSingle,   CellKind::kFirstHalf, CellKind::kSecondHalf,
                               CellKind::kSingle,   CellKind::kFirstHalf, CellKind::kSecondHalf,
                               CellKind::kFirstHalf};
  // The byte 9Fh stands at columns 2 and 6 with different results: at 2 it completes the pair
  // begun by 88h, at 6 the pair before it is complete, so it counts as a first half.
  for (int c = 0; c < 7; ++c) EXPECT_EQ(CellClass(b.sys, 0, c), expected[c]) << c;
  EXPECT_EQ(b.video.GetCursorPosition().row, 7);
  EXPECT_EQ(b.video.GetCursorPosition().column, 8);
}

TEST(ScreenTest, CellAttributeReadsAtTheRememberedCursor) {
  ConsoleBench b;
  b.video.Put(4, 6, host::Cell{'x', 0x5A});
  SetCursor(b.sys, 4, 6);
  EXPECT_EQ(CellAttribute(b.sys), 0x5A);
}

TEST(ScreenTest, PutRawWritesControlBytesAsCells) {
  ConsoleBench b;
  b.sys.console.current_attribute = 0x1E;
  // The window ends at column 2, yet the five bytes run on through column 5.
  Window(b, 0, 0, 0, 2);  // no margins apply
  SetCursor(b.sys, 0, 1);
  for (std::uint8_t byte : {0x0D, 0x0A, 0x1B, 0x07, 0x41}) PutRaw(b.sys, byte);
  // The literal is split because \x07A would be read as a single hex escape.
  EXPECT_EQ(b.Text(0, 1, 5),
            "\r\n\x1b\x07"
            "A");
  EXPECT_EQ(b.video.At(0, 5).attr, 0x1E);
  // Each byte, CR and LF included, advances the cursor by one cell: 1 + 5 = 6.
  EXPECT_EQ(GetCursor(b.sys).column, 6);
  EXPECT_EQ(GetCursor(b.sys).row, 0);
}

TEST(ScreenTest, ColourAttribute) {
  struct Row {
    std::uint8_t code;
    bool bright_background;
    std::uint8_t attribute;
  } rows[] = {
      {.code = 0xE1, .bright_background = false, .attribute = 0x0F},
      {.code = 0xA5, .bright_background = false, .attribute = 0x30},
      {.code = 0xC1, .bright_background = false, .attribute = 0x0E},
      {.code = 0x01, .bright_background = false, .attribute = 0x08},
      {.code = 0x20, .bright_background = false, .attribute = 0x09},
      {.code = 0xE5, .bright_background = false, .attribute = 0x70},
      {.code = 0xE5, .bright_background = true, .attribute = 0xF0},
      {.code = 0x04, .bright_background = true, .attribute = 0x80},
      {.code = 0x5A, .bright_background = false, .attribute = 0x0C},
      {.code = 0x1A, .bright_background = false, .attribute = 0x08},
      {.code = 0x44, .bright_background = false, .attribute = 0x40},
      {.code = 0xC1, .bright_background = true, .attribute = 0x0E},
  };
  for (const Row& row : rows) {
    ConsoleBench b;
    // The flag matters only for codes with a bright background: E5h gives 70h without it and F0h
    // with it, while C1h gives 0Eh either way.
    b.sys.startup.bright_background = row.bright_background;
    EXPECT_EQ(ColourAttribute(b.sys, row.code), row.attribute) << int(row.code);
  }
}

TEST(ScreenTest, SetColourNumber) {
  struct Row {
    std::uint8_t number;
    std::uint8_t flags;
    bool bright_background;
    std::uint8_t attribute;
  } rows[] = {
      {.number = 50, .flags = 1, .bright_background = false, .attribute = 0x0B},
      {.number = 52, .flags = 1, .bright_background = false, .attribute = 0x30},
      {.number = 52, .flags = 1, .bright_background = true, .attribute = 0xB0},
      {.number = 54, .flags = 1, .bright_background = false, .attribute = 0x0B},
      {.number = 60, .flags = 1, .bright_background = false, .attribute = 0x0E},
      {.number = 62, .flags = 1, .bright_background = false, .attribute = 0x60},
      {.number = 70, .flags = 1, .bright_background = false, .attribute = 0x0F},
      {.number = 0, .flags = 1, .bright_background = false, .attribute = 0x08},
      {.number = 12, .flags = 1, .bright_background = false, .attribute = 0x10},
      {.number = 23, .flags = 0, .bright_background = false, .attribute = 0x40},
      {.number = 43, .flags = 1, .bright_background = false, .attribute = 0x20},
      {.number = 255, .flags = 3, .bright_background = false, .attribute = 0x09},
  };
  for (const Row& row : rows) {
    ConsoleBench b;
    b.sys.startup.bright_background = row.bright_background;
    SetColourNumber(b.sys, row.number, row.flags);
    EXPECT_EQ(b.sys.console.current_attribute, row.attribute) << int(row.number);
    // The attribute is stored in two places, and both must agree. Number 52 gives 30h, or B0h with
    // bright backgrounds on.
    EXPECT_EQ(b.sys.console.program_colour, row.attribute) << int(row.number);
  }
}

}  // namespace
}  // namespace kvt
