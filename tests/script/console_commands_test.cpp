// The console commands that read the keyboard into registers, clear the
// window, place the cursor and choose the colour; in check mode each only
// reads its operand.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "script/script_bench.h"

namespace kvt::testing {
namespace {

// A bench with a WM register W and an M register N declared.
struct ConsoleBench {
  ScriptBench b;

  // W is the first WMEM and N the first MEM of the program, which is why the accessors below use
  // index 0.
  ConsoleBench() {
    b.Add("WMEM", "W");
    b.Add("MEM", "N");
  }
  void SetWm(const std::string& text) {
    auto& wm = b.sys.script.registers.wm[0];
    // Clearing the whole register ends the new text with a zero, even when the old text was
    // longer. The text must be shorter than the register for that zero to remain.
    wm.fill(0);
    for (std::size_t i = 0; i < text.size(); ++i) wm[i] = static_cast<std::uint8_t>(text[i]);
  }
  std::string Wm() const {
    return reinterpret_cast<const char*>(b.sys.script.registers.wm[0].data());
  }
  std::uint16_t& M() { return b.sys.script.registers.m[0]; }
  // All four edges belong to the window, so columns 10 to 20 are eleven columns.
  void Window(int top, int bottom, int left, int right) {
    b.sys.console.active_window =
        WindowRect{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(bottom),
                   static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(right)};
  }
};

// Tests with a single scenario use the inherited bench directly. Table tests build a local
// ConsoleBench for each row, so no cursor position, screen text or program line carries over to
// the next row.
struct ConsoleTest : ::testing::Test, ConsoleBench {};

// An escape is #, a number and an underscore: #66_ becomes B and #H41_ becomes A. What does not
// form a byte, such as #999_ or #0x#_, is stored as typed. The number after the register limits
// the input, with 0 giving 40 characters and 100 giving 79.
TEST_F(ConsoleTest, InputwmStoresTheTypedLineWithItsEscapesAsBytes) {
  struct Case {
    const char* operand;
    // Without the C option this text is dropped. With it the input starts from the old text,
    // control bytes written as escapes: "ab" and a CR appear as "ab#13_" and turn back into a CR
    // when stored. A width of 4 cuts that to "ab#1", which is no longer an escape and stays text.
    const char* before;  // the register's text when the command starts
    std::string typed;
    std::string stored;
    std::string shown;  // row 0 afterwards
  };
  const Case cases[] = {
      {.operand = "W", .before = "old", .typed = "A#66_C", .stored = "ABC", .shown = "A#66_C"},
      {.operand = "W", .before = "", .typed = "A#999_", .stored = "A#999_", .shown = "A#999_"},
      {.operand = "W",
       .before = "",
       .typed = "#H41_#0x#_",
       .stored = "A#0x#_",
       .shown = "#H41_#0x#_"},
      {.operand = "W,5", .before = "", .typed = "abcdefg", .stored = "abcde", .shown = "abcde"},
      {.operand = "W,0",
       .before = "",
       .typed = std::string(45, 'x'),
       .stored = std::string(40, 'x'),
       .shown = std::string(40, 'x')},
      {.operand = "W,100",
       .before = "",
       .typed = std::string(85, 'y'),
       .stored = std::string(79, 'y'),
       .shown = std::string(79, 'y')},
      {.operand = "W,C", .before = "ab\r", .typed = "", .stored = "ab\r", .shown = "ab#13_"},
      {.operand = "W,4,c", .before = "ab\r", .typed = "", .stored = "ab#1", .shown = "ab#1"},
      {.operand = "W,10,C", .before = "go", .typed = "ne", .stored = "gone", .shown = "gone"},
  };
  for (const Case& c : cases) {
    // The parentheses make the first addition involve a std::string; two C strings cannot be
    // added.
    SCOPED_TRACE(c.operand + (" " + c.typed));
    ConsoleBench t;
    t.SetWm(c.before);
    // The keys are queued first because the command reads the whole line within one call.
    t.b.keyboard.Type(c.typed);
    t.b.keyboard.Type(kKeyEnter);
    EXPECT_EQ(t.b.Call(t.b.Add("INPUTWM", c.operand)), 0);
    EXPECT_EQ(t.Wm(), c.stored);
    EXPECT_EQ(t.b.Row(0), c.shown);
    EXPECT_EQ(t.b.sys.console.cursor.row, 1) << "a line end follows the input";
    EXPECT_EQ(t.b.sys.console.cursor.column, 0);
  }
}

TEST_F(ConsoleTest, InputwmRefusesAFaultyOperandWithoutReadingKeys) {
  // N is declared but holds a number, so it is refused like the undeclared X. The width must come
  // before the C, and nothing may follow a complete operand.
  for (const char* operand :
       {"", "X", "N", "W,", "W,C,5", "W,5,D", "W,5,C,", "W,CC", "W,5x", "W,100000", "W;"}) {
    SCOPED_TRACE(operand);
    ConsoleBench t;
    t.SetWm("kept");
    const int i = t.b.Add("INPUTWM", operand);
    EXPECT_EQ(t.b.Call(i, true), 1) << "the check pass";
    EXPECT_EQ(t.b.Call(i), 1);
    EXPECT_EQ(t.Wm(), "kept");
  }
}

// A number must be plain digits up to 65535; an empty line counts as 0. Anything else, such as a
// letter, a sign, a space or 65536, clears the field and asks again.
TEST_F(ConsoleTest, InputmAsksAgainAtTheSamePlaceUntilItIsANumber) {
  struct Case {
    std::string typed;  // lines, each ended by CR
    int asked;          // how many times the input was asked
    std::uint16_t stored;
  };
  const Case cases[] = {
      {.typed = "42", .asked = 1, .stored = 42},
      {.typed = "65535", .asked = 1, .stored = 65535},
      {.typed = "", .asked = 1, .stored = 0},
      {.typed = "00007", .asked = 1, .stored = 7},
      {.typed = "12a\r34", .asked = 2, .stored = 34},
      {.typed = "65536\r99999\r9", .asked = 3, .stored = 9},
      {.typed = "-1\r 2\r2", .asked = 3, .stored = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ConsoleBench t;
    // No row stores 555, so a register left untouched would be noticed.
    t.M() = 555;
    // This moves the cursor to column 2, where the input field has to begin.
    t.b.Feed("ab");
    int asked = 1;
    // The count is raised while the keys are queued, before the command runs, so the callback
    // already sees the row's total. In a row that asks again, each Enter must therefore be taken
    // on row 0, including the accepted one, whose line end follows later.
    t.b.keyboard.on_take = [&](int, std::uint16_t key) {
      if (key != kKeyEnter) return;
      if (asked > 1) {
        EXPECT_EQ(t.b.sys.console.cursor.row, 0) << "asked again on the same row";
      }
    };
    for (char ch : c.typed) {
      if (ch == '\r') {
        t.b.keyboard.Type(kKeyEnter);
        ++asked;
      } else {
        // Going through an unsigned byte keeps a character above 7Fh from being sign-extended into
        // the high byte of the key code.
        t.b.keyboard.Type(static_cast<std::uint16_t>(static_cast<std::uint8_t>(ch)));
      }
    }
    t.b.keyboard.Type(kKeyEnter);
    EXPECT_EQ(t.b.Call(t.b.Add("INPUTM", "N")), 0);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(t.M(), c.stored);
    // An input accepted too early would leave the later lines in the queue.
    EXPECT_EQ(t.b.keyboard.left(), 0U);
    EXPECT_EQ(t.b.sys.console.cursor.row, 1);
    EXPECT_EQ(t.b.sys.console.cursor.column, 0);
    EXPECT_EQ(t.b.Row(0).substr(0, 2), "ab") << "the input starts at the cursor";
    // Without a CR rfind gives npos, and npos + 1 wraps to 0, so the whole typed text is taken.
    const std::string last = c.typed.substr(c.typed.rfind('\r') + 1);
    EXPECT_EQ(t.b.Row(0), "ab" + last) << "only the accepted input shows in the field";
  }
}

TEST_F(ConsoleTest, InputmWithEscStoresZeroAndTakesAtMostFiveCharacters) {
  M() = 77;
  b.keyboard.Type("12");
  b.keyboard.Type(kKeyEsc);
  EXPECT_EQ(b.Call(b.Add("INPUTM", "N")), 0);
  // ESC discards the typed 12 as well as the former 77.
  EXPECT_EQ(M(), 0);
  EXPECT_EQ(b.sys.console.cursor.row, 1);

  b.keyboard.Type("1234567");
  b.keyboard.Type(kKeyEnter);
  EXPECT_EQ(b.Call(b.Add("INPUTM", "N")), 0);
  // The field holds five characters, so 6 and 7 never reach the number.
  EXPECT_EQ(M(), 12345);
  EXPECT_GT(b.speaker.beeps(), 0) << "the characters beyond the field are refused";

  for (const char* operand : {"", "W", "UNKNOWN"}) {
    SCOPED_TRACE(operand);
    EXPECT_EQ(b.Call(b.Add("INPUTM", operand)), 1);
  }
}

TEST_F(ConsoleTest, ClsClearsOnlyTheCurrentWindow) {
  b.FillTerminal();
  // Row 2 lies directly above the window, where an edge wrong by one would show first.
  const std::string outside = b.Row(2);
  ASSERT_FALSE(outside.empty());
  Window(3, 6, 10, 20);
  EXPECT_EQ(b.Call(b.Add("CLS")), 0);
  for (int row = 3; row <= 6; ++row) {
    // Cleared cells hold zero bytes, not spaces.
    EXPECT_EQ(b.Text(row, 10, 11), std::string(11, '\0')) << row;
    EXPECT_EQ(b.Attr(row, 15), kNormalAttribute);
  }
  EXPECT_EQ(b.Row(2), outside);
  EXPECT_NE(b.Text(3, 0, 10), std::string(10, '\0')) << "left of the window is kept";
  // The cursor ends at the window's top left corner, not the screen's.
  EXPECT_EQ(b.sys.console.cursor.row, 3);
  EXPECT_EQ(b.sys.console.cursor.column, 10);
}

// The operands count from 1 and refer to the screen, not to the window, which only limits the
// result. In the window of rows 4 to 9 and columns 20 to 39, #7;#H1E gives row 6 and column 29,
// while #1;#1 is pulled to 4 and 20. A zero stays at the first position instead of wrapping below
// it.
TEST_F(ConsoleTest, LocateKeepsTheCursorInsideTheCurrentWindow) {
  struct Case {
    const char* operand;
    WindowRect window;
    int row;  // counted from 0
    int column;
  };
  const Case cases[] = {
      {.operand = "#30;#100", .window = {0, 23, 0, 79}, .row = 23, .column = 79},
      {.operand = "#1;#1", .window = {0, 23, 0, 79}, .row = 0, .column = 0},
      {.operand = "#5;#7", .window = {0, 23, 0, 79}, .row = 4, .column = 6},
      {.operand = "#0;#0", .window = {0, 23, 0, 79}, .row = 0, .column = 0},
      {.operand = "#1;#1", .window = {4, 9, 20, 39}, .row = 4, .column = 20},
      {.operand = "#11;#41", .window = {4, 9, 20, 39}, .row = 9, .column = 39},
      {.operand = "#7;#H1E", .window = {4, 9, 20, 39}, .row = 6, .column = 29},
      {.operand = "N;N", .window = {0, 23, 0, 79}, .row = 11, .column = 11},
      {.operand = "N;#2", .window = {0, 23, 0, 79}, .row = 11, .column = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    ConsoleBench t;
    t.M() = 12;
    t.b.sys.console.active_window = c.window;
    EXPECT_EQ(t.b.Call(t.b.Add("LOCATE", c.operand)), 0);
    EXPECT_EQ(t.b.sys.console.cursor.row, c.row);
    EXPECT_EQ(t.b.sys.console.cursor.column, c.column);
  }
}

TEST_F(ConsoleTest, LocateNeedsTwoValuesSeparatedBySemicolon) {
  // Both halves must be numbers or M registers: W holds text, X is undeclared and 70000 exceeds 16
  // bits.
  for (const char* operand : {"", "#3", "#3,#4", "#3;", "W;#4", "#3;X", "#70000;#1", "#3#4"}) {
    SCOPED_TRACE(operand);
    ConsoleBench t;
    const int i = t.b.Add("LOCATE", operand);
    EXPECT_EQ(t.b.Call(i, true), 1) << "the check pass";
    EXPECT_EQ(t.b.Call(i), 1);
  }
}

TEST_F(ConsoleTest, ColorSetsTheBrightColourOnBlackFromADigitOrARegister) {
  struct Case {
    const char* operand;
    std::uint16_t m;
    int error;
    // The number is ten times the digit. Only the first digit after # counts, so #75 gives 70, and
    // only the low byte of a register, so 0x0103 gives 30.
    int colour = 0;  // the colour number it sets, when it does
    // The check pass, which sees a register's name and not its value.
    int check_error = error;
  };
  const Case cases[] = {
      {.operand = "#2", .m = 0, .error = 0, .colour = 20},
      {.operand = "#0", .m = 0, .error = 0, .colour = 0},
      {.operand = "#75", .m = 0, .error = 0, .colour = 70},
      {.operand = "#6xyz", .m = 0, .error = 0, .colour = 60},
      {.operand = "N", .m = 4, .error = 0, .colour = 40},
      {.operand = "N", .m = 0x0103, .error = 0, .colour = 30},
      {.operand = "N", .m = 8, .error = 1, .check_error = 0},
      {.operand = "#8", .m = 0, .error = 1},
      {.operand = "#", .m = 0, .error = 1},
      {.operand = "#x", .m = 0, .error = 1},
      {.operand = "", .m = 0, .error = 1},
      {.operand = "W", .m = 0, .error = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    ConsoleBench t;
    t.M() = c.m;
    const std::uint8_t before = t.b.sys.console.current_attribute;
    const int i = t.b.Add("COLOR", c.operand);
    EXPECT_EQ(t.b.Call(i, true), c.check_error) << "the check pass";
    EXPECT_EQ(t.b.sys.console.current_attribute, before);
    EXPECT_EQ(t.b.Call(i), c.error);
    if (c.error != 0) {
      EXPECT_EQ(t.b.sys.console.current_attribute, before);
      continue;
    }
    // A second bench sets the colour directly, so the expected attribute comes from the screen
    // code and is not spelled out here.
    ConsoleBench expected;
    SetColourNumber(expected.b.sys, static_cast<std::uint8_t>(c.colour), 1);
    EXPECT_EQ(t.b.sys.console.current_attribute, expected.b.sys.console.current_attribute);
    EXPECT_EQ(t.b.sys.console.program_colour, expected.b.sys.console.program_colour);
  }
}

TEST_F(ConsoleTest, LprnwmChecksItsRegisterAndDoesNothingElse) {
  b.FillTerminal();
  SetWm("printed");
  const ScreenSnapshot before = b.Snapshot();
  EXPECT_EQ(b.Call(b.Add("LPRNWM", "W")), 0);
  // Text behind the name is ignored here, whereas INPUTWM refuses the same operand.
  EXPECT_EQ(b.Call(b.Add("LPRNWM", "W;")), 0);
  ExpectSameScreen(before, b.Snapshot());
  EXPECT_EQ(b.Call(b.Add("LPRNWM", "N")), 1);
  EXPECT_EQ(b.Call(b.Add("LPRNWM", "")), 1);
}

TEST_F(ConsoleTest, InCheckModeNothingIsShownReadOrChanged) {
  b.FillTerminal();
  SetWm("kept");
  M() = 3;
  Window(2, 10, 5, 60);
  const ScreenSnapshot before = b.Snapshot();
  // These two keys are bait for the commands that would read the keyboard if they ran.
  b.keyboard.Type("9");
  b.keyboard.Type(kKeyEnter);
  // The first pair is spelled out so that the list's element type can be deduced; the bare braces
  // after it take on that type.
  for (const auto& [keyword, operand] : {std::pair{"CLS", ""},
                                         {"LOCATE", "#3;N"},
                                         {"COLOR", "#5"},
                                         {"COLOR", "N"},
                                         {"LPRNWM", "W;"},
                                         {"INPUTWM", "W,10,C"},
                                         {"INPUTM", "N"},
                                         {"BLSET", "W"}}) {
    SCOPED_TRACE(keyword);
    EXPECT_EQ(b.Call(b.Add(keyword, operand), true), 0);
  }
  ExpectSameScreen(before, b.Snapshot());
  EXPECT_EQ(b.keyboard.left(), 2U) << "no key was read";
  EXPECT_EQ(Wm(), "kept");
  EXPECT_EQ(M(), 3);
}

}  // namespace
}  // namespace kvt::testing
