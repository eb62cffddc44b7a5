/*
 * Pins down what the terminal engine does with escape sequences: cursor movement, erasing,
 * inserting and deleting lines, colours, cursor visibility and the modes that a clear must keep.
 * The two large tests hand their tables to RunCases, which gives each case its own bench, so no
 * case sees what an earlier one left behind. The colour table has a loop of its own because each
 * row needs a known colour before the tested sequence. The expected values record exact behaviour,
 * including which bytes a broken-off sequence swallows and which ones then print as text.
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

// Addresses count from one on the whole screen and are then pulled into the window: 5;10 is row 4,
// column 9, and a window that starts at row 10 makes it row 10. ESC = takes one byte for each
// coordinate, less 20h: 25h gives row 5 and 30h column 16, while 7Fh gives 95 and stops at the
// window's edge. A three-digit count, or a byte such as ? or a colon, makes a movement do nothing;
// the unmoved cursor also shows that none of its bytes were printed.
TEST(TerminalOutputTest, EscapeSequences) {
  // ESC is a literal of its own, which keeps the hex escape from taking in a following D or E as
  // another digit. The length limit is tried from both sides: six semicolons, 32 and three
  // semicolons are 11 parameter bytes and give 0x0A, while one more semicolon leaves the red 0x0C
  // set just before. In the case with 13 digits the m is the 14th byte: it is swallowed with the
  // rest, and only the x prints.
  RunCases({
      {.name = "ESC [ r ; c H is absolute and clamped into the window",
       .setup = [](ConsoleBench& b) { Window(b, 10, 20, 0, 79); },
       .input = ESC "[5;10H",
       .cursor_row = 10,
       .cursor_column = 9},
      {.name = "ESC [ H and ESC [ 0 ; 0 f are the top left",
       .setup = [](ConsoleBench& b) { At(b, 5, 5); },
       .input = ESC "[H"
                    "a" ESC "[0;0f",
       .cells = {{.row = 0, .column = 0, .text = "a"}},
       .cursor_row = 0,
       .cursor_column = 0},
      {.name = "ESC [ r ; c H below the window",
       .setup = [](ConsoleBench& b) { Window(b, 10, 20, 5, 60); },
       .input = ESC "[25;80H",
       .cursor_row = 20,
       .cursor_column = 60},
      {.name = "ESC = 25h 30h addresses row 5, column 16",
       .input = ESC "=\x25\x30",
       .cursor_row = 5,
       .cursor_column = 16},
      {.name = "ESC = takes bytes below 20h as 20h",
       .setup = [](ConsoleBench& b) { At(b, 4, 4); },
       .input = ESC "=\x01\x05",
       .cursor_row = 0,
       .cursor_column = 0},
      {.name = "ESC = clamps into the window",
       .setup = [](ConsoleBench& b) { Window(b, 2, 6, 3, 9); },
       .input = ESC "=\x7F\x7F",
       .cursor_row = 6,
       .cursor_column = 9},
      {.name = "a CSI aborted by CR loses the CR",
       .setup = [](ConsoleBench& b) { At(b, 3, 5); },
       .input = ESC "[2\rx",
       .cells = {{.row = 3, .column = 5, .text = "x"}},
       .cursor_row = 3,
       .cursor_column = 6},
      {.name = "a second ESC inside a CSI is lost",
       .input = ESC "[" ESC "[31mx",
       .cells = {{.row = 0, .column = 0, .text = "[31mx"}},
       .cursor_row = 0,
       .cursor_column = 5},
      {.name = "blanks inside a CSI are ignored",
       .input = ESC "[ 3 1 m",
       .cursor_row = 0,
       .cursor_column = 0,
       .attribute = 0x0C},
      {.name = "the 14th collected byte ends the sequence",
       .input = ESC "[" + Repeat('1', 13) + "mx",
       .cells = {{.row = 0, .column = 0, .text = "x "}},
       .cursor_row = 0,
       .cursor_column = 1},
      {.name = "11 parameter bytes are still taken",
       .input = ESC "[31m" ESC "[;;;;;;32;;;m",
       .cursor_row = 0,
       .cursor_column = 0,
       .attribute = 0x0A},
      {.name = "12 parameter bytes make the sequence ignored",
       .input = ESC "[31m" ESC "[;;;;;;32;;;;m",
       .cursor_row = 0,
       .cursor_column = 0,
       .attribute = 0x0C},
      {.name = "ESC [ n A stops at the window top",
       .setup =
           [](ConsoleBench& b) {
             // A count of 0 moves one row, like a missing count: 10 - 2 - 1 - 1 = 6.
             Window(b, 3, 20, 0, 79);
             At(b, 10, 7);
           },
       .input = ESC "[2A" ESC "[A" ESC "[0A",
       .cursor_row = 6,
       .cursor_column = 7},
      {.name = "ESC [ 99 A",
       .setup =
           [](ConsoleBench& b) {
             // 99 is the largest count of two digits; 10 - 99 is held at the window's top, row 3.
             Window(b, 3, 20, 0, 79);
             At(b, 10, 7);
           },
       .input = ESC "[99A",
       .cursor_row = 3,
       .cursor_column = 7},
      {.name = "ESC [ n B stops at the window bottom",
       .setup =
           [](ConsoleBench& b) {
             // Row 10 + 1 = 11, and 50 more would be 61, so the cursor is held at row 20.
             Window(b, 3, 20, 0, 79);
             At(b, 10, 7);
           },
       .input = ESC "[B" ESC "[50B",
       .cursor_row = 20,
       .cursor_column = 7},
      {.name = "ESC [ n C stops at the right margin",
       .setup =
           [](ConsoleBench& b) {
             // Column 30 + 5 + 1 = 36, and 20 more would be 56, so the cursor is held at the
             // window's margin, 39, well short of the screen's.
             Window(b, 0, 24, 0, 39);
             At(b, 1, 30);
           },
       .input = ESC "[5C" ESC "[C" ESC "[20C",
       .cursor_row = 1,
       .cursor_column = 39},
      {.name = "ESC [ n D stops at the left margin",
       .setup =
           [](ConsoleBench& b) {
             // Column 30 - 5 - 1 = 24, and 40 less would be negative, so the cursor is held at 10.
             Window(b, 0, 24, 10, 39);
             At(b, 1, 30);
           },
       .input = ESC "[5D" ESC "[D" ESC "[40D",
       .cursor_row = 1,
       .cursor_column = 10},
      {.name = "a three-digit count is ignored",
       .setup = [](ConsoleBench& b) { At(b, 10, 10); },
       .input = ESC "[100A",
       .cursor_row = 10,
       .cursor_column = 10},
      {.name = "other bytes in the parameters are ignored",
       .setup = [](ConsoleBench& b) { At(b, 10, 10); },
       .input = ESC "[?2A" ESC "[2:1B",
       .cursor_row = 10,
       .cursor_column = 10},
      {.name = "ESC [ s and ESC [ u keep position and attribute",
       .setup = [](ConsoleBench& b) { At(b, 2, 3); },
       .input = ESC "[31m" ESC "[s" ESC "[m" ESC "[20;20H" ESC "[u",
       .cursor_row = 2,
       .cursor_column = 3,
       .attribute = 0x0C},
      {.name = "ESC [ 0 s saves nothing",
       .setup = [](ConsoleBench& b) { At(b, 2, 3); },
       .input = ESC "[0s" ESC "[20;20H" ESC "[u",
       .cursor_row = 0,
       .cursor_column = 0},
      {.name = "ESC [ u restores outside the window as saved",
       .setup = [](ConsoleBench& b) { At(b, 20, 3); },
       .input = ESC "[s"
                    "\x1E",
       .cursor_row = 0,
       .cursor_column = 0},
      {.name = "unknown ESC bytes are swallowed",
       .input = ESC "Zx" ESC "~y",
       .cells = {{.row = 0, .column = 0, .text = "xy"}},
       .cursor_row = 0,
       .cursor_column = 2},
      {.name = "ESC D is a line feed",
       .setup = [](ConsoleBench& b) { At(b, 2, 3); },
       .input = ESC "D",
       .cursor_row = 3,
       .cursor_column = 3},
      {.name = "ESC E goes to the next line",
       .setup = [](ConsoleBench& b) { At(b, 2, 3); },
       .input = ESC "E",
       .cursor_row = 3,
       .cursor_column = 0},
      {.name = "ESC E with NoWrap stays on the margin",
       .setup =
           [](ConsoleBench& b) {
             // With this flag ESC E stays on row 2 and ends on the right margin, where it would
             // otherwise reach row 3, column 0.
             b.sys.console.no_wrap = true;
             At(b, 2, 3);
           },
       .input = ESC "E",
       .cursor_row = 2,
       .cursor_column = 79},
      {.name = "ESC M goes up a row",
       .setup = [](ConsoleBench& b) { At(b, 2, 3); },
       .input = ESC "M",
       .cursor_row = 1,
       .cursor_column = 3},
      {.name = "ESC M at the top scrolls down",
       .setup =
           [](ConsoleBench& b) {
             Window(b, 1, 3, 0, 79);
             // Each row has its own letter, so the result shows where it went: z moves from row 1
             // to 2, w from 2 to 3, and the y of row 3 drops out.
             b.FillRow(1, 'z');
             b.FillRow(3, 'y');
             b.FillRow(2, 'w');
             // Row 4 lies just below the window, and its x must survive the scroll.
             b.FillRow(4, 'x');
             At(b, 1, 6);
           },
       .input = ESC "M",
       .cells = {{.row = 1, .column = 0, .text = "   ", .attr = 0x07},
                 {.row = 2, .column = 0, .text = "zzz"},
                 {.row = 3, .column = 0, .text = "www"},
                 {.row = 4, .column = 0, .text = "xxx"}},
       .cursor_row = 1,
       .cursor_column = 6},
      {.name = "ESC * clears the window",
       .setup =
           [](ConsoleBench& b) {
             // The clear must replace these letters with zero cells of attribute 0x0F, which
             // differ from the blanks of 0x07 that scrolling brings in.
             b.FillRow(3, 'z');
             At(b, 3, 3);
           },
       .input = ESC "*",
       .cells = {{.row = 3, .column = 0, .text = std::string(80, '\0'), .attr = 0x0F}},
       .cursor_row = 0,
       .cursor_column = 0},
      {.name = "EscapesOff shows ESC [ 3 1 m as 31m",
       .setup = [](ConsoleBench& b) { b.sys.console.escapes_off = true; },
       .input = ESC "[31m",
       .cells = {{.row = 0, .column = 0, .text = "31m", .attr = 0x0F}},
       .cursor_row = 0,
       .cursor_column = 3},
      {.name = "EscapesOff still honours the kanji shifts",
       .setup = [](ConsoleBench& b) { b.sys.console.escapes_off = true; },
       .input = ESC "$B0!" ESC "(B" ESC "K",
       .cells = {{.row = 0, .column = 0, .text = "\x88\x9F"}},
       .cursor_row = 0,
       .cursor_column = 2,
       .kanji_mode = 2},
      {.name = "EscapesOff swallows ESC = and its introducer only",
       .setup = [](ConsoleBench& b) { b.sys.console.escapes_off = true; },
       .input = ESC "=%0",
       .cells = {{.row = 0, .column = 0, .text = "%0"}},
       .cursor_row = 0,
       .cursor_column = 2},
  });
}

// The window here is smaller than the screen on all four sides, so that an operation reaching too
// far shows up. Cells at columns 9 and 70 and in rows 1 and 6 are neighbours just outside it and
// must keep their letters.
TEST(TerminalOutputTest, EraseAndLines) {
  auto filled = [](int row, int column) {
    // The setup runs only later, inside RunCases, when row and column of the outer call are gone;
    // they have to be captured by value.
    return [=](ConsoleBench& b) {
      Window(b, 2, 5, 10, 69);
      // Row 3 is filled with d, row 4 with e and so on, which tells a moved row from one that
      // stayed. Attribute 0x1E differs from both 0x0F and 0x07, so a cell that was not rewritten
      // cannot pass for an erased or inserted one.
      for (int r = 0; r < 8; ++r) b.FillRow(r, static_cast<char>('a' + r), 0x1E);
      At(b, row, column);
    };
  };
  const std::string z10(10, '\0');
  // The window is 60 columns wide, 10 to 69. The cursor's own cell is erased in both directions:
  // from column 20 to the right margin are 50 cells, from the left margin to column 20 are 11.
  // Erasing writes zero cells with 0x0F; inserted and deleted lines leave blanks with 0x07.
  // Erasing keeps the cursor, except that ESC [ 2 J sends it to the window's corner. Inserting and
  // deleting put it on the left margin, but a delete on the bottom row does nothing and leaves it
  // at column 20.
  RunCases({
      {.name = "ESC [ J erases to the end of the window",
       .setup = filled(3, 20),
       .input = ESC "[J",
       .cells = {{.row = 2, .column = 10, .text = "ccc"},
                 {.row = 3, .column = 19, .text = "d"},
                 {.row = 3, .column = 20, .text = std::string(50, '\0'), .attr = 0x0F},
                 {.row = 3, .column = 70, .text = "d"},
                 {.row = 4, .column = 9, .text = "e"},
                 {.row = 4, .column = 10, .text = std::string(60, '\0')},
                 {.row = 5, .column = 10, .text = std::string(60, '\0')},
                 {.row = 6, .column = 10, .text = "g"}},
       .cursor_row = 3,
       .cursor_column = 20},
      {.name = "ESC [ 1 J erases from the start of the window",
       .setup = filled(3, 20),
       .input = ESC "[1J",
       .cells = {{.row = 1, .column = 10, .text = "b"},
                 {.row = 2, .column = 9, .text = "c"},
                 {.row = 2, .column = 10, .text = std::string(60, '\0'), .attr = 0x0F},
                 {.row = 3, .column = 10, .text = std::string(11, '\0')},
                 {.row = 3, .column = 21, .text = "d"},
                 {.row = 4, .column = 10, .text = "e"}},
       .cursor_row = 3,
       .cursor_column = 20},
      {.name = "ESC [ 2 J clears the window",
       .setup = filled(3, 20),
       .input = ESC "[2J",
       .cells = {{.row = 2, .column = 10, .text = std::string(60, '\0')},
                 {.row = 5, .column = 10, .text = std::string(60, '\0')},
                 {.row = 6, .column = 10, .text = "g"},
                 {.row = 1, .column = 10, .text = "b"}},
       .cursor_row = 2,
       .cursor_column = 10},
      {.name = "ESC [ K erases to the right margin",
       .setup = filled(3, 20),
       .input = ESC "[K",
       .cells = {{.row = 3, .column = 19, .text = "d"},
                 {.row = 3, .column = 20, .text = std::string(50, '\0'), .attr = 0x0F},
                 {.row = 3, .column = 70, .text = "d"},
                 {.row = 4, .column = 20, .text = "e"}},
       .cursor_row = 3,
       .cursor_column = 20},
      {.name = "ESC [ 1 K erases from the left margin",
       .setup = filled(3, 20),
       .input = ESC "[1K",
       .cells = {{.row = 3, .column = 9, .text = "d"},
                 {.row = 3, .column = 10, .text = std::string(11, '\0'), .attr = 0x0F},
                 {.row = 3, .column = 21, .text = "d"}},
       .cursor_row = 3,
       .cursor_column = 20},
      {.name = "ESC [ 2 K erases the row within the margins",
       .setup = filled(3, 20),
       .input = ESC "[2K",
       .cells = {{.row = 3, .column = 9, .text = "d"},
                 {.row = 3, .column = 10, .text = std::string(60, '\0')},
                 {.row = 3, .column = 70, .text = "d"}},
       .cursor_row = 3,
       .cursor_column = 20},
      {.name = "ESC [ 3 J to 9 K do nothing",
       .setup = filled(3, 20),
       .input = ESC "[3J" ESC "[9K",
       .cells = {{.row = 3, .column = 10, .text = "ddd"}},
       .cursor_row = 3,
       .cursor_column = 20},
      {.name = "ESC [ 12 K and ESC [ ; K are ignored",
       .setup = filled(3, 20),
       .input = ESC "[12K" ESC "[;K",
       .cells = {{.row = 3, .column = 20, .text = "ddd"}},
       .cursor_row = 3,
       .cursor_column = 20},
      {.name = "ESC [ 2 L inserts two lines",
       .setup = filled(3, 20),
       .input = ESC "[2L",
       .cells = {{.row = 2, .column = 10, .text = "ccc"},
                 {.row = 3, .column = 10, .text = std::string(60, ' '), .attr = 0x07},
                 {.row = 4, .column = 10, .text = std::string(60, ' ')},
                 {.row = 5, .column = 10, .text = "ddd"},
                 {.row = 6, .column = 10, .text = "ggg"},
                 {.row = 3, .column = 9, .text = "d"}},
       .cursor_row = 3,
       .cursor_column = 10},
      {.name = "ESC [ M deletes a line",
       .setup = filled(3, 20),
       .input = ESC "[M",
       .cells = {{.row = 3, .column = 10, .text = "eee"},
                 {.row = 4, .column = 10, .text = "fff"},
                 {.row = 5, .column = 10, .text = std::string(60, ' '), .attr = 0x07},
                 {.row = 6, .column = 10, .text = "g"}},
       .cursor_row = 3,
       .cursor_column = 10},
      {.name = "ESC [ 50 M deletes the rest",
       .setup = filled(3, 20),
       .input = ESC "[50M",
       .cells = {{.row = 2, .column = 10, .text = "ccc"},
                 {.row = 3, .column = 10, .text = std::string(60, ' ')},
                 {.row = 5, .column = 10, .text = std::string(60, ' ')}},
       .cursor_row = 3,
       .cursor_column = 10},
      {.name = "ESC [ M on the bottom row does nothing",
       .setup = filled(5, 20),
       .input = ESC "[M",
       .cells = {{.row = 5, .column = 10, .text = "fff"}},
       .cursor_row = 5,
       .cursor_column = 20},
      {.name = "ESC [ L on the bottom row blanks it",
       .setup = filled(5, 20),
       .input = ESC "[L",
       .cells = {{.row = 4, .column = 10, .text = "eee"},
                 {.row = 5, .column = 10, .text = std::string(60, ' '), .attr = 0x07},
                 {.row = 5, .column = 9, .text = "f"},
                 {.row = 6, .column = 10, .text = "g"}},
       .cursor_row = 5,
       .cursor_column = 10},
  });
}

struct ColourCase {
  // What follows ESC [, with the closing m.
  const char* sequence;
  // Expected both as the current attribute and in the cell printed next.
  std::uint8_t attribute;
};

// A plain colour goes into the low digit with the bright bit 8 set, so 34 gives 0x09. Once reverse
// is on, the colour goes into the high digit without that bit, so 44 gives 0x10. Parameters 40 and
// up switch reverse on themselves, as 7 does. Parameters that mean nothing here, such as 2, 4 or
// 15, still leave white, because the sequence as a whole was accepted.
TEST(TerminalOutputTest, ColourParameters) {
  // Colours 16 to 23 have an order of their own: 17 is red but 18 is blue. From 24 on the last
  // digit decides, with 8 acting as 0 and 9 as 1: 38 equals 30, 39 equals 31, and 99 equals 41.
  // The last two rows mark the limit of seven parameters: after six semicolons 44 is the seventh
  // and counts, after seven it is the eighth and is passed over, which leaves white.
  const ColourCase cases[] = {
      {.sequence = "m", .attribute = 0x0F},
      {.sequence = "0m", .attribute = 0x0F},
      {.sequence = "1m", .attribute = 0x0F},
      {.sequence = "31m", .attribute = 0x0C},
      {.sequence = "2;4;5m", .attribute = 0x0F},
      {.sequence = "3;6;9;15m", .attribute = 0x0F},
      {.sequence = "7m", .attribute = 0x70},
      {.sequence = "8m", .attribute = 0x0F},
      {.sequence = "16m", .attribute = 0x0F},
      {.sequence = "7;8m", .attribute = 0x70},
      {.sequence = "17m", .attribute = 0x0C},
      {.sequence = "18m", .attribute = 0x09},
      {.sequence = "19m", .attribute = 0x0D},
      {.sequence = "20m", .attribute = 0x0A},
      {.sequence = "21m", .attribute = 0x0E},
      {.sequence = "22m", .attribute = 0x0B},
      {.sequence = "23m", .attribute = 0x0F},
      {.sequence = "24m", .attribute = 0x09},
      {.sequence = "29m", .attribute = 0x0C},
      {.sequence = "30m", .attribute = 0x08},
      {.sequence = "32m", .attribute = 0x0A},
      {.sequence = "33m", .attribute = 0x0E},
      {.sequence = "34m", .attribute = 0x09},
      {.sequence = "35m", .attribute = 0x0D},
      {.sequence = "36m", .attribute = 0x0B},
      {.sequence = "37m", .attribute = 0x0F},
      {.sequence = "38m", .attribute = 0x08},
      {.sequence = "39m", .attribute = 0x0C},
      {.sequence = "40m", .attribute = 0x00},
      {.sequence = "41m", .attribute = 0x40},
      {.sequence = "44m", .attribute = 0x10},
      {.sequence = "47m", .attribute = 0x70},
      {.sequence = "99m", .attribute = 0x40},
      {.sequence = "31;44m", .attribute = 0x10},
      // 44 sets reverse; 31 replaces only the colour: a red background.
      {.sequence = "44;31m", .attribute = 0x40},
      {.sequence = "7;32m", .attribute = 0x20},
      {.sequence = "1;2;345m", .attribute = 0x0C},
      {.sequence = "31;>m", .attribute = 0x0C},
      {.sequence = ";;;;;;44;m", .attribute = 0x10},
      {.sequence = ";;;;;;;44m", .attribute = 0x0F},
  };
  for (const ColourCase& c : cases) {
    ConsoleBench b;
    b.Feed(ESC "[31m");  // a colour that a sequence left unchanged would keep
    // The x prints one character in the new colour. It would land in another column, and the cell
    // check would fail, if part of the sequence were printed too.
    b.Feed(std::string(ESC "[") + c.sequence + "x");
    // For "1;2;345m" the expected 0x0C is the red from before: the three-digit parameter voids the
    // whole sequence, including the return to white.
    EXPECT_EQ(b.sys.console.current_attribute, c.attribute) << c.sequence;
    EXPECT_EQ(b.video.At(0, 0).attr, c.attribute) << c.sequence;
  }
}

TEST(TerminalOutputTest, ColourSequencesStartFromWhite) {
  ConsoleBench b;
  // Parameter 1 sets no colour itself, so the white x shows that the red was dropped at the start
  // of the second sequence.
  b.Feed(ESC "[31m" ESC "[1mx");
  EXPECT_EQ(b.video.At(0, 0).attr, 0x0F);
}

// The flag adds 80h to a reversed attribute: blue on 44 becomes 0x90 where the colour table
// expects 0x10.
TEST(TerminalOutputTest, ReverseBackgroundIsBrightWhenSet) {
  ConsoleBench b;
  b.sys.startup.bright_background = true;
  b.Feed(ESC "[44m");
  EXPECT_EQ(b.sys.console.current_attribute, 0x90);
  // Reverse does not carry over into the next sequence, so green is a plain 0x0A again, with no
  // trace of the bright background.
  b.Feed(ESC "[32m");
  EXPECT_EQ(b.sys.console.current_attribute, 0x0A);
}

TEST(TerminalOutputTest, CursorVisibility) {
  ConsoleBench b;
  // Here h hides the cursor and l shows it. The engine's flag and the video memory's cursor are
  // both checked, as they are separate states that must change together.
  b.Feed(ESC "[>5h");
  EXPECT_TRUE(b.sys.console.cursor_hidden);
  EXPECT_FALSE(b.video.CursorVisible());
  // None of these may show the cursor: the first has the wrong number, the second lacks the >, and
  // the third has no number.
  b.Feed(ESC "[>1l" ESC "[5l" ESC "[>l");
  EXPECT_TRUE(b.sys.console.cursor_hidden);
  b.Feed(ESC "[>5l");
  EXPECT_FALSE(b.sys.console.cursor_hidden);
  EXPECT_TRUE(b.video.CursorVisible());
}

TEST(TerminalOutputTest, ModesSurviveClearWindow) {
  ConsoleBench b;
  // Three modes are set before the clear: kanji mode by ESC $B, single-byte mode by ESC )3 and
  // yellow by 33. Byte 1Ah then clears the window and must leave all of them as they are.
  b.Feed(ESC "$B" ESC ")3" ESC
             "[33m"
             "\x1A");
  EXPECT_EQ(b.sys.console.kanji_mode, 1);
  EXPECT_TRUE(b.sys.console.single_byte_mode);
  EXPECT_EQ(b.sys.console.current_attribute, 0x0E);
}

}  // namespace
}  // namespace kvt
