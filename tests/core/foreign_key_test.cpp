// A character typed that Shift-JIS lacks: the terminal sends it on a UTF-8
// line as its UTF-8 bytes, with either key codes; on a Shift-JIS or EUC-JP
// line, on a closed line and in the editors and menus it beeps and nothing
// is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/terminal_loop.h"
#include "host/shift_jis_tables.h"
#include "host/video/line_charset.h"
#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

using testing::DialogBench;

// Function keys carry a scan code in the high byte and zero in the low one, so they cannot be
// mistaken for typed characters such as 'a'.
constexpr std::uint16_t kKeyF8 = 0x4200;
constexpr std::uint16_t kKeyF9 = 0x4300;

// Built on the first call and kept until the program ends, so the pointers each Rig hands out stay
// good.
const host::LineCharset& SharedCharset() {
  static const host::LineCharset charset(host::testing::SharedCp932(), true, true);
  return charset;
}

// The bench is a member with its own initializer, so it is complete before the constructor body
// chooses the line's encoding on it.
struct Rig {
  explicit Rig(LineEncoding encoding) { b.sys.line_coding.Choose(encoding, &SharedCharset()); }
  // Stops when TerminalTurn returns false, or after 5000 turns so that a loop that never ends
  // cannot hang the test. The tests that check left() for zero show that the keys were really
  // taken.
  void Turns() {
    for (int i = 0; i < 5000 && TerminalTurn(b.sys); ++i) {
    }
  }
  // Lets 50 ms of the bench's clock pass first, so bytes still on their way out are counted. Call
  // it after Turns().
  std::string Sent() {
    b.machine.WaitUntil(b.clock.Now() + 50 * host::kMilli);
    return b.line.SentText();
  }
  DialogBench b{testing::BenchParts{.charset = &SharedCharset()}};
};

struct Character {
  const char* name;
  char32_t code_point;
  std::string utf8;
};
// One character for each longer UTF-8 length: two, three and four bytes. The emoji lies above
// 0xFFFF, so it also fails if a code point is cut to 16 bits. For 0x2713 the bits split as 0010,
// 011100 and 010011, which gives E2 9C 93.
const Character kCharacters[] = {
    {.name = "e acute", .code_point = 0xE9, .utf8 = "\xC3\xA9"},
    {.name = "check mark", .code_point = 0x2713, .utf8 = "\xE2\x9C\x93"},
    {.name = "emoji", .code_point = 0x1F600, .utf8 = "\xF0\x9F\x98\x80"},
};

TEST(ForeignKeyTest, GoesOutAsUtf8OnlyOnAUtf8Line) {
  struct Row {
    const char* name;
    LineEncoding encoding;
    KeyCodes codes;
    bool sent;
  };
  const Row rows[] = {
      {.name = "utf-8", .encoding = LineEncoding::kUtf8, .codes = KeyCodes::kDos, .sent = true},
      {.name = "utf-8 vt", .encoding = LineEncoding::kUtf8, .codes = KeyCodes::kVt, .sent = true},
      {.name = "sjis", .encoding = LineEncoding::kShiftJis, .codes = KeyCodes::kDos, .sent = false},
      {.name = "sjis vt",
       .encoding = LineEncoding::kShiftJis,
       .codes = KeyCodes::kVt,
       .sent = false},
      {.name = "euc-jp", .encoding = LineEncoding::kEucJp, .codes = KeyCodes::kDos, .sent = false},
  };
  for (const Row& row : rows) {
    for (const Character& c : kCharacters) {
      SCOPED_TRACE(std::string(row.name) + ", " + c.name);
      // A new rig for each pair starts the sent text and the beep count from nothing.
      Rig rig(row.encoding);
      rig.b.sys.terminal.key_codes = row.codes;
      // Text around it keeps its place.
      rig.b.keyboard.Type("a");
      rig.b.keyboard.TypeForeign(c.code_point);
      rig.b.keyboard.Type("b");
      rig.Turns();
      EXPECT_EQ(rig.b.keyboard.left(), 0u);
      // A refused character must not take its neighbours with it: e acute gives "a\xC3\xA9b" on a
      // UTF-8 line and "ab" on the others.
      EXPECT_EQ(rig.Sent(), row.sent ? "a" + c.utf8 + "b" : std::string("ab"));
      // The beep counts characters, not bytes: a refused emoji beeps once, not four times.
      EXPECT_EQ(rig.b.speaker.beeps(), row.sent ? 0 : 1);
    }
  }
}

TEST(ForeignKeyTest, TheTerminalsOptionsHoldForIt) {
  struct Row {
    const char* name;
    bool key_send_off;
    bool local_echo;
    bool line_closed;
    bool sent;
    // Kept apart from sent, because silence has two causes: with key sending off the character is
    // dropped without a beep, while a closed line beeps.
    int beeps;
  };
  const Row rows[] = {
      {.name = "sent",
       .key_send_off = false,
       .local_echo = false,
       .line_closed = false,
       .sent = true,
       .beeps = 0},
      {.name = "echo shows nothing",
       .key_send_off = false,
       .local_echo = true,
       .line_closed = false,
       .sent = true,
       .beeps = 0},
      {.name = "keys not sent",
       .key_send_off = true,
       .local_echo = false,
       .line_closed = false,
       .sent = false,
       .beeps = 0},
      {.name = "closed line",
       .key_send_off = false,
       .local_echo = false,
       .line_closed = true,
       .sent = false,
       .beeps = 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Rig rig(LineEncoding::kUtf8);
    rig.b.sys.terminal.key_send_off = row.key_send_off ? 1 : 0;
    rig.b.sys.terminal.local_echo = row.local_echo ? 1 : 0;
    if (row.line_closed) rig.b.line.Close("gone");
    // The screen is filled before the snapshot, so a stray echo or a scroll would change cells
    // that can be compared.
    rig.b.FillTerminal();
    const testing::ScreenSnapshot before = rig.b.Snapshot();
    rig.b.keyboard.TypeForeign(0x2713);
    rig.Turns();
    EXPECT_EQ(rig.Sent(), row.sent ? std::string("\xE2\x9C\x93") : std::string());
    EXPECT_EQ(rig.b.speaker.beeps(), row.beeps);
    testing::ExpectSameScreen(before, rig.b.Snapshot());
  }
}

// Readers of keys other than the terminal have no way to take it: it beeps
// there and does nothing else, even on a UTF-8 line.
TEST(ForeignKeyTest, EditorsAndMenusBeepAndGoOn) {
  struct Row {
    const char* name;
    // The first key opens the editor or menu, so the foreign character arrives while that reader,
    // not the terminal, is taking keys.
    std::vector<std::uint16_t> before;  // keys before the character
    std::vector<std::uint16_t> after;   // and after it
    std::string sent;
  };
  const Row rows[] = {
      {.name = "one-line editor",
       .before = {kKeyF8, 'a'},
       .after = {'b', testing::kKeyEnter},
       .sent = "ab\r"},
      {.name = "twelve-line editor",
       .before = {kKeyF9, 'a'},
       .after = {'b', testing::kKeyEnter},
       .sent = "ab\r"},
      {.name = "main menu",
       .before = {testing::kKeyF1},
       .after = {testing::kKeyEsc, 'z'},
       .sent = "z"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Rig rig(LineEncoding::kUtf8);
    for (std::uint16_t key : row.before) rig.b.keyboard.Type(key);
    rig.b.keyboard.TypeForeign(0xE9);
    for (std::uint16_t key : row.after) rig.b.keyboard.Type(key);
    rig.Turns();
    EXPECT_EQ(rig.b.keyboard.left(), 0u);
    // In the editors "ab\r" shows that the text typed before the refused character is kept and
    // that typing goes on after it.
    EXPECT_EQ(rig.Sent(), row.sent);
    EXPECT_EQ(rig.b.speaker.beeps(), 1);
  }
}

}  // namespace
}  // namespace kvt
