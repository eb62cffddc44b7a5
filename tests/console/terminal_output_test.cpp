/*
 * Sends byte strings through the terminal output engine and checks the cells, cursor and pending
 * state they leave. The first tests are tables: a case may set the window, cursor or NoWrap on a
 * ConsoleBench, then gives its input and the state expected afterwards. Rows and columns count
 * from 0 and margins are inclusive. The last tests call PrintString and PrintCounted, which writes
 * raw cells for counts up to 80 and uses the engine above that.
 */
#include "console/terminal_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "console/engine_cases.h"
#include "console/screen.h"

namespace kvt {
namespace {

using testing::At;
using testing::ConsoleBench;
using testing::Repeat;
using testing::RunCases;
using testing::Window;

// Fills row 0 exactly from the top left: the last character lands in column 79 and leaves the wrap
// pending, so the byte that follows shows how a pending wrap is resolved.
const std::string k80 = Repeat('a', 80);

// Writing the margin column does not move the cursor on; the next character does. So 80 characters
// and CR LF end one row down: CR drops the pending wrap, LF moves to row 1. LF alone keeps column
// 79 and the wrap, so a following b lands on row 2: one row for the LF, one for the wrap.
TEST(TerminalOutputTest, DeferredWrap) {
  RunCases({
      {.name = "80 characters stop on the margin",
       .input = k80,
       .cells = {{.row = 0, .column = 0, .text = k80, .attr = 0x0F}},
       .cursor_row = 0,
       .cursor_column = 79,
       .pending_wrap = true},
      {.name = "the 81st goes to the next row",
       .input = k80 + "b",
       .cells = {{.row = 0, .column = 79, .text = "a"}, {.row = 1, .column = 0, .text = "b"}},
       .cursor_row = 1,
       .cursor_column = 1},
      {.name = "CR LF after 80: next row, not one further",
       .input = k80 + "\r\nb",
       .cells = {{.row = 1, .column = 0, .text = "b "}, {.row = 2, .column = 0, .text = " "}},
       .cursor_row = 1,
       .cursor_column = 1},
      {.name = "LF alone keeps the pending wrap",
       .input = k80 + "\n",
       .cells = {{.row = 1, .column = 79, .text = " "}},
       .cursor_row = 1,
       .cursor_column = 79,
       .pending_wrap = true},
      {.name = "LF alone, then a character two rows on",
       .input = k80 + "\nb",
       .cells = {{.row = 1, .column = 0, .text = Repeat(' ', 80)},
                 {.row = 2, .column = 0, .text = "b"}},
       .cursor_row = 2,
       .cursor_column = 1},
      {.name = "with NoWrap the margin column is overwritten",
       .setup = [](ConsoleBench& b) { b.sys.console.no_wrap = true; },
       .input = k80 + "bc",
       .cells = {{.row = 0, .column = 78, .text = "ac"}, {.row = 1, .column = 0, .text = " "}},
       .cursor_row = 0,
       .cursor_column = 79,
       .pending_wrap = true},
      {.name = "wrap inside a narrow window",
       .setup =
           [](ConsoleBench& b) {
             // Columns 10 to 19 hold exactly the ten digits. X then wraps to the left margin at
             // 10, not to column 0, and Y leaves the cursor on 12. Column 20 has to stay blank.
             Window(b, 3, 5, 10, 19);
             At(b, 3, 10);
           },
       .input = "0123456789XY",
       .cells = {{.row = 3, .column = 10, .text = "0123456789"},
                 {.row = 4, .column = 10, .text = "XY"},
                 {.row = 3, .column = 20, .text = " "}},
       .cursor_row = 4,
       .cursor_column = 12},
      {.name = "wrap at the window bottom scrolls it",
       .setup =
           [](ConsoleBench& b) {
             // The cursor is on the lower of two rows. The 80 characters fill it, and the b then
             // makes the window scroll, so they replace the z's on row 0. The new row comes in
             // blank in 07h; only the b on it has 0Fh.
             Window(b, 0, 1, 0, 79);
             b.FillRow(0, 'z');
             At(b, 1, 0);
           },
       .input = k80 + "b",
       .cells = {{.row = 0, .column = 0, .text = k80},
                 {.row = 1, .column = 0, .text = "b", .attr = 0x0F},
                 {.row = 1, .column = 1, .text = "   ", .attr = 0x07}},
       .cursor_row = 1,
       .cursor_column = 1},
      {.name = "a cursor moved off the margin drops the pending wrap",
       .input = k80 + "\x08"
                      "b",
       .cells = {{.row = 0, .column = 78, .text = "ba"}, {.row = 1, .column = 0, .text = " "}},
       .cursor_row = 0,
       .cursor_column = 79},
  });
}

// A pair is kept on one row: at column 79 it wraps first and leaves that column blank, at column
// 78 it just fits and leaves the wrap pending. In Shift-JIS even LF or ESC is taken as the trail
// of a lead byte and then has no control effect. In the JIS modes plain bytes pair up instead: 0!
// is 3021h and is stored as 889Fh.
TEST(TerminalOutputTest, DoubleByteCharacters) {
  // 亜 is 889Fh in Shift-JIS, 3021h in JIS; あ is 82A0h, 2422h.
  RunCases({
      {.name = "a kanji at column 79 moves to the next row",
       .setup = [](ConsoleBench& b) { At(b, 0, 79); },
       .input = "\x88\x9F",
       .cells = {{.row = 0, .column = 79, .text = " "},
                 {.row = 1, .column = 0, .text = "\x88\x9F"}},
       .cursor_row = 1,
       .cursor_column = 2},
      {.name = "a kanji at column 78 fills the row and waits",
       .setup = [](ConsoleBench& b) { At(b, 0, 78); },
       .input = "\x88\x9F",
       .cells = {{.row = 0, .column = 78, .text = "\x88\x9F"},
                 {.row = 1, .column = 0, .text = " "}},
       .cursor_row = 0,
       .cursor_column = 79,
       .pending_wrap = true},
      {.name = "a kanji at 79 wraps also with NoWrap",
       .setup =
           [](ConsoleBench& b) {
             // NoWrap holds single bytes on the margin column, but a pair needs two columns and
             // only one is left here, so it goes to row 1 all the same.
             b.sys.console.no_wrap = true;
             At(b, 0, 79);
           },
       .input = "\x88\x9F",
       .cells = {{.row = 1, .column = 0, .text = "\x88\x9F"}},
       .cursor_row = 1,
       .cursor_column = 2},
      {.name = "a kanji after LF on the margin still wraps",
       .input = k80 + "\n\x88\x9F",
       .cells = {{.row = 1, .column = 79, .text = " "},
                 {.row = 2, .column = 0, .text = "\x88\x9F"}},
       .cursor_row = 2,
       .cursor_column = 2},
      {.name = "a lead byte takes LF as its trail",
       .input = "\x88\nx",
       .cells = {{.row = 0, .column = 0, .text = "\x88\nx"}},
       .cursor_row = 0,
       .cursor_column = 3},
      {.name = "a lead byte takes ESC as its trail",
       .input = "\xE0" ESC "[31m",
       .cells = {{.row = 0, .column = 0, .text = "\xE0\x1b[31m"}},
       .cursor_row = 0,
       .cursor_column = 6},
      {.name = "half-width katakana and 80h are single",
       .input = "\xB1\xDF\x80\xA0",
       .cells = {{.row = 0, .column = 0, .text = "\xB1\xDF\x80\xA0"}},
       .cursor_row = 0,
       .cursor_column = 4},
      {.name = "SingleByteMode writes 81h to FFh alone",
       .input = ESC ")3\x88\x9F" ESC ")0\x88\x9F",
       .cells = {{.row = 0, .column = 0, .text = "\x88\x9F\x88\x9F"}},
       .cursor_row = 0,
       .cursor_column = 4},
      {.name = "JIS pairs become Shift-JIS",
       .input = ESC "$B0!$\"",
       .cells = {{.row = 0, .column = 0, .text = "\x88\x9F\x82\xA0"}},
       .cursor_row = 0,
       .cursor_column = 4,
       .kanji_mode = 1},
      {.name = "ESC $ @ is JIS too",
       .input = ESC "$@0!",
       .cells = {{.row = 0, .column = 0, .text = "\x88\x9F"}},
       .cursor_row = 0,
       .cursor_column = 2,
       .kanji_mode = 1},
      {.name = "KanjiMode 1 ends with a blank, which is written",
       .input = ESC "$B0! 0!",
       .cells = {{.row = 0, .column = 0, .text = "\x88\x9F 0!"}},
       .cursor_row = 0,
       .cursor_column = 5},
      {.name = "LF and CR do not end KanjiMode 1",
       .input = ESC "$B\r\n0!",
       .cells = {{.row = 1, .column = 0, .text = "\x88\x9F"}},
       .cursor_row = 1,
       .cursor_column = 2,
       .kanji_mode = 1},
      {.name = "in KanjiMode a Shift-JIS lead ends the mode and is single",
       .input = ESC "$B\x88"
                    "0",
       .cells = {{.row = 0,
                  .column = 0,
                  .text = "\x88"
                          "0"}},
       .cursor_row = 0,
       .cursor_column = 2},
      {.name = "ESC ( B returns to Shift-JIS",
       .input = ESC "$B" ESC "(B0!",
       .cells = {{.row = 0, .column = 0, .text = "0!"}},
       .cursor_row = 0,
       .cursor_column = 2},
      {.name = "ESC K is KanjiMode 2",
       .input = ESC "K0!",
       .cells = {{.row = 0, .column = 0, .text = "\x88\x9F"}},
       .cursor_row = 0,
       .cursor_column = 2,
       .kanji_mode = 2},
      {.name = "ESC H ends KanjiMode 2",
       .input = ESC "K" ESC "H0!",
       .cells = {{.row = 0, .column = 0, .text = "0!"}},
       .cursor_row = 0,
       .cursor_column = 2},
      {.name = "ESC $ with another byte is Shift-JIS",
       .input = ESC "K" ESC "$x0",
       .cells = {{.row = 0, .column = 0, .text = "0"}},
       .cursor_row = 0,
       .cursor_column = 1},
      {.name = "an invalid JIS trail is written as received",
       .input = ESC "$B0\n",
       .cells = {{.row = 0, .column = 0, .text = "0\n"}},
       .cursor_row = 0,
       .cursor_column = 2,
       .kanji_mode = 1},
  });
}

// Bytes without a control function, such as NUL, 01h and 1Fh, are stored as cells and advance the
// cursor. Several cases narrow the window first, to tell its margins from the edges of the screen.
TEST(TerminalOutputTest, ControlCodes) {
  RunCases({
      {.name = "NUL is a cell",
       .input = std::string("a\0b", 3),
       .cells = {{.row = 0, .column = 0, .text = std::string("a\0b", 3)}},
       .cursor_row = 0,
       .cursor_column = 3},
      {.name = "DEL and other control bytes are cells",
       .input = "\x7F\x01\x1F",
       .cells = {{.row = 0, .column = 0, .text = "\x7F\x01\x1F"}},
       .cursor_row = 0,
       .cursor_column = 3},
      {.name = "LF at the bottom scrolls and keeps the column",
       .setup =
           [](ConsoleBench& b) {
             // The window ends at row 23, so row 24 must not take part in the scroll. The letters
             // show where each row goes: z from row 1 to 0, y from 23 to 22, while x stays on 24.
             Window(b, 0, 23, 0, 79);
             b.FillRow(1, 'z');
             b.FillRow(23, 'y');
             b.FillRow(24, 'x');
             At(b, 23, 5);
           },
       .input = "\n",
       .cells = {{.row = 0, .column = 0, .text = "zzz"},
                 {.row = 22, .column = 0, .text = "yyy"},
                 {.row = 23, .column = 0, .text = "   ", .attr = 0x07},
                 {.row = 24, .column = 0, .text = "xxx"}},
       .cursor_row = 23,
       .cursor_column = 5},
      {.name = "CR to the left margin",
       .setup =
           [](ConsoleBench& b) {
             Window(b, 0, 24, 7, 79);
             At(b, 2, 30);
           },
       .input = "\r",
       .cursor_row = 2,
       .cursor_column = 7},
      {.name = "0Ch moves right",
       .setup = [](ConsoleBench& b) { At(b, 1, 1); },
       .input = "\x0C",
       .cursor_row = 1,
       .cursor_column = 2},
      {.name = "0Ch at the margin goes to the next line",
       .setup = [](ConsoleBench& b) { At(b, 1, 79); },
       .input = "\x0C",
       .cursor_row = 2,
       .cursor_column = 0},
      {.name = "0Ch at the margin with NoWrap stays",
       .setup =
           [](ConsoleBench& b) {
             b.sys.console.no_wrap = true;
             At(b, 1, 79);
           },
       .input = "\x0C",
       .cursor_row = 1,
       .cursor_column = 79},
      {.name = "0Ch beyond the margin comes back to it",
       .setup =
           [](ConsoleBench& b) {
             // Column 60 lies outside the window, whose right margin is 39. Under NoWrap the move
             // right brings the cursor back to 39 rather than on to 61.
             Window(b, 0, 24, 0, 39);
             b.sys.console.no_wrap = true;
             At(b, 1, 60);
           },
       .input = "\x0C",
       .cursor_row = 1,
       .cursor_column = 39},
      {.name = "BS moves left without erasing",
       .setup = [](ConsoleBench& b) { At(b, 1, 1); },
       .input = "x\x08",
       .cells = {{.row = 1, .column = 1, .text = "x"}},
       .cursor_row = 1,
       .cursor_column = 1},
      {.name = "BS at the left margin goes up to the right margin",
       .setup = [](ConsoleBench& b) { At(b, 1, 0); },
       .input = "\x08",
       .cursor_row = 0,
       .cursor_column = 79},
      {.name = "BS at the top left does nothing",
       .input = "\x08",
       .cursor_row = 0,
       .cursor_column = 0},
      {.name = "0Bh goes up, not past the top",
       .setup = [](ConsoleBench& b) { At(b, 1, 4); },
       .input = "\x0B\x0B",
       .cursor_row = 0,
       .cursor_column = 4},
      {.name = "1Eh homes to the window",
       .setup =
           [](ConsoleBench& b) {
             Window(b, 3, 9, 4, 70);
             At(b, 8, 8);
           },
       .input = "\x1E",
       .cursor_row = 3,
       .cursor_column = 4},
      {.name = "1Ah clears the window",
       .setup =
           [](ConsoleBench& b) {
             // A clear differs from a scroll: the cells of the window get NUL with attribute 0Fh,
             // not blanks in 07h. Row 4 is outside and keeps its y.
             Window(b, 2, 3, 0, 79);
             b.FillRow(2, 'z');
             b.FillRow(4, 'y');
             At(b, 3, 3);
           },
       .input = "\x1A",
       .cells = {{.row = 2, .column = 0, .text = std::string(80, '\0'), .attr = 0x0F},
                 {.row = 4, .column = 0, .text = "y", .attr = 0x07}},
       .cursor_row = 2,
       .cursor_column = 0},
  });
}

// Stops stand at every eighth column. A TAB stores NUL from the cursor up to the cell before the
// stop: from column 3 it clears 3 to 7 and lands on 8. When the next stop lies past the right
// margin, it clears up to the cell before the margin and waits on the margin with the wrap
// pending.
TEST(TerminalOutputTest, Tab) {
  RunCases({
      {.name = "TAB to the next stop blanks the cells passed",
       .setup =
           [](ConsoleBench& b) {
             // Attribute 1Eh is not the one in use, so finding it still on the cleared cells shows
             // that TAB replaces only the characters.
             b.FillRow(0, 'z', 0x1E);
             At(b, 0, 3);
           },
       .input = "\t",
       .cells = {{.row = 0, .column = 0, .text = "zzz", .attr = 0x1E},
                 {.row = 0, .column = 3, .text = std::string(5, '\0'), .attr = 0x1E},
                 {.row = 0, .column = 8, .text = "z"}},
       .cursor_row = 0,
       .cursor_column = 8},
      {.name = "TAB at column 75 blanks 75 to 78 and waits on 79",
       .setup =
           [](ConsoleBench& b) {
             b.FillRow(0, 'z');
             At(b, 0, 75);
           },
       .input = "\t",
       .cells = {{.row = 0, .column = 74, .text = "z"},
                 {.row = 0, .column = 75, .text = std::string(4, '\0')},
                 {.row = 0, .column = 79, .text = "z"}},
       .cursor_row = 0,
       .cursor_column = 79,
       .pending_wrap = true},
      {.name = "TAB with a pending wrap on the margin starts the next line",
       .input = k80 + "\t",
       .cells = {{.row = 1, .column = 0, .text = std::string(8, '\0')}},
       .cursor_row = 1,
       .cursor_column = 8},
      {.name = "stops count on the absolute column",
       .setup =
           [](ConsoleBench& b) {
             // Counted from the left margin at 5, the first stop would be column 13; the cursor
             // goes to 8.
             Window(b, 0, 24, 5, 79);
             At(b, 0, 5);
           },
       .input = "\t",
       .cursor_row = 0,
       .cursor_column = 8},
      {.name = "in a narrow window TAB waits on the margin",
       .setup =
           [](ConsoleBench& b) {
             Window(b, 0, 24, 0, 5);
             At(b, 0, 2);
           },
       .input = "\t",
       .cells = {{.row = 0, .column = 2, .text = std::string(3, '\0')}},
       .cursor_row = 0,
       .cursor_column = 5,
       .pending_wrap = true},
      {.name = "in a narrow window a wrapped TAB stays on screen",
       .setup =
           [](ConsoleBench& b) {
             // The five letters fill columns 75 to 79 and leave the wrap pending. The TAB first
             // wraps to row 1, column 75; its next stop would be 80, so it clears 75 to 78 and
             // waits on 79 with a new wrap pending.
             Window(b, 0, 24, 75, 79);
             At(b, 0, 75);
           },
       .input = "abcde\t",
       .cells = {{.row = 1, .column = 75, .text = std::string(4, '\0')}},
       .cursor_row = 1,
       .cursor_column = 79,
       .pending_wrap = true},
  });
}

// The string goes through the engine, so CR LF and the colour sequence act instead of being
// stored: the text lands on row 1 and the closing CR LF puts the cursor on row 2.
TEST(PrintTest, PrintStringInterpretsSequences) {
  ConsoleBench b;
  PrintString(b.sys, testing::Bytes("\r\n" ESC "[41m Input file name is wrong     \r\n"));
  EXPECT_EQ(b.Text(1, 0, 26), " Input file name is wrong ");
  EXPECT_EQ(b.video.At(1, 1).attr, 0x40);
  EXPECT_EQ(b.sys.console.cursor.row, 2);
  EXPECT_EQ(b.sys.console.cursor.column, 0);
}

// The result tells how the text ended: 0 when the terminator was met, 1 when the count ran out
// first. The terminator itself is not written, which is why each expected text carries one blank
// after the last written byte.
TEST(PrintTest, PrintCountedRawUpTo80) {
  struct Row {
    const char* text;
    int count;
    int result;
    const char* shown;
    int column;
  } rows[] = {
      // Raw: CR is a cell; the text stops at "|".
      {.text = "ab\rcd|ef", .count = 10, .result = 0, .shown = "ab\rcd ", .column = 5},
      {.text = "abcdef", .count = 3, .result = 1, .shown = "abc ", .column = 3},
      {.text = "|abc", .count = 5, .result = 0, .shown = " ", .column = 0},
      {.text = "abc", .count = 0, .result = 1, .shown = " ", .column = 0},
  };
  for (const Row& row : rows) {
    ConsoleBench b;
    EXPECT_EQ(PrintCounted(b.sys, testing::Bytes(row.text), '|', row.count), row.result)
        << row.text;
    EXPECT_EQ(b.Text(0, 0, static_cast<int>(std::string(row.shown).size())), row.shown);
    EXPECT_EQ(b.sys.console.cursor.column, row.column);
  }
}

// From column 77 there is room for a, b and c; d then overwrites c in column 79, and row 4 stays
// blank. The terminator is 0, the string's own end, so the result is 0 although the count allows
// 80.
TEST(PrintTest, PrintCountedRawNeitherWrapsNorLeavesTheScreen) {
  ConsoleBench b;
  SetCursor(b.sys, 3, 77);
  EXPECT_EQ(PrintCounted(b.sys, testing::Bytes("abcd"), 0, 80), 0);
  EXPECT_EQ(b.Text(3, 77, 3), "abd");  // the last column takes what passes it
  EXPECT_EQ(b.Text(4, 0, 1), " ");
  EXPECT_EQ(b.sys.console.cursor.row, 3);
  EXPECT_EQ(b.sys.console.cursor.column, 79);
}

// With a count above 80, ESC [32m takes no cells but sets bright green, 0Ah, and the q's wrap: 80
// on row 0 and 10 on row 1. The second text continues at row 1, column 10.
TEST(PrintTest, PrintCountedAbove80GoesThroughTheEngine) {
  ConsoleBench b;
  const std::string text = ESC "[32m" + std::string(90, 'q') + "|";
  EXPECT_EQ(PrintCounted(b.sys, testing::Bytes(text.c_str()), '|', 200), 0);
  EXPECT_EQ(b.Text(1, 0, 11), std::string(10, 'q') + " ");
  EXPECT_EQ(b.video.At(1, 0).attr, 0x0A);
  // 81 bytes printed before the terminator is reached.
  const std::string longer = std::string(85, 'r') + "|";
  // The count ends inside the 85 r's, so the terminator is not reached and the result is 1. At 81
  // it is just high enough for the text to go through the engine and wrap.
  EXPECT_EQ(PrintCounted(b.sys, testing::Bytes(longer.c_str()), '|', 81), 1);
  EXPECT_EQ(b.Text(2, 0, 12), std::string(11, 'r') + " ");  // 70 on row 1, 11 wrapped
  EXPECT_EQ(b.sys.console.cursor.row, 2);
  EXPECT_EQ(b.sys.console.cursor.column, 11);
}

}  // namespace
}  // namespace kvt
