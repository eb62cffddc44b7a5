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

const std::string k80 = Repeat('a', 80);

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
  // 81 bytes printed before the terminator is reached.
  const std::string longer = std::string(85, 'r') + "|";
  EXPECT_EQ(PrintCounted(b.sys, testing::Bytes(longer.c_str()), '|', 81), 1);
  EXPECT_EQ(b.Text(2, 0, 12), std::string(11, 'r') + " ");  // 70 on row 1, 11 wrapped
  EXPECT_EQ(b.sys.console.cursor.row, 2);
  EXPECT_EQ(b.sys.console.cursor.column, 11);
}

}  // namespace
}  // namespace kvt
