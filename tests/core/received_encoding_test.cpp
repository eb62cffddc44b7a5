// Text from a line in UTF-8 or EUC-JP through the whole receive path: the
// screen and the backlog get the Shift-JIS the system keeps, a character
// Shift-JIS lacks shows as itself beside its stand-in, and the log keeps the
// line's own bytes.
#include <gtest/gtest.h>

#include <string>

#include "core/terminal_loop.h"
#include "host/shift_jis_tables.h"
#include "host/video/headless_screen.h"
#include "host/video/line_charset.h"
#include "platform/file_slots.h"
#include "support/temp_directory.h"
#include "widgets/dialog_bench.h"
#include "widgets/screen_save.h"

namespace kvt {
namespace {

using host::testing::SharedCp932;
using host::testing::SharedGlyphs;

const host::LineCharset& SharedCharset() {
  // Built on the first call and kept to the end of the program, so the pointers the rigs hand to
  // their benches and line codings stay valid, and the rigs share one set of tables.
  static const host::LineCharset charset(SharedCp932(), true, true);
  return charset;
}

// The same charset goes in twice: to the bench as a part it is built with, and to the line coding
// along with the encoding. The bench is a member with its own initializer, so it exists before the
// constructor's body reaches into its system.
struct Rig {
  explicit Rig(LineEncoding encoding) { b.sys.line_coding.Choose(encoding, &SharedCharset()); }
  // Receives the bytes and turns until they are all handled.
  void Receive(std::string_view bytes) {
    b.Receive(bytes);
    // Stops at the first turn that reports nothing done. The cap of 1000 keeps a test from hanging
    // if the turns never run dry, so a text that needs more would be left partly handled.
    for (int i = 0; i < 1000 && TerminalTurn(b.sys); ++i) {
    }
  }
  std::string Dump() const { return host::DumpScreen(b.video, SharedGlyphs()); }
  std::string Row(int row) const {
    const std::string dump = Dump();
    std::size_t at = 0;
    // Each step goes just past the next newline, so row 2 starts after the second one. The row
    // must be one the dump has: a failed search gives npos, and npos + 1 is 0, the top again.
    for (int r = 0; r < row; ++r) at = dump.find('\n', at) + 1;
    return dump.substr(at, dump.find('\n', at) - at);
  }

  testing::DialogBench b{testing::BenchParts{.charset = &SharedCharset()}};
};

// 日本語 in the three encodings.
constexpr char kNihongoSjis[] = "\x93\xFA\x96\x7B\x8C\xEA";
// Three bytes a character where the other two encodings have two, so byte counts differ between
// lines though the cells do not.
constexpr char kNihongoUtf8[] = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
constexpr char kNihongoEuc[] = "\xC6\xFC\xCB\xDC\xB8\xEC";

TEST(ReceivedEncodingTest, TextShowsAsItselfInItsCells) {
  struct Case {
    const char* name;
    LineEncoding encoding;
    std::string received;
    std::string row;  // row 0 of the dump
    // Counts cells, not characters or bytes: "a日本語b" is 1 + 3 * 2 + 1 = 8.
    int column;       // the cursor after it
  };
  // Some literals are split in two because a hex escape takes in every hex digit after it: "\x80b"
  // would be read as one escape, not as 80h and a b.
  const Case cases[] = {
      {.name = "ascii and kanji",
       .encoding = LineEncoding::kUtf8,
       .received = std::string("a") + kNihongoUtf8 + "b",
       .row = "a日本語b",
       .column = 8},
      {.name = "latin letters Shift-JIS lacks take one cell each",
       .encoding = LineEncoding::kUtf8,
       .received = "caf\xC3\xA9 \xC3\xBC!",
       .row = "café ü!",
       .column = 7},
      {.name = "a check mark is narrow",
       .encoding = LineEncoding::kUtf8,
       .received = "\xE2\x9C\x93x",
       .row = "✓x",
       .column = 2},
      {.name = "an emoji takes two cells",
       .encoding = LineEncoding::kUtf8,
       .received = "\xF0\x9F\x98\x80x",
       .row = "😀x",
       .column = 3},
      {.name = "box drawing is Shift-JIS's pair, padded as a received pair is",
       .encoding = LineEncoding::kUtf8,
       .received = "\xE2\x94\x80x",
       .row = "─ x",
       .column = 3},
      {.name = "half-width katakana are single bytes",
       .encoding = LineEncoding::kUtf8,
       .received = "\xEF\xBD\xB6\xEF\xBE\x80",
       .row = "ｶﾀ",
       .column = 2},
      {.name = "each invalid byte is one substitute",
       .encoding = LineEncoding::kUtf8,
       .received = "a\xFF\xC0\x80"
                   "b",
       .row = "a␦␦␦b",
       .column = 5},
      {.name = "a character cut short: a substitute for each byte it had",
       .encoding = LineEncoding::kUtf8,
       .received = "\xE6\x97z",
       .row = "␦␦z",
       .column = 3},
      {.name = "a surrogate is no character",
       .encoding = LineEncoding::kUtf8,
       .received = "\xED\xA0\x80",
       .row = "␦␦␦",
       .column = 3},
      {.name = "euc-jp kanji",
       .encoding = LineEncoding::kEucJp,
       .received = std::string(kNihongoEuc) + "!",
       .row = "日本語!",
       .column = 7},
      {.name = "euc-jp half-width katakana after SS2",
       .encoding = LineEncoding::kEucJp,
       .received = "\x8E\xB6\x8E\xC0.",
       .row = "ｶﾀ.",
       .column = 3},
      {.name = "euc-jp JIS X 0212 that Shift-JIS lacks",
       .encoding = LineEncoding::kEucJp,
       .received = "\x8F\xA9\xA1.",  // Æ
       .row = "Æ.",
       .column = 2},
      {.name = "euc-jp SS2 without a katakana",
       .encoding = LineEncoding::kEucJp,
       .received = "\x8E"
                   "A",
       .row = "␦A",
       .column = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, so the text starts at row 0, column 0 and no half-received
    // character carries over.
    Rig rig(c.encoding);
    rig.Receive(c.received);
    EXPECT_EQ(rig.Row(0), c.row);
    EXPECT_EQ(rig.b.sys.console.cursor.column, c.column);
  }
}

TEST(ReceivedEncodingTest, ACharacterShiftJisHasIsTheSameCellsAndBacklogAsShiftJis) {
  // The tab and the jump back to row 2, column 3 depend on or change where text lands, so a wrong
  // cell count before them can show as a shifted "end".
  const std::string tail = "\tend\r\n\x1b[2;3H";
  Rig sjis(LineEncoding::kShiftJis);
  sjis.Receive(std::string("x") + kNihongoSjis + "\xB6" + tail + kNihongoSjis);
  // The tuples decay the arrays, of different lengths, to pointers. Both then have one type, which
  // the braced list needs.
  for (const auto& [encoding, text, kana] :
       {std::tuple{LineEncoding::kUtf8, kNihongoUtf8, "\xEF\xBD\xB6"},
        std::tuple{LineEncoding::kEucJp, kNihongoEuc, "\x8E\xB6"}}) {
    SCOPED_TRACE(LineEncodingName(encoding));
    Rig other(encoding);
    other.Receive(std::string("x") + text + kana + tail + text);
    testing::ExpectSameScreen(sjis.b.Snapshot(), other.b.Snapshot());
    EXPECT_EQ(other.b.sys.backlog.store, sjis.b.sys.backlog.store);
    // The position is compared too, since extra bytes equal to what the store already held would
    // not show in its contents.
    EXPECT_EQ(other.b.sys.backlog.write_pos, sjis.b.sys.backlog.write_pos);
  }
}

TEST(ReceivedEncodingTest, ASplitAtAnyByteShowsTheSameScreen) {
  // Holds characters of two, three and four bytes, escape sequences, a CR LF pair and an invalid
  // byte, so the cuts fall inside each of them.
  const std::string text = std::string("caf\xC3\xA9 ") + kNihongoUtf8 +
                           " \xE2\x9C\x93\xF0\x9F\x98\x80\xE2\x94\x80 \xEF\xBD\xB6\r\n" +
                           "\x1b[31m\xC3\xBC\x1b[0m\xFF end";
  Rig whole(LineEncoding::kUtf8);
  whole.Receive(text);
  const std::string expected = whole.Dump();
  // Makes sure the reference itself is right before the splits are measured against it. Of the two
  // blanks before ｶ, one pads the box drawing's second cell and one is the text's own.
  ASSERT_NE(expected.find("café 日本語 ✓😀─  ｶ"), std::string::npos) << expected;
  // Runs from 1 to size - 1, so neither part is ever empty.
  for (std::size_t cut = 1; cut < text.size(); ++cut) {
    SCOPED_TRACE(cut);
    Rig split(LineEncoding::kUtf8);
    split.Receive(text.substr(0, cut));
    // A character cut short waits for the rest, however long it takes.
    split.b.machine.WaitUntil(split.b.clock.Now() + host::kSecond);
    split.Receive(text.substr(cut));
    EXPECT_EQ(split.Dump(), expected);
  }
}

TEST(ReceivedEncodingTest, ForeignCharactersKeepTheirCellsAsTheScreenMoves) {
  Rig rig(LineEncoding::kUtf8);
  // An emoji and é on row 0, erased after the emoji; then the rows scroll.
  rig.Receive("\xF0\x9F\x98\x80xyz\x1b[3D\x1b[K\r\n\xC3\xA9");
  // The emoji fills columns 0 and 1 and xyz 2 to 4, so three steps back from column 5 reach column
  // 2 and the erase takes xyz alone.
  EXPECT_EQ(rig.Row(0), "😀");
  EXPECT_EQ(rig.Row(1), "é");
  // A line feed on the bottom row of the 24-row window scrolls it by one, which brings é from row
  // 1 to row 0.
  rig.Receive("\x1b[24;1H\n");
  EXPECT_EQ(rig.Row(0), "é");
  // Overwritten, the stand-in's other half is what Shift-JIS leaves there:
  // 〓's trail byte ACh alone, a half-width katakana.
  rig.Receive("\x1b[1;1H\xF0\x9F\x98\x80\r-");
  EXPECT_EQ(rig.Row(0), "-ｬ");
  // The system reads the stand-ins.
  EXPECT_EQ(rig.b.video.At(0, 0).ch, '-');
  EXPECT_EQ(rig.b.video.At(0, 1).ch, host::VideoMemory::kWideStandIn[1]);
}

TEST(ReceivedEncodingTest, AMenuOverTheScreenGivesForeignCharactersBack) {
  Rig rig(LineEncoding::kUtf8);
  rig.Receive("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80");
  const std::string before = rig.Dump();
  SaveScreen(rig.b.sys);
  // Twelve characters from the top left cover all six cells of the text, so what comes back can
  // only be from the save.
  rig.b.Feed("\x1b[1;1Hmenu over it");
  RestoreScreen(rig.b.sys);
  EXPECT_EQ(rig.Dump(), before);
}

TEST(ReceivedEncodingTest, TheLogAndTheScriptKeepTheLinesBytes) {
  // Declared before the rig, so it is destroyed after it and the directory outlasts the system
  // that has the log open in it.
  test::TempDirectory dir;
  Rig rig(LineEncoding::kUtf8);
  const std::string path = dir / "LOG.TXT";
  ASSERT_EQ(FileCreate(rig.b.sys, kSlotLog, reinterpret_cast<const std::uint8_t*>(path.c_str()), 0),
            0);
  // The test opened the slot itself, so it also sets the flag that marks the log as open.
  rig.b.sys.terminal.log_open |= kLogFileOpen;
  rig.b.sys.terminal.lf_after_received_cr = 1;
  const std::string text = std::string(kNihongoUtf8) + "\xC3\xA9\xFF\r";
  rig.Receive(text);
  FileClose(rig.b.sys, kSlotLog);
  EXPECT_EQ(dir.Read("LOG.TXT"), text + "\n");
  // The backlog has the Shift-JIS, the stand-in of é and the substitute.
  const std::string stored(reinterpret_cast<const char*>(rig.b.sys.backlog.store.data()), 8);
  // Six bytes of kanji, then 80h for é and 80h for the invalid FFh. The backlog cannot tell these
  // two apart, but the screen below does.
  EXPECT_EQ(stored, std::string(kNihongoSjis) + "\x80\x80");
  EXPECT_EQ(rig.Row(0), "日本語é␦");
  // The received CR alone would leave the cursor on row 0; the line feed added after it moves it
  // to row 1, and is also the extra "\n" in the log.
  EXPECT_EQ(rig.b.sys.console.cursor.row, 1);
}

}  // namespace
}  // namespace kvt
