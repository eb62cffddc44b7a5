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
      {"44;31m", 0x40},  // 44 sets reverse; 31 replaces
                         // only the colour: red
                         // background
      {"7;32m", 0x20},
      {"1;2;345m", 0x0C},
      {"31;>m", 0x0C},
      {";;;;;;44;m", 0x10},
      {";;;;;;;44m", 0x0F},
  };
  for (const ColourCase& c : cases) {
    ConsoleBench b;
    b.Feed(ESC "[31m");  // a colour that a sequence left unchanged would keep
    b.Feed(std::string(ESC "[") + c.sequence + "x");
    EXPECT_EQ(b.sys.console.current_attribute, c.attribute) << c.sequence;
    EXPECT_EQ(b.video.At(0, 0).attr, c.attribute) << c.sequence;
  }
}

TEST(TerminalOutputTest, ColourSequencesStartFromWhite) {
  ConsoleBench b;
  b.Feed(ESC "[31m" ESC "[1mx");
  EXPECT_EQ(b.video.At(0, 0).attr, 0x0F);
}

TEST(TerminalOutputTest, ReverseBackgroundIsBrightWhenSet) {
  ConsoleBench b;
  b.sys.startup.bright_background = true;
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

}  // namespace
}  // namespace kvt
