#include "console/terminal_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "console/screen.h"

namespace kvt {
namespace {

using testing::ConsoleBench;

// Expected cells: text from (row, column) on, and the attribute of each of
// those cells unless attr is -1.
struct Cells {
  int row;
  int column;
  std::string text;
  int attr = -1;
};

struct EngineCase {
  const char* name;
  std::function<void(ConsoleBench&)> setup;  // may be empty
  std::string input;
  std::vector<Cells> cells;
  int row;
  int column;
  bool pending_wrap = false;
  int kanji_mode = 0;
  int attribute = 0x0F;  // CurrentAttribute afterwards
};

std::string Repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}
const std::string k80 = Repeat('a', 80);

void Window(ConsoleBench& b, int top, int bottom, int left, int right) {
  b.sys.console.active_window =
      WindowRect{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(bottom),
                 static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(right)};
}

void RunCases(const std::vector<EngineCase>& cases) {
  for (const EngineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleBench b;
    if (c.setup) c.setup(b);
    b.Feed(c.input);
    for (const Cells& cells : c.cells) {
      EXPECT_EQ(b.Text(cells.row, cells.column, static_cast<int>(cells.text.size())), cells.text)
          << "at " << cells.row << "," << cells.column;
      if (cells.attr >= 0) {
        for (std::size_t i = 0; i < cells.text.size(); ++i) {
          EXPECT_EQ(b.video.At(cells.row, cells.column + static_cast<int>(i)).attr, cells.attr)
              << "attribute at " << cells.row << "," << cells.column + i;
        }
      }
    }
    const ConsoleState& con = b.sys.console;
    EXPECT_EQ(con.cursor.row, c.row);
    EXPECT_EQ(con.cursor.column, c.column);
    EXPECT_EQ(b.video.GetCursorPosition().row, c.row) << "hardware cursor";
    EXPECT_EQ(b.video.GetCursorPosition().column, c.column) << "hardware cursor";
    EXPECT_EQ(con.pending_wrap, c.pending_wrap);
    EXPECT_EQ(con.kanji_mode, c.kanji_mode);
    EXPECT_EQ(con.current_attribute, c.attribute);
    EXPECT_EQ(con.escape_count, 0) << "a sequence is still open";
    EXPECT_EQ(con.pending_lead, 0) << "a lead byte is still pending";
  }
}

void At(ConsoleBench& b, int row, int column) {
  SetCursor(b.sys, row, column);
}

TEST(TerminalOutputTest, DeferredWrap) {
  RunCases({
      {"80 characters stop on the margin", nullptr, k80, {{0, 0, k80, 0x0F}}, 0, 79, true},
      {"the 81st goes to the next row", nullptr, k80 + "b", {{0, 79, "a"}, {1, 0, "b"}}, 1, 1},
      {"CR LF after 80: next row, not one further",
       nullptr,
       k80 + "\r\nb",
       {{1, 0, "b "}, {2, 0, " "}},
       1,
       1},
      {"LF alone keeps the pending wrap", nullptr, k80 + "\n", {{1, 79, " "}}, 1, 79, true},
      {"LF alone, then a character two rows on",
       nullptr,
       k80 + "\nb",
       {{1, 0, Repeat(' ', 80)}, {2, 0, "b"}},
       2,
       1},
      {"with NoWrap the margin column is overwritten",
       [](ConsoleBench& b) { b.sys.console.no_wrap = true; },
       k80 + "bc",
       {{0, 78, "ac"}, {1, 0, " "}},
       0,
       79,
       true},
      {"wrap inside a narrow window",
       [](ConsoleBench& b) {
         Window(b, 3, 5, 10, 19);
         At(b, 3, 10);
       },
       "0123456789XY",
       {{3, 10, "0123456789"}, {4, 10, "XY"}, {3, 20, " "}},
       4,
       12},
      {"wrap at the window bottom scrolls it",
       [](ConsoleBench& b) {
         Window(b, 0, 1, 0, 79);
         b.FillRow(0, 'z');
         At(b, 1, 0);
       },
       k80 + "b",
       {{0, 0, k80}, {1, 0, "b", 0x0F}, {1, 1, "   ", 0x07}},
       1,
       1},
      {"a cursor moved off the margin drops the pending wrap",
       nullptr,
       k80 + "\x08"
             "b",
       {{0, 78, "ba"}, {1, 0, " "}},
       0,
       79},
  });
}

TEST(TerminalOutputTest, DoubleByteCharacters) {
  // 亜 is 889Fh in Shift-JIS, 3021h in JIS; あ is 82A0h, 2422h.
  RunCases({
      {"a kanji at column 79 moves to the next row",
       [](ConsoleBench& b) { At(b, 0, 79); },
       "\x88\x9F",
       {{0, 79, " "}, {1, 0, "\x88\x9F"}},
       1,
       2},
      {"a kanji at column 78 fills the row and waits",
       [](ConsoleBench& b) { At(b, 0, 78); },
       "\x88\x9F",
       {{0, 78, "\x88\x9F"}, {1, 0, " "}},
       0,
       79,
       true},
      {"a kanji at 79 wraps also with NoWrap",
       [](ConsoleBench& b) {
         b.sys.console.no_wrap = true;
         At(b, 0, 79);
       },
       "\x88\x9F",
       {{1, 0, "\x88\x9F"}},
       1,
       2},
      {"a kanji after LF on the margin still wraps",
       nullptr,
       k80 + "\n\x88\x9F",
       {{1, 79, " "}, {2, 0, "\x88\x9F"}},
       2,
       2},
      {"a lead byte takes LF as its trail", nullptr, "\x88\nx", {{0, 0, "\x88\nx"}}, 0, 3},
      {"a lead byte takes ESC as its trail",
       nullptr,
       "\xE0" ESC "[31m",
       {{0, 0, "\xE0\x1b[31m"}},
       0,
       6},
      {"half-width katakana and 80h are single",
       nullptr,
       "\xB1\xDF\x80\xA0",
       {{0, 0, "\xB1\xDF\x80\xA0"}},
       0,
       4},
      {"SingleByteMode writes 81h to FFh alone",
       nullptr,
       ESC ")3\x88\x9F" ESC ")0\x88\x9F",
       {{0, 0, "\x88\x9F\x88\x9F"}},
       0,
       4},
      {"JIS pairs become Shift-JIS",
       nullptr,
       ESC "$B0!$\"",
       {{0, 0, "\x88\x9F\x82\xA0"}},
       0,
       4,
       false,
       1},
      {"ESC $ @ is JIS too", nullptr, ESC "$@0!", {{0, 0, "\x88\x9F"}}, 0, 2, false, 1},
      {"KanjiMode 1 ends with a blank, which is written",
       nullptr,
       ESC "$B0! 0!",
       {{0, 0, "\x88\x9F 0!"}},
       0,
       5},
      {"LF and CR do not end KanjiMode 1",
       nullptr,
       ESC "$B\r\n0!",
       {{1, 0, "\x88\x9F"}},
       1,
       2,
       false,
       1},
      {"in KanjiMode a Shift-JIS lead ends the mode and is single",
       nullptr,
       ESC "$B\x88"
           "0",
       {{0, 0,
         "\x88"
         "0"}},
       0,
       2},
      {"ESC ( B returns to Shift-JIS", nullptr, ESC "$B" ESC "(B0!", {{0, 0, "0!"}}, 0, 2},
      {"ESC K is KanjiMode 2", nullptr, ESC "K0!", {{0, 0, "\x88\x9F"}}, 0, 2, false, 2},
      {"ESC H ends KanjiMode 2", nullptr, ESC "K" ESC "H0!", {{0, 0, "0!"}}, 0, 2},
      {"ESC $ with another byte is Shift-JIS", nullptr, ESC "K" ESC "$x0", {{0, 0, "0"}}, 0, 1},
      {"an invalid JIS trail is written as received",
       nullptr,
       ESC "$B0\n",
       {{0, 0, "0\n"}},
       0,
       2,
       false,
       1},
  });
}

TEST(TerminalOutputTest, ControlCodes) {
  RunCases({
      {"NUL is a cell", nullptr, std::string("a\0b", 3), {{0, 0, std::string("a\0b", 3)}}, 0, 3},
      {"DEL and other control bytes are cells",
       nullptr,
       "\x7F\x01\x1F",
       {{0, 0, "\x7F\x01\x1F"}},
       0,
       3},
      {"LF at the bottom scrolls and keeps the column",
       [](ConsoleBench& b) {
         Window(b, 0, 23, 0, 79);
         b.FillRow(1, 'z');
         b.FillRow(23, 'y');
         b.FillRow(24, 'x');
         At(b, 23, 5);
       },
       "\n",
       {{0, 0, "zzz"}, {22, 0, "yyy"}, {23, 0, "   ", 0x07}, {24, 0, "xxx"}},
       23,
       5},
      {"CR to the left margin",
       [](ConsoleBench& b) {
         Window(b, 0, 24, 7, 79);
         At(b, 2, 30);
       },
       "\r",
       {},
       2,
       7},
      {"0Ch moves right", [](ConsoleBench& b) { At(b, 1, 1); }, "\x0C", {}, 1, 2},
      {"0Ch at the margin goes to the next line",
       [](ConsoleBench& b) { At(b, 1, 79); },
       "\x0C",
       {},
       2,
       0},
      {"0Ch at the margin with NoWrap stays",
       [](ConsoleBench& b) {
         b.sys.console.no_wrap = true;
         At(b, 1, 79);
       },
       "\x0C",
       {},
       1,
       79},
      {"0Ch beyond the margin comes back to it",
       [](ConsoleBench& b) {
         Window(b, 0, 24, 0, 39);
         b.sys.console.no_wrap = true;
         At(b, 1, 60);
       },
       "\x0C",
       {},
       1,
       39},
      {"BS moves left without erasing",
       [](ConsoleBench& b) { At(b, 1, 1); },
       "x\x08",
       {{1, 1, "x"}},
       1,
       1},
      {"BS at the left margin goes up to the right margin",
       [](ConsoleBench& b) { At(b, 1, 0); },
       "\x08",
       {},
       0,
       79},
      {"BS at the top left does nothing", nullptr, "\x08", {}, 0, 0},
      {"0Bh goes up, not past the top", [](ConsoleBench& b) { At(b, 1, 4); }, "\x0B\x0B", {}, 0, 4},
      {"1Eh homes to the window",
       [](ConsoleBench& b) {
         Window(b, 3, 9, 4, 70);
         At(b, 8, 8);
       },
       "\x1E",
       {},
       3,
       4},
      {"1Ah clears the window",
       [](ConsoleBench& b) {
         Window(b, 2, 3, 0, 79);
         b.FillRow(2, 'z');
         b.FillRow(4, 'y');
         At(b, 3, 3);
       },
       "\x1A",
       {{2, 0, std::string(80, '\0'), 0x0F}, {4, 0, "y", 0x07}},
       2,
       0},
  });
}

TEST(TerminalOutputTest, Tab) {
  RunCases({
      {"TAB to the next stop blanks the cells passed",
       [](ConsoleBench& b) {
         b.FillRow(0, 'z', 0x1E);
         At(b, 0, 3);
       },
       "\t",
       {{0, 0, "zzz", 0x1E}, {0, 3, std::string(5, '\0'), 0x1E}, {0, 8, "z"}},
       0,
       8},
      {"TAB at column 75 blanks 75 to 78 and waits on 79",
       [](ConsoleBench& b) {
         b.FillRow(0, 'z');
         At(b, 0, 75);
       },
       "\t",
       {{0, 74, "z"}, {0, 75, std::string(4, '\0')}, {0, 79, "z"}},
       0,
       79,
       true},
      {"TAB with a pending wrap on the margin starts the next line",
       nullptr,
       k80 + "\t",
       {{1, 0, std::string(8, '\0')}},
       1,
       8},
      {"stops count on the absolute column",
       [](ConsoleBench& b) {
         Window(b, 0, 24, 5, 79);
         At(b, 0, 5);
       },
       "\t",
       {},
       0,
       8},
      {"in a narrow window TAB waits on the margin",
       [](ConsoleBench& b) {
         Window(b, 0, 24, 0, 5);
         At(b, 0, 2);
       },
       "\t",
       {{0, 2, std::string(3, '\0')}},
       0,
       5,
       true},
      {"in a narrow window a wrapped TAB stays on screen",
       [](ConsoleBench& b) {
         Window(b, 0, 24, 75, 79);
         At(b, 0, 75);
       },
       "abcde\t",
       {{1, 75, std::string(4, '\0')}},
       1,
       79,
       true},
  });
}

TEST(TerminalOutputTest, EscapeSequences) {
  RunCases({
      {"ESC [ r ; c H is absolute and clamped into the window",
       [](ConsoleBench& b) { Window(b, 10, 20, 0, 79); },
       ESC "[5;10H",
       {},
       10,
       9},
      {"ESC [ H and ESC [ 0 ; 0 f are the top left",
       [](ConsoleBench& b) { At(b, 5, 5); },
       ESC "[H"
           "a" ESC "[0;0f",
       {{0, 0, "a"}},
       0,
       0},
      {"ESC [ r ; c H below the window",
       [](ConsoleBench& b) { Window(b, 10, 20, 5, 60); },
       ESC "[25;80H",
       {},
       20,
       60},
      {"ESC = 25h 30h addresses row 5, column 16", nullptr, ESC "=\x25\x30", {}, 5, 16},
      {"ESC = takes bytes below 20h as 20h",
       [](ConsoleBench& b) { At(b, 4, 4); },
       ESC "=\x01\x05",
       {},
       0,
       0},
      {"ESC = clamps into the window",
       [](ConsoleBench& b) { Window(b, 2, 6, 3, 9); },
       ESC "=\x7F\x7F",
       {},
       6,
       9},
      {"a CSI aborted by CR loses the CR",
       [](ConsoleBench& b) { At(b, 3, 5); },
       ESC "[2\rx",
       {{3, 5, "x"}},
       3,
       6},
      {"a second ESC inside a CSI is lost", nullptr, ESC "[" ESC "[31mx", {{0, 0, "[31mx"}}, 0, 5},
      {"blanks inside a CSI are ignored", nullptr, ESC "[ 3 1 m", {}, 0, 0, false, 0, 0x0C},
      {"the 14th collected byte ends the sequence",
       nullptr,
       ESC "[" + Repeat('1', 13) + "mx",
       {{0, 0, "x "}},
       0,
       1},
      {"11 parameter bytes are still taken",
       nullptr,
       ESC "[31m" ESC "[;;;;;;32;;;m",
       {},
       0,
       0,
       false,
       0,
       0x0A},
      {"12 parameter bytes make the sequence ignored",
       nullptr,
       ESC "[31m" ESC "[;;;;;;32;;;;m",
       {},
       0,
       0,
       false,
       0,
       0x0C},
      {"ESC [ n A stops at the window top",
       [](ConsoleBench& b) {
         Window(b, 3, 20, 0, 79);
         At(b, 10, 7);
       },
       ESC "[2A" ESC "[A" ESC "[0A",
       {},
       6,
       7},
      {"ESC [ 99 A",
       [](ConsoleBench& b) {
         Window(b, 3, 20, 0, 79);
         At(b, 10, 7);
       },
       ESC "[99A",
       {},
       3,
       7},
      {"ESC [ n B stops at the window bottom",
       [](ConsoleBench& b) {
         Window(b, 3, 20, 0, 79);
         At(b, 10, 7);
       },
       ESC "[B" ESC "[50B",
       {},
       20,
       7},
      {"ESC [ n C stops at the right margin",
       [](ConsoleBench& b) {
         Window(b, 0, 24, 0, 39);
         At(b, 1, 30);
       },
       ESC "[5C" ESC "[C" ESC "[20C",
       {},
       1,
       39},
      {"ESC [ n D stops at the left margin",
       [](ConsoleBench& b) {
         Window(b, 0, 24, 10, 39);
         At(b, 1, 30);
       },
       ESC "[5D" ESC "[D" ESC "[40D",
       {},
       1,
       10},
      {"a three-digit count is ignored",
       [](ConsoleBench& b) { At(b, 10, 10); },
       ESC "[100A",
       {},
       10,
       10},
      {"other bytes in the parameters are ignored",
       [](ConsoleBench& b) { At(b, 10, 10); },
       ESC "[?2A" ESC "[2:1B",
       {},
       10,
       10},
      {"ESC [ s and ESC [ u keep position and attribute",
       [](ConsoleBench& b) { At(b, 2, 3); },
       ESC "[31m" ESC "[s" ESC "[m" ESC "[20;20H" ESC "[u",
       {},
       2,
       3,
       false,
       0,
       0x0C},
      {"ESC [ 0 s saves nothing",
       [](ConsoleBench& b) { At(b, 2, 3); },
       ESC "[0s" ESC "[20;20H" ESC "[u",
       {},
       0,
       0},
      {"ESC [ u restores outside the window as saved",
       [](ConsoleBench& b) { At(b, 20, 3); },
       ESC "[s"
           "\x1E",
       {},
       0,
       0},
      {"unknown ESC bytes are swallowed", nullptr, ESC "Zx" ESC "~y", {{0, 0, "xy"}}, 0, 2},
      {"ESC D is a line feed", [](ConsoleBench& b) { At(b, 2, 3); }, ESC "D", {}, 3, 3},
      {"ESC E goes to the next line", [](ConsoleBench& b) { At(b, 2, 3); }, ESC "E", {}, 3, 0},
      {"ESC E with NoWrap stays on the margin",
       [](ConsoleBench& b) {
         b.sys.console.no_wrap = true;
         At(b, 2, 3);
       },
       ESC "E",
       {},
       2,
       79},
      {"ESC M goes up a row", [](ConsoleBench& b) { At(b, 2, 3); }, ESC "M", {}, 1, 3},
      {"ESC M at the top scrolls down",
       [](ConsoleBench& b) {
         Window(b, 1, 3, 0, 79);
         b.FillRow(1, 'z');
         b.FillRow(3, 'y');
         b.FillRow(2, 'w');
         b.FillRow(4, 'x');
         At(b, 1, 6);
       },
       ESC "M",
       {{1, 0, "   ", 0x07}, {2, 0, "zzz"}, {3, 0, "www"}, {4, 0, "xxx"}},
       1,
       6},
      {"ESC * clears the window",
       [](ConsoleBench& b) {
         b.FillRow(3, 'z');
         At(b, 3, 3);
       },
       ESC "*",
       {{3, 0, std::string(80, '\0'), 0x0F}},
       0,
       0},
      {"EscapesOff shows ESC [ 3 1 m as 31m",
       [](ConsoleBench& b) { b.sys.console.escapes_off = true; },
       ESC "[31m",
       {{0, 0, "31m", 0x0F}},
       0,
       3},
      {"EscapesOff still honours the kanji shifts",
       [](ConsoleBench& b) { b.sys.console.escapes_off = true; },
       ESC "$B0!" ESC "(B" ESC "K",
       {{0, 0, "\x88\x9F"}},
       0,
       2,
       false,
       2},
      {"EscapesOff swallows ESC = and its introducer only",
       [](ConsoleBench& b) { b.sys.console.escapes_off = true; },
       ESC "=%0",
       {{0, 0, "%0"}},
       0,
       2},
  });
}

TEST(TerminalOutputTest, EraseAndLines) {
  auto filled = [](int row, int column) {
    return [=](ConsoleBench& b) {
      Window(b, 2, 5, 10, 69);
      for (int r = 0; r < 8; ++r) b.FillRow(r, static_cast<char>('a' + r), 0x1E);
      At(b, row, column);
    };
  };
  const std::string z10(10, '\0');
  RunCases({
      {"ESC [ J erases to the end of the window",
       filled(3, 20),
       ESC "[J",
       {{2, 10, "ccc"},
        {3, 19, "d"},
        {3, 20, std::string(50, '\0'), 0x0F},
        {3, 70, "d"},
        {4, 9, "e"},
        {4, 10, std::string(60, '\0')},
        {5, 10, std::string(60, '\0')},
        {6, 10, "g"}},
       3,
       20,
       false,
       0,
       0x0F},
      {"ESC [ 1 J erases from the start of the window",
       filled(3, 20),
       ESC "[1J",
       {{1, 10, "b"},
        {2, 9, "c"},
        {2, 10, std::string(60, '\0'), 0x0F},
        {3, 10, std::string(11, '\0')},
        {3, 21, "d"},
        {4, 10, "e"}},
       3,
       20},
      {"ESC [ 2 J clears the window",
       filled(3, 20),
       ESC "[2J",
       {{2, 10, std::string(60, '\0')}, {5, 10, std::string(60, '\0')}, {6, 10, "g"}, {1, 10, "b"}},
       2,
       10},
      {"ESC [ K erases to the right margin",
       filled(3, 20),
       ESC "[K",
       {{3, 19, "d"}, {3, 20, std::string(50, '\0'), 0x0F}, {3, 70, "d"}, {4, 20, "e"}},
       3,
       20},
      {"ESC [ 1 K erases from the left margin",
       filled(3, 20),
       ESC "[1K",
       {{3, 9, "d"}, {3, 10, std::string(11, '\0'), 0x0F}, {3, 21, "d"}},
       3,
       20},
      {"ESC [ 2 K erases the row within the margins",
       filled(3, 20),
       ESC "[2K",
       {{3, 9, "d"}, {3, 10, std::string(60, '\0')}, {3, 70, "d"}},
       3,
       20},
      {"ESC [ 3 J to 9 K do nothing", filled(3, 20), ESC "[3J" ESC "[9K", {{3, 10, "ddd"}}, 3, 20},
      {"ESC [ 12 K and ESC [ ; K are ignored",
       filled(3, 20),
       ESC "[12K" ESC "[;K",
       {{3, 20, "ddd"}},
       3,
       20},
      {"ESC [ 2 L inserts two lines",
       filled(3, 20),
       ESC "[2L",
       {{2, 10, "ccc"},
        {3, 10, std::string(60, ' '), 0x07},
        {4, 10, std::string(60, ' ')},
        {5, 10, "ddd"},
        {6, 10, "ggg"},
        {3, 9, "d"}},
       3,
       10},
      {"ESC [ M deletes a line",
       filled(3, 20),
       ESC "[M",
       {{3, 10, "eee"}, {4, 10, "fff"}, {5, 10, std::string(60, ' '), 0x07}, {6, 10, "g"}},
       3,
       10},
      {"ESC [ 50 M deletes the rest",
       filled(3, 20),
       ESC "[50M",
       {{2, 10, "ccc"}, {3, 10, std::string(60, ' ')}, {5, 10, std::string(60, ' ')}},
       3,
       10},
      {"ESC [ M on the bottom row does nothing", filled(5, 20), ESC "[M", {{5, 10, "fff"}}, 5, 20},
      {"ESC [ L on the bottom row blanks it",
       filled(5, 20),
       ESC "[L",
       {{4, 10, "eee"}, {5, 10, std::string(60, ' '), 0x07}, {5, 9, "f"}, {6, 10, "g"}},
       5,
       10},
      {"ESC [ > 5 h hides and ESC [ > 5 l shows the cursor", nullptr, ESC "[>5h", {}, 0, 0},
  });
}

struct ColourCase {
  const char* sequence;
  std::uint8_t attribute;
};

TEST(TerminalOutputTest, ColourParameters) {
  const ColourCase cases[] = {
      {"m", 0x0F},
      {"0m", 0x0F},
      {"1m", 0x0F},
      {"31m", 0x0C},
      {"2;4;5m", 0x0F},
      {"3;6;9;15m", 0x0F},
      {"7m", 0x70},
      {"8m", 0x0F},
      {"16m", 0x0F},
      {"7;8m", 0x70},
      {"17m", 0x0C},
      {"18m", 0x09},
      {"19m", 0x0D},
      {"20m", 0x0A},
      {"21m", 0x0E},
      {"22m", 0x0B},
      {"23m", 0x0F},
      {"24m", 0x09},
      {"29m", 0x0C},
      {"30m", 0x08},
      {"32m", 0x0A},
      {"33m", 0x0E},
      {"34m", 0x09},
      {"35m", 0x0D},
      {"36m", 0x0B},
      {"37m", 0x0F},
      {"38m", 0x08},
      {"39m", 0x0C},
      {"40m", 0x00},
      {"41m", 0x40},
      {"44m", 0x10},
      {"47m", 0x70},
      {"99m", 0x40},
      {"31;44m", 0x10},
      {"44;31m", 0x0C | 0x00},
      {"7;32m", 0x20},
      {"1;2;345m", 0x0C},
      {"31;>m", 0x0C},
      {";;;;;;44;m", 0x10},
      {";;;;;;;44m", 0x0F},
  };
  // "44;31m": 44 sets reverse, 31 replaces only the colour: red background.
  for (const ColourCase& c : cases) {
    ConsoleBench b;
    b.Feed(ESC "[31m");  // a colour that a sequence left unchanged would keep
    b.Feed(std::string(ESC "[") + c.sequence + "x");
    const std::uint8_t expected = std::string(c.sequence) == "44;31m" ? 0x40 : c.attribute;
    EXPECT_EQ(b.sys.console.current_attribute, expected) << c.sequence;
    EXPECT_EQ(b.video.At(0, 0).attr, expected) << c.sequence;
  }
}

TEST(TerminalOutputTest, ColourSequencesStartFromWhite) {
  ConsoleBench b;
  b.Feed(ESC "[31m" ESC "[1mx");
  EXPECT_EQ(b.video.At(0, 0).attr, 0x0F);
}

TEST(TerminalOutputTest, ReverseBackgroundIsBrightWhenSet) {
  ConsoleBench b;
  b.sys.console.settings.bright_background = true;
  b.Feed(ESC "[44m");
  EXPECT_EQ(b.sys.console.current_attribute, 0x90);
  b.Feed(ESC "[32m");
  EXPECT_EQ(b.sys.console.current_attribute, 0x0A);
}

TEST(TerminalOutputTest, CursorVisibility) {
  ConsoleBench b;
  b.Feed(ESC "[>5h");
  EXPECT_TRUE(b.sys.console.cursor_hidden);
  EXPECT_FALSE(b.video.CursorVisible());
  b.Feed(ESC "[>1l" ESC "[5l" ESC "[>l");
  EXPECT_TRUE(b.sys.console.cursor_hidden);
  b.Feed(ESC "[>5l");
  EXPECT_FALSE(b.sys.console.cursor_hidden);
  EXPECT_TRUE(b.video.CursorVisible());
}

TEST(TerminalOutputTest, ModesSurviveClearWindow) {
  ConsoleBench b;
  b.Feed(ESC "$B" ESC ")3" ESC
             "[33m"
             "\x1A");
  EXPECT_EQ(b.sys.console.kanji_mode, 1);
  EXPECT_TRUE(b.sys.console.single_byte_mode);
  EXPECT_EQ(b.sys.console.current_attribute, 0x0E);
}

TEST(PrintTest, PrintStringInterpretsSequences) {
  ConsoleBench b;
  PrintString(b.sys, testing::Bytes("\r\n" ESC "[41m Input file name is wrong     \r\n"));
  EXPECT_EQ(b.Text(1, 0, 26), " Input file name is wrong ");
  EXPECT_EQ(b.video.At(1, 1).attr, 0x40);
  EXPECT_EQ(b.sys.console.cursor.row, 2);
  EXPECT_EQ(b.sys.console.cursor.column, 0);
}

TEST(PrintTest, PrintCountedRawUpTo80) {
  struct Row {
    const char* text;
    int count;
    int result;
    const char* shown;
    int column;
  } rows[] = {
      {"ab\rcd|ef", 10, 0, "ab\rcd ", 5},  // raw: CR is a cell; stops at "|"
      {"abcdef", 3, 1, "abc ", 3},
      {"|abc", 5, 0, " ", 0},
      {"abc", 0, 1, " ", 0},
  };
  for (const Row& row : rows) {
    ConsoleBench b;
    EXPECT_EQ(PrintCounted(b.sys, testing::Bytes(row.text), '|', row.count), row.result)
        << row.text;
    EXPECT_EQ(b.Text(0, 0, static_cast<int>(std::string(row.shown).size())), row.shown);
    EXPECT_EQ(b.sys.console.cursor.column, row.column);
  }
}

TEST(PrintTest, PrintCountedRawNeitherWrapsNorLeavesTheScreen) {
  ConsoleBench b;
  SetCursor(b.sys, 3, 77);
  EXPECT_EQ(PrintCounted(b.sys, testing::Bytes("abcd"), 0, 80), 0);
  EXPECT_EQ(b.Text(3, 77, 3), "abd");  // the last column takes what passes it
  EXPECT_EQ(b.Text(4, 0, 1), " ");
  EXPECT_EQ(b.sys.console.cursor.row, 3);
  EXPECT_EQ(b.sys.console.cursor.column, 79);
}

TEST(PrintTest, PrintCountedAbove80GoesThroughTheEngine) {
  ConsoleBench b;
  const std::string text = ESC "[32m" + std::string(90, 'q') + "|";
  EXPECT_EQ(PrintCounted(b.sys, testing::Bytes(text.c_str()), '|', 200), 0);
  EXPECT_EQ(b.Text(1, 0, 11), std::string(10, 'q') + " ");
  EXPECT_EQ(b.video.At(1, 0).attr, 0x0A);
  EXPECT_EQ(PrintCounted(b.sys, testing::Bytes("0123456789"), '|', 81), 1);
}

}  // namespace
}  // namespace kvt
