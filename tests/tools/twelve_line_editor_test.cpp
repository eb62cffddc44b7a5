// The twelve-line editor on the whole system: what each key of the list
// and of the edit sends on the line, what the lines hold afterwards, the
// window it draws and the terminal screen it gives back.
#include "tools/twelve_line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/screen.h"
#include "tools/twelve_line_rig.h"
#include "widgets/dialog_bench.h"

namespace kvt::testing {
namespace {

// Checks the editor along two paths. The TwelveLineRig tests store lines, feed an opening key and
// further keys through the terminal loop, and compare the bytes sent and the lines left behind;
// the table of SendCase values runs through one such parameterised test. The DialogBench tests
// call TwelveLineEditor directly and compare screen snapshots. In both, all keys are queued before
// the editor runs, so a key list has to end with a key that closes it. What shows while the window
// is open is captured from the keyboard's on_take callback, since closing the editor restores the
// screen.
std::vector<std::string> Numbered() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 12; ++i) lines.push_back("L" + std::to_string(i));
  return lines;
}

struct SendCase {
  const char* name;
  // SetLines copies at most one byte less than a line's storage, so a longer text would be cut
  // silently and the case would then test something else.
  std::vector<std::string> lines;       // lines 1 and on before F9
  std::vector<std::uint16_t> keys;      // typed after F9
  std::string sent;                     // what goes out on the line
  // Because empty means unchanged, a case that expects an edited line to end up empty has to say
  // so with {""}, not with {}.
  std::vector<std::string> after = {};  // lines 1 and on afterwards; empty: as before
  bool lf_after_sent_cr = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SendCase. Without it a failing case would be reported as a dump of the struct's bytes instead of
// its name.
void PrintTo(const SendCase& c, std::ostream* os) {
  *os << c.name;
}

class TwelveLineSendTest : public ::testing::TestWithParam<SendCase> {};

// Each case builds its own rig, so neither stored lines nor the current line carry over from one
// case to the next. The lines and the LF setting go in before Run, which handles every key before
// it returns.
TEST_P(TwelveLineSendTest, SendsAndKeeps) {
  const SendCase& c = GetParam();
  TwelveLineRig rig;
  rig.SetLines(c.lines);
  rig.sys.terminal.lf_after_sent_cr = c.lf_after_sent_cr ? 1 : 0;
  EXPECT_EQ(rig.Run(c.keys), c.sent);
  // Both operands are const vectors of the same type, so the reference binds to a member of the
  // case itself and nothing is copied.
  const std::vector<std::string>& after = c.after.empty() ? c.lines : c.after;
  for (std::size_t i = 0; i < after.size(); ++i) {
    // The index counts from 0 but LineText from 1, hence the added one here and in the message.
    EXPECT_EQ(rig.LineText(static_cast<int>(i) + 1), after[i]) << "line " << i + 1;
  }
}

// Needed for texts of more than one character, such as CR LF, which the fill constructor of
// std::string can't repeat. Zero times gives an empty string.
std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// 57 bytes fill the edit field and 58 are one more than it holds. A "y" typed on k57 is refused
// and leaves the line as it was; typed on k58, the line is first cut to 57 and the "y" is refused
// as well. Sent without an edit, k58 goes out whole.
const std::string k57(57, 'x');
const std::string k58(58, 'x');

// Delete depends on the state: on the list it turns "hello" into "helloD", while after two Lefts
// the cursor stands before the second l and Delete gives "helo". F7 on "one", "", "three" ends
// each of the twelve lines with a CR, so nine more follow the third line's. Expected strings are
// split after a hex escape where the next letter is a hex digit, because "\x1Bb" would be read as
// one escape. The case names become test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, TwelveLineSendTest,
    ::testing::Values(
        // The list.
        SendCase{.name = "CrSendsTheLineWithCr",
                 .lines = {"hello"},
                 .keys = {kKeyEnter},
                 .sent = "hello\r"},
        SendCase{.name = "F8SendsTheLineWithCr",
                 .lines = {"hello"},
                 .keys = {kKeyF8},
                 .sent = "hello\r"},
        SendCase{.name = "F9SendsTheLineWithoutCr",
                 .lines = {"hello"},
                 .keys = {kKeyF9},
                 .sent = "hello"},
        SendCase{.name = "EscSendsNothing", .lines = {"hello"}, .keys = {kKeyEsc}, .sent = ""},
        SendCase{.name = "DownThenCrSendsTheSecondLine",
                 .lines = {"one", "two"},
                 .keys = {kKeyDown, kKeyEnter},
                 .sent = "two\r"},
        SendCase{.name = "UpOnTheFirstWrapsToTheTwelfth",
                 .lines = Numbered(),
                 .keys = {kKeyUp, kKeyEnter},
                 .sent = "L12\r"},
        SendCase{.name = "DownOnTheTwelfthWrapsToTheFirst",
                 .lines = Numbered(),
                 .keys = {kKeyPageDown, kKeyDown, kKeyEnter},
                 .sent = "L1\r"},
        SendCase{.name = "PageDownJumpsToTheLast",
                 .lines = Numbered(),
                 .keys = {kKeyDown, kKeyPageDown, kKeyEnter},
                 .sent = "L12\r"},
        SendCase{.name = "PageUpJumpsToTheFirst",
                 .lines = Numbered(),
                 .keys = {kKeyDown, kKeyDown, kKeyPageUp, kKeyF9},
                 .sent = "L1"},
        SendCase{.name = "F7SendsTheTwelveLinesEmptyOnesAsALoneCr",
                 .lines = {"one", "", "three"},
                 .keys = {kKeyF7},
                 .sent = "one\r\rthree\r" + std::string(9, '\r')},
        SendCase{.name = "F7SendsEveryLineInOrder",
                 .lines = Numbered(),
                 .keys = {kKeyDown, kKeyF7},
                 .sent = "L1\rL2\rL3\rL4\rL5\rL6\rL7\rL8\rL9\rL10\rL11\rL12\r"},
        SendCase{.name = "AnLfFollowsEachCrWhenAsked",
                 .lines = {"one", "two"},
                 .keys = {kKeyF7},
                 .sent = "one\r\ntwo\r\n" + Repeated("\r\n", 10),
                 .lf_after_sent_cr = true},
        SendCase{.name = "KeysWithoutAMeaningAreIgnored",
                 .lines = {"hello"},
                 .keys = {kKeyTab, 0x0001, kKeyF10, kKeyF1, kKeyRight, kKeyEnter},
                 .sent = "hello\r"},
        SendCase{.name = "F6SendsNothingAndStays",
                 .lines = {"hello"},
                 .keys = {kKeyF6, kKeyEnter},
                 .sent = "hello\r"},
        // Escapes.
        SendCase{.name = "EscapesAreTranslated",
                 .lines = {R"(a\^b\tc\\d\ce\sf\qg\xh)"},
                 .keys = {kKeyEnter},
                 .sent = "a\x1B"
                         "b\tc\\d\x03"
                         "e\x13"
                         "f\x11"
                         "g\x18"
                         "h\r"},
        SendCase{.name = "ABackslashBeforeAnotherCharacterGoesOutWithIt",
                 .lines = {R"(\r\l\a\ \\)"},
                 .keys = {kKeyEnter},
                 .sent = R"(\r\l\a\ \)"
                         "\r"},
        SendCase{.name = "ATrailingBackslashIsDropped",
                 .lines = {R"(abc\)"},
                 .keys = {kKeyEnter},
                 .sent = "abc\r"},
        SendCase{.name = "ATrailingBackslashIsDroppedWithoutCrToo",
                 .lines = {R"(abc\)"},
                 .keys = {kKeyF9},
                 .sent = "abc"},
        SendCase{.name = "AnEscapeEndingTheLineIsSent",
                 .lines = {R"(abc\^)"},
                 .keys = {kKeyF9},
                 .sent = "abc\x1B"},
        SendCase{.name = "AFullLineIsSentWhole",
                 .lines = {k58},
                 .keys = {kKeyEnter},
                 .sent = k58 + "\r"},
        // Editing.
        SendCase{.name = "ACharacterStartsAnEditAtTheEnd",
                 .lines = {"hello"},
                 .keys = Join({Chars("!?"), {kKeyEnter}}),
                 .sent = "hello!?\r",
                 .after = {"hello!?"}},
        SendCase{.name = "BackspaceStartsAnEdit",
                 .lines = {"hello"},
                 .keys = {kKeyBackspace, kKeyEnter},
                 .sent = "hell\r",
                 .after = {"hell"}},
        SendCase{.name = "HomeClearsTheLine",
                 .lines = {"hello"},
                 .keys = Join({{kKeyHome}, Chars("x"), {kKeyEnter}}),
                 .sent = "x\r",
                 .after = {"x"}},
        SendCase{.name = "LeftStartsAnEditBeforeTheLastCharacter",
                 .lines = {"hello"},
                 .keys = Join({{kKeyLeft}, Chars("X"), {kKeyEnter}}),
                 .sent = "hellXo\r",
                 .after = {"hellXo"}},
        SendCase{.name = "TheDeleteKeyIsIgnoredAndItsDInserted",
                 .lines = {"hello"},
                 .keys = {kKeyDelete, kKeyEnter},
                 .sent = "helloD\r",
                 .after = {"helloD"}},
        SendCase{.name = "DeleteInTheEditDeletesAtTheCursor",
                 .lines = {"hello"},
                 .keys = {kKeyLeft, kKeyLeft, kKeyDelete, kKeyEnter},
                 .sent = "helo\r",
                 .after = {"helo"}},
        SendCase{.name = "AKanjiStartsAnEditAsOneCharacter",
                 .lines = {"at"},
                 .keys = {0x0093, 0x00FA, kKeyEnter},  // 日
                 .sent = "at\x93\xFA\r",
                 .after = {"at\x93\xFA"}},
        SendCase{.name = "AKanjiEndingInABackslashByteStartsNoEscape",
                 .lines = {"\x95\x5C^"},  // 表, then "^"
                 .keys = {kKeyEnter},
                 .sent = "\x95\x5C^\r",
                 .after = {"\x95\x5C^"}},
        SendCase{.name = "EscInTheEditClosesKeepingTheText",
                 .lines = {"hello"},
                 .keys = Join({Chars("!"), {kKeyEsc}}),
                 .sent = "",
                 .after = {"hello!"}},
        SendCase{.name = "UpInTheEditGoesToTheLineAbove",
                 .lines = {"one", "two"},
                 .keys = Join({{kKeyDown}, Chars("!"), {kKeyUp, kKeyEnter}}),
                 .sent = "one\r",
                 .after = {"one", "two!"}},
        SendCase{.name = "DownInTheEditGoesToTheLineBelow",
                 .lines = {"one", "two"},
                 .keys = Join({Chars("!"), {kKeyDown, kKeyEnter}}),
                 .sent = "two\r",
                 .after = {"one!", "two"}},
        SendCase{.name = "UpInTheEditOnTheFirstWraps",
                 .lines = Numbered(),
                 .keys = Join({Chars("!"), {kKeyUp, kKeyF9}}),
                 .sent = "L12",
                 .after = {"L1!"}},
        SendCase{
            .name = "DownInTheEditOnTheTwelfthWraps",
            .lines = Numbered(),
            .keys = Join({{kKeyPageDown}, Chars("!"), {kKeyDown, kKeyF9}}),
            .sent = "L1",
            .after = {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11", "L12!"}},
        SendCase{.name = "TheEditedLineGoesOutWithItsEscapes",
                 .lines = {""},
                 .keys = Join({Chars(R"(a\^b\)"), {kKeyEnter}}),
                 .sent = "a\x1B"
                         "b\r",
                 .after = {R"(a\^b\)"}},
        SendCase{.name = "TheFieldHolds57Bytes",
                 .lines = {k57},
                 .keys = Join({Chars("y"), {kKeyEnter}}),
                 .sent = k57 + "\r"},
        SendCase{.name = "A58ByteLineIsCutTo57WhenEdited",
                 .lines = {k58},
                 .keys = Join({Chars("y"), {kKeyEnter}}),
                 .sent = k57 + "\r",
                 .after = {k57}}),
    [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

TEST(TwelveLineEditorTest, TheMenuLetterKOpensIt) {
  TwelveLineRig rig;
  rig.SetLines({"one", "two"});
  EXPECT_EQ(rig.Run(Join({Chars("k"), {kKeyDown, kKeyEnter}}), kKeyF1), "two\r");
  // The menu must not come back once the editor it opened has closed.
  EXPECT_EQ(rig.sys.menu.menu_shown, 0);
}

TEST(TwelveLineEditorTest, TheCurrentLineStaysBetweenOpenings) {
  TwelveLineRig rig;
  rig.SetLines(Numbered());
  EXPECT_EQ(rig.Run({kKeyDown, kKeyDown, kKeyEsc}), "");
  EXPECT_EQ(rig.sys.editors.current_line, 3);
  EXPECT_EQ(rig.Run({kKeyEnter}), "L3\r");
  // A line made current by an edit's Up stays current too.
  EXPECT_EQ(rig.Run(Join({Chars("!"), {kKeyUp, kKeyEsc}})), "");
  EXPECT_EQ(rig.Run({kKeyF9}), "L2");
  EXPECT_EQ(rig.LineText(3), "L3!");
}

TEST(TwelveLineEditorTest, SendingShowsNothingOnTheTerminal) {
  TwelveLineRig rig;
  rig.SetLines({"hello"});
  // With local echo on, a sent byte that took the path of typed characters would appear on the
  // screen, so the checks below could notice it.
  rig.sys.terminal.local_echo = 1;
  rig.Receive("before\r\n");
  // The received text has to be on the screen before the editor opens, or the rows and the cursor
  // checked below would prove nothing.
  rig.Settle();
  EXPECT_EQ(rig.Run({kKeyEnter}), "hello\r");
  EXPECT_EQ(rig.Row(0), "before");
  EXPECT_EQ(rig.Row(1), "");
  EXPECT_EQ(rig.sys.console.cursor.row, 1);
  EXPECT_EQ(rig.sys.console.cursor.column, 0);
}

// A terminal screen full of coloured text comes back cell for cell, with
// the cursor, the colour and the windows, whichever way the editor closes.
TEST(TwelveLineEditorTest, TheTerminalScreenComesBackAsItWas) {
  const std::vector<std::vector<std::uint16_t>> closings = {
      {kKeyEsc},
      {kKeyEnter},
      {kKeyF7},
      Join({Chars("edit"), {kKeyDown, kKeyUp, kKeyEnter}}),
      Join({Chars("edit"), {kKeyEsc}}),
  };
  for (std::size_t i = 0; i < closings.size(); ++i) {
    SCOPED_TRACE("closing " + std::to_string(i));
    // A new bench for each closing keeps text stored by one edit out of the next round.
    DialogBench bench;
    bench.FillTerminal();
    const ScreenSnapshot before = bench.Snapshot();
    for (std::uint16_t k : closings[i]) bench.keyboard.Type(k);
    TwelveLineEditor(bench.sys);
    ExpectSameScreen(before, bench.Snapshot());
  }
}

TEST(TwelveLineEditorTest, TheWindowShowsTheLinesWithTheBarOnTheCurrentOne) {
  DialogBench bench;
  bench.FillTerminal();
  const ScreenSnapshot before = bench.Snapshot();
  const char* texts[] = {"first", "second", "\x93\xFA\x96\x7B"};  // 日本
  for (int i = 0; i < 3; ++i) {
    // Only the text is copied, without its ending zero, so this relies on the lines of a new bench
    // being filled with zeros.
    std::memcpy(bench.sys.editors.send_lines[static_cast<std::size_t>(i)].data(), texts[i],
                std::strlen(texts[i]));
  }
  bench.sys.editors.current_line = 2;
  ScreenSnapshot open;
  // Esc is the only key typed, so this runs once, while the window is still up; a snapshot after
  // the call would show the restored terminal.
  bench.keyboard.on_take = [&](int, std::uint16_t) { open = bench.Snapshot(); };
  bench.keyboard.Type(kKeyEsc);
  TwelveLineEditor(bench.sys);

  const auto text = [&](int row, int column, int count) {
    std::string t;
    for (int c = column; c < column + count; ++c)
      t.push_back(static_cast<char>(open.cells[row][c].ch));
    return t;
  };
  EXPECT_EQ(text(0, 0, 60), " Send character editor" + std::string(38, ' '));
  EXPECT_EQ(text(1, 0, 60), " first" + std::string(54, ' '));
  EXPECT_EQ(text(2, 0, 60), " second" + std::string(53, ' '));
  // The two kanji fill four cells, one byte each: 1 blank, 4 bytes and 55 blanks make the 60
  // columns.
  EXPECT_EQ(text(3, 0, 60), " \x93\xFA\x96\x7B" + std::string(55, ' '));
  EXPECT_EQ(text(12, 0, 60), std::string(60, ' '));
  EXPECT_EQ(text(13, 0, 60), std::string(60, ' '));
  const std::uint8_t frame = open.cells[0][0].attr;
  const std::uint8_t bar = ColourAttribute(bench.sys, 0xC5);
  // If the frame had the normal attribute, the comparisons with it below could pass with no frame
  // drawn at all.
  EXPECT_NE(frame, kNormalAttribute);
  for (int r = 0; r <= 13; ++r) {
    EXPECT_EQ(open.cells[r][0].attr, frame) << "row " << r;
    EXPECT_EQ(open.cells[r][59].attr, frame) << "row " << r;
  }
  for (int c = 1; c <= 58; ++c) {
    EXPECT_EQ(open.cells[0][c].attr, frame) << "column " << c;
    EXPECT_EQ(open.cells[13][c].attr, frame) << "column " << c;
    EXPECT_EQ(open.cells[1][c].attr, kNormalAttribute) << "column " << c;
    EXPECT_EQ(open.cells[2][c].attr, bar) << "column " << c;
  }
  // Around the window the terminal stays as it was.
  for (int r = 0; r < 24; ++r) {
    for (int c = 0; c < 80; ++c) {
      // Skips the window's own 14 rows by 60 columns, which differ from the terminal beneath.
      if (r <= 13 && c <= 59) continue;
      EXPECT_EQ(open.cells[r][c], before.cells[r][c]) << "cell " << r << ", " << c;
    }
  }
  EXPECT_TRUE(open.cursor_hidden);
}

TEST(TwelveLineEditorTest, TheEditedLineIsBrightCyanWithABlockCursor) {
  TwelveLineRig rig;
  rig.SetLines({"one", "two"});
  std::vector<std::uint8_t> row_attrs;
  std::string row_text;
  // Keys: F9, Down, "!", then CR taken while the edit waits.
  rig.keyboard.on_take = [&](int number, std::uint16_t) {
    // The fourth key taken is the CR. The row is read at that moment because handling the CR
    // closes the window.
    if (number != 4) return;
    row_text = rig.Row(2);
    for (int c = 0; c < 60; ++c) row_attrs.push_back(rig.video.At(2, c).attr);
  };
  EXPECT_EQ(rig.Run(Join({{kKeyDown}, Chars("!"), {kKeyEnter}})), "two!\r");
  // Stops the test if the callback never reached the fourth key, since the loop below would index
  // an empty vector.
  ASSERT_EQ(row_attrs.size(), 60u);
  EXPECT_EQ(row_text, " two!");
  const std::uint8_t cyan = ColourAttribute(rig.sys, 0xA9);
  const std::uint8_t block = ColourAttribute(rig.sys, 0x25);
  for (int c = 1; c <= 58; ++c) {
    // The row is a blank in column 0 and "two!" in columns 1 to 4, so the cursor after the last
    // character is in column 5.
    EXPECT_EQ(row_attrs[c], c == 5 ? block : cyan) << "column " << c;
  }
}

}  // namespace
}  // namespace kvt::testing
