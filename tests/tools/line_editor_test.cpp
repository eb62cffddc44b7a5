// The one-line editor in the running terminal: the edit row under the
// terminal, keys that edit the line or send it, the escapes that stand for
// control bytes, the bytes the peer gets, and the terminal's screen while
// the editor is open and after it closes.
#include "tools/line_editor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "core/terminal_loop.h"
#include "script/script_bench.h"
#include "widgets/dialog_bench.h"

namespace kvt::testing {
namespace {

constexpr std::uint16_t kKeyF8 = 0x4200;
constexpr int kEditRow = 23;
constexpr std::uint8_t kEditAttribute = 0x30;    // black on cyan
constexpr std::uint8_t kCursorAttribute = 0x10;  // black on blue

// The loop's turns until it finds nothing to do: keys, the line going out
// and received text all handled.
void Turns(DialogBench& b) {
  for (int i = 0; i < 5000 && TerminalTurn(b.sys); ++i) {
  }
}

void Press(DialogBench& b, std::string_view keys) {
  b.keyboard.Type(keys);
  Turns(b);
}

void Press(DialogBench& b, std::uint16_t key) {
  b.keyboard.Type(key);
  Turns(b);
}

// What the peer got: the transmitter is given time to empty.
std::string Sent(DialogBench& b) {
  b.machine.WaitUntil(b.clock.Now() + 50 * host::kMilli);
  return b.line.SentText();
}

// The row's attributes, as one character per cell: 'e' the edit row's,
// 'c' the block cursor's, '?' any other.
std::string EditRowColours(const DialogBench& b) {
  std::string out;
  for (int c = 0; c < kScreenColumns; ++c) {
    const std::uint8_t a = b.Attr(kEditRow, c);
    out += a == kEditAttribute ? 'e' : a == kCursorAttribute ? 'c' : '?';
  }
  return out;
}

std::string CursorAt(int column) {
  std::string colours(kScreenColumns, 'e');
  colours[static_cast<std::size_t>(column)] = 'c';
  return colours;
}

TEST(LineEditorTest, OpeningMovesTheTextUpARowAndDrawsTheEditRowUnderIt) {
  DialogBench b;
  b.FillTerminal();  // cursor at row 11, column 33, green on blue
  const std::string last_row = b.Row(23);
  const std::string row_five = b.Row(5);
  const std::uint8_t attribute = b.sys.console.current_attribute;
  OpenLineEditor(b.sys);

  EXPECT_TRUE(LineEditorOpen(b.sys));
  EXPECT_EQ(b.Row(22), last_row);
  EXPECT_EQ(b.Row(4), row_five);
  EXPECT_EQ(b.Row(kEditRow), "");
  EXPECT_EQ(EditRowColours(b), CursorAt(0));
  EXPECT_EQ(b.Text(24, 0, 3), "===");  // the row under the terminal is not touched

  // The terminal goes on where its text now stands, in the rows above.
  const ConsoleState& con = b.sys.console;
  EXPECT_EQ(con.cursor.row, 10);
  EXPECT_EQ(con.cursor.column, 33);
  EXPECT_EQ(con.current_attribute, attribute);
  EXPECT_FALSE(con.cursor_hidden);
  EXPECT_FALSE(con.no_wrap);
  EXPECT_EQ(con.active_window.top, 0);
  EXPECT_EQ(con.active_window.bottom, 22);
  EXPECT_EQ(con.current_window, 1);
}

struct KeysCase {
  const char* name;
  std::string keys;  // typed before CR
  std::string row;   // the edit row then
  std::string sent;  // what the peer gets for CR
  int beeps = 0;
};

void PrintTo(const KeysCase& c, std::ostream* os) {
  *os << c.name;
}

class LineEditorKeysTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(LineEditorKeysTest, TheRowShowsTheLineAndCrSendsItsBytes) {
  const KeysCase& c = GetParam();
  DialogBench b;
  OpenLineEditor(b.sys);
  Press(b, c.keys);
  EXPECT_EQ(b.Row(kEditRow), c.row);
  EXPECT_EQ(b.speaker.beeps(), c.beeps);
  EXPECT_EQ(Sent(b), "");  // nothing goes out while the line is edited

  Press(b, kKeyEnter);
  EXPECT_EQ(Sent(b), c.sent);
  EXPECT_EQ(b.Row(kEditRow), "");  // CR empties the line
  EXPECT_EQ(EditRowColours(b), CursorAt(0));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineEditorKeysTest,
    ::testing::Values(
        KeysCase{.name = "EscapeBetweenLetters",
                 .keys = "a\x1b"
                         "b",
                 .row = "a\\^b",
                 .sent = "a\x1b"
                         "b\r"},
        KeysCase{.name = "Tab", .keys = "\t", .row = "\\t", .sent = "\t\r"},
        KeysCase{.name = "Backslash", .keys = "\\", .row = "\\\\", .sent = "\\\r"},
        KeysCase{.name = "CtrlC", .keys = "\x03", .row = "\\c", .sent = "\x03\r"},
        KeysCase{.name = "Xoff", .keys = "\x13", .row = "\\s", .sent = "\x13\r"},
        KeysCase{.name = "Xon", .keys = "\x11", .row = "\\q", .sent = "\x11\r"},
        KeysCase{.name = "CtrlX", .keys = "\x18", .row = "\\x", .sent = "\x18\r"},
        // The second backslash of "\\" rubbed out: the line ends in one.
        KeysCase{.name = "TrailingBackslash", .keys = "a\\\b", .row = "a\\", .sent = "a\\\r"},
        KeysCase{
            .name = "BackslashBeforeAnotherLetter", .keys = "\\\bz", .row = "\\z", .sent = "\\z\r"},
        // 表 ends in the byte of a backslash: it stays the character's.
        KeysCase{.name = "KanjiEndingInABackslashByte",
                 .keys = "\x95\x5C\x1b",  // 表, ESC
                 .row = "\x95\x5C\\^",
                 .sent = "\x95\x5C\x1b\r"},
        KeysCase{
            .name = "LeftAndBackspace", .keys = "abc\x02\x02\bX", .row = "Xbc", .sent = "Xbc\r"},
        KeysCase{.name = "HomeClears",
                 .keys = "ab\x1A"
                         "c",
                 .row = "c",
                 .sent = "c\r"},
        KeysCase{.name = "Delete",
                 .keys = "ab\x02\x1D"
                         "D",
                 .row = "a",
                 .sent = "a\r"},
        KeysCase{.name = "OtherControlByteBeeps",
                 .keys = "a\x01"
                         "b",
                 .row = "ab",
                 .sent = "ab\r",
                 .beeps = 1},
        KeysCase{.name = "FullLineRefuses",
                 .keys = std::string(79, 'a') + "b",
                 .row = std::string(79, 'a'),
                 .sent = std::string(79, 'a') + "\r",
                 .beeps = 1},
        KeysCase{.name = "EmptyLine", .keys = "", .row = "", .sent = "\r"}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

TEST(LineEditorTest, TheSendKeysDecideTheLineEndAndWhatStays) {
  struct Case {
    const char* name;
    std::uint16_t key;
    std::string sent;
    std::string row_after;
  };
  const Case cases[] = {
      {.name = "CR", .key = kKeyEnter, .sent = "ab\r", .row_after = ""},
      {.name = "Down", .key = kKeyDown, .sent = "ab\r", .row_after = "ab"},
      {.name = "Up", .key = kKeyUp, .sent = "ab", .row_after = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench b;
    OpenLineEditor(b.sys);
    Press(b, "ab");
    Press(b, c.key);
    EXPECT_EQ(Sent(b), c.sent);
    EXPECT_EQ(b.Row(kEditRow), c.row_after);
    EXPECT_FALSE(LineEditorSending(b.sys));
    EXPECT_EQ(b.sys.terminal.last_key, c.sent.back());
    EXPECT_EQ(b.sys.terminal.last_key_new, 1);
  }
}

TEST(LineEditorTest, DownSendsTheKeptLineAgainAndEditingGoesOnWhereTheCursorWas) {
  DialogBench b;
  OpenLineEditor(b.sys);
  Press(b, "abd\x02");  // the cursor on "d"
  Press(b, kKeyDown);
  Press(b, kKeyDown);
  EXPECT_EQ(Sent(b), "abd\rabd\r");
  EXPECT_EQ(EditRowColours(b), CursorAt(2));
  Press(b, "c");
  EXPECT_EQ(b.Row(kEditRow), "abcd");
  EXPECT_EQ(EditRowColours(b), CursorAt(3));
}

TEST(LineEditorTest, TheLineGoesOutThroughTheTypedKeyOptions) {
  struct Case {
    const char* name;
    std::uint8_t key_send_off = 0;
    std::uint8_t local_echo = 0;
    std::uint8_t lf_after_sent_cr = 0;
    std::string sent;
    std::string echoed;  // the terminal's row 0
    int cursor_row = 0;  // the terminal's cursor afterwards
  };
  const Case cases[] = {
      {.name = "plain", .sent = "hi\r", .echoed = ""},
      {.name = "echo", .local_echo = 1, .sent = "hi\r", .echoed = "hi", .cursor_row = 1},
      {.name = "echo only",
       .key_send_off = 1,
       .local_echo = 1,
       .sent = "",
       .echoed = "hi",
       .cursor_row = 1},
      {.name = "LF after CR", .lf_after_sent_cr = 1, .sent = "hi\r\n", .echoed = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench b;
    b.sys.terminal.key_send_off = c.key_send_off;
    b.sys.terminal.local_echo = c.local_echo;
    b.sys.terminal.lf_after_sent_cr = c.lf_after_sent_cr;
    OpenLineEditor(b.sys);
    Press(b, "hi");
    EXPECT_EQ(b.Row(0), "");  // edits are not echoed: only what is sent
    Press(b, kKeyEnter);
    EXPECT_EQ(Sent(b), c.sent);
    EXPECT_EQ(b.Row(0), c.echoed);
    EXPECT_EQ(b.sys.console.cursor.row, c.cursor_row);
    EXPECT_EQ(b.sys.console.cursor.column, 0);
  }
}

TEST(LineEditorTest, ReceivedTextScrollsAboveTheEditRow) {
  DialogBench b;
  OpenLineEditor(b.sys);
  Press(b, "cmd");
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(10 + i) + "\r\n";
  b.Receive(text);
  Turns(b);
  EXPECT_EQ(b.Row(0), "line 18");
  EXPECT_EQ(b.Row(21), "line 39");
  EXPECT_EQ(b.Row(22), "");
  EXPECT_EQ(b.Row(kEditRow), "cmd");
  EXPECT_EQ(EditRowColours(b), CursorAt(3));
  EXPECT_EQ(b.sys.console.cursor.row, 22);
  // The line is still there to be sent.
  Press(b, kKeyEnter);
  EXPECT_EQ(Sent(b), "cmd\r");
}

TEST(LineEditorTest, WhileALineGoesOutKeysAndReceivedTextWait) {
  DialogBench b;
  OpenLineEditor(b.sys);
  Press(b, "ab");
  b.Receive("Z");
  b.keyboard.Type(kKeyEnter);
  b.keyboard.Type("x");
  EXPECT_TRUE(TerminalTurn(b.sys));  // CR: the line starts going out
  EXPECT_TRUE(LineEditorSending(b.sys));
  for (int byte = 0; byte < 3; ++byte) {  // "a", "b" and CR, one a turn
    EXPECT_TRUE(TerminalTurn(b.sys));
    EXPECT_EQ(b.keyboard.left(), 1u);
    EXPECT_EQ(b.Row(0), "");
  }
  EXPECT_FALSE(LineEditorSending(b.sys));
  Turns(b);
  EXPECT_EQ(Sent(b), "ab\r");
  EXPECT_EQ(b.Row(kEditRow), "x");
  EXPECT_EQ(b.Row(0), "Z");
}

TEST(LineEditorTest, ARunningProgramStepsOnWhileALineGoesOut) {
  ScriptBench b;
  OpenLineEditor(b.sys);
  Press(b, "ab");
  for (int i = 0; i < 6; ++i) b.Add("BZ");
  b.Add("END", "0");
  b.Start();
  b.keyboard.Type(kKeyEnter);
  for (int turn = 1; turn <= 4; ++turn) {  // CR starts it; "a", "b" and CR go out
    TerminalTurn(b.sys);
    EXPECT_EQ(b.speaker.beeps(), turn);
  }
  EXPECT_FALSE(LineEditorSending(b.sys));
  EXPECT_EQ(Sent(b), "ab\r");
}

TEST(LineEditorTest, ThePeersSequencesAndSavedCursorOutlastAnEdit) {
  DialogBench b;
  OpenLineEditor(b.sys);
  // A colour cut in two by a typed key, and a cursor saved before it.
  b.Receive("\x1b[5;5H\x1b[s\x1b[1;1H\x1b[3");
  Turns(b);
  Press(b, "a");
  b.Receive("1mX\x1b[uY");
  Turns(b);
  EXPECT_EQ(b.Row(kEditRow), "a");

  DialogBench plain;
  plain.Feed("\x1b[31mX");
  EXPECT_EQ(b.Text(0, 0, 1), "X");
  EXPECT_EQ(b.Attr(0, 0), plain.Attr(0, 0));
  EXPECT_EQ(b.Text(4, 4, 1), "Y");
}

TEST(LineEditorTest, ClosingBlanksTheEditRowAndGivesTheTerminalItsWholeWindow) {
  DialogBench b;
  b.FillTerminal();
  OpenLineEditor(b.sys);
  Press(b, "abc");
  ScreenSnapshot open = b.Snapshot();
  const std::uint8_t attribute = b.sys.console.current_attribute;
  CloseLineEditor(b.sys);

  EXPECT_FALSE(LineEditorOpen(b.sys));
  for (int c = 0; c < kScreenColumns; ++c) {
    EXPECT_EQ(b.video.At(kEditRow, c), (host::Cell{0, kNormalAttribute})) << c;
  }
  // Rows 0 to 22 and row 24 as they were; the cursor and its colour too.
  ScreenSnapshot closed = b.Snapshot();
  for (int c = 0; c < kScreenColumns; ++c) open.cells[kEditRow][c] = closed.cells[kEditRow][c];
  EXPECT_EQ(closed.open_windows, 0);
  EXPECT_EQ(closed.active_window.top, 0);
  EXPECT_EQ(closed.active_window.bottom, 23);
  open.active_window = closed.active_window;
  open.open_windows = closed.open_windows;
  open.current_window = closed.current_window;
  ExpectSameScreen(open, closed);
  EXPECT_EQ(b.sys.console.current_attribute, attribute);

  // Received text reaches row 23 again.
  b.Receive(std::string(13, '\n') + "Q");
  Turns(b);
  EXPECT_EQ(b.Text(kEditRow, 33, 1), "Q");
}

TEST(LineEditorTest, F8AndTheMenuLetterOpenAndCloseTheEditor) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> keys;
  };
  const Case cases[] = {
      {.name = "F8", .keys = {kKeyF8}},
      {.name = "menu", .keys = {kKeyF1, 'o'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench b;
    b.FillTerminal();
    for (std::uint16_t key : c.keys) b.keyboard.Type(key);
    Turns(b);
    EXPECT_TRUE(LineEditorOpen(b.sys));
    EXPECT_EQ(EditRowColours(b), CursorAt(0));
    Press(b, "ab");
    EXPECT_EQ(b.Row(kEditRow), "ab");
    for (std::uint16_t key : c.keys) b.keyboard.Type(key);
    Turns(b);
    EXPECT_FALSE(LineEditorOpen(b.sys));
    EXPECT_EQ(b.Row(kEditRow), "");
    EXPECT_EQ(b.Attr(kEditRow, 0), kNormalAttribute);
    EXPECT_EQ(b.sys.console.open_windows, 0);
    EXPECT_EQ(Sent(b), "");
    // Opened again, the line is there as it was left.
    for (std::uint16_t key : c.keys) b.keyboard.Type(key);
    Turns(b);
    EXPECT_EQ(b.Row(kEditRow), "ab");
    EXPECT_EQ(EditRowColours(b), CursorAt(2));
  }
}

TEST(LineEditorTest, TheMenuOverTheOpenEditorGivesItBackAsItWas) {
  DialogBench b;
  b.FillTerminal();
  OpenLineEditor(b.sys);
  Press(b, "ab");
  const ScreenSnapshot before = b.Snapshot();
  b.keyboard.Type(kKeyF1);
  b.keyboard.Type(kKeyEsc);
  Turns(b);
  ExpectSameScreen(before, b.Snapshot());
  Press(b, "c");
  EXPECT_EQ(b.Row(kEditRow), "abc");
  EXPECT_EQ(EditRowColours(b), CursorAt(3));
}

TEST(LineEditorTest, TheWindowCommandClosesTheEditorFirstAlsoWhileALineGoesOut) {
  ScriptBench b;
  OpenLineEditor(b.sys);
  Press(b, "ab");
  b.keyboard.Type(kKeyEnter);
  TerminalTurn(b.sys);
  ASSERT_TRUE(LineEditorSending(b.sys));
  EXPECT_EQ(b.Call(b.Add("WIND", "3,10,3,40,0,0")), 0);
  EXPECT_FALSE(LineEditorOpen(b.sys));
  EXPECT_FALSE(LineEditorSending(b.sys));
  EXPECT_EQ(b.Row(kEditRow), "");
  EXPECT_EQ(b.Attr(kEditRow, 0), kNormalAttribute);
  EXPECT_EQ(b.sys.console.open_windows, 0);
  EXPECT_EQ(b.sys.console.active_window.top, 2);
  EXPECT_EQ(b.sys.console.active_window.bottom, 9);
  EXPECT_EQ(b.sys.console.active_window.right, 39);
  // The typed keys go to the line again.
  Press(b, "k");
  EXPECT_EQ(Sent(b), "k");
}

}  // namespace
}  // namespace kvt::testing
