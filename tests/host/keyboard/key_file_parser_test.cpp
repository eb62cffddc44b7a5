/*
 * Runs ParseKeyFile on short literal texts and compares the outcome with events built by hand,
 * then drives KeyScript directly. Small builder functions make the expected KeyEvent values, and
 * two tables pair a text with either its events or its exact error message. The last two tests
 * cover storage: a script's size in memory, and whether Events() gives back what the Add calls put
 * in.
 */
#include "host/keyboard/key_file_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/shift_jis_tables.h"

namespace kvt::host {
namespace {

// The high byte is the scan code and the low byte the character: 0x1E61 is scan 0x1E with 'a'
// (0x61). Function keys have a zero low byte, as in 0x3F00 for F5.
KeyEvent Keys(std::uint16_t key) {
  KeyEvent e;
  e.keys = bios::Stroke(key);
  return e;
}
// One event carries both Shift-JIS bytes, so a double-byte character counts once in an event list:
// 漢 is Pair(0x8A, 0xBF), not two Keys.
KeyEvent Pair(std::uint8_t lead, std::uint8_t trail) {
  KeyEvent e;
  e.keys = bios::KeyStroke{{lead, trail}, 2};
  return e;
}
// The event holds clock time, so Wait(250) stores 250 * kMilli. The 64-bit parameter keeps the
// product from overflowing at the largest wait, 86400000 ms.
KeyEvent Wait(std::int64_t ms) {
  KeyEvent e;
  e.kind = KeyEvent::Kind::kWait;
  e.wait = ms * kMilli;
  return e;
}
KeyEvent WaitFor(std::string_view text) {
  KeyEvent e;
  e.kind = KeyEvent::Kind::kWaitFor;
  e.text = text;
  return e;
}

struct GoodCase {
  std::string text;
  std::vector<KeyEvent> events;
};

TEST(KeyFileParserTest, KeysNamesAndWaits) {
  // In "<WAITFOR  a<b>" the first space ends the name and the second belongs to the text, hence "
  // a<b".
  const GoodCase cases[] = {
      {"ab", {Keys(0x1E61), Keys(0x3062)}},
      {"a\nb\r\n", {Keys(0x1E61), Keys(0x3062)}},  // line breaks are no keys
      {"\t ", {Keys(0x0F09), Keys(0x3920)}},
      {"<CR><ESC><BS><TAB>", {Keys(0x1C0D), Keys(0x011B), Keys(0x0E08), Keys(0x0F09)}},
      {"<SHIFT-TAB><shift-tab>", {Keys(0x0F00), Keys(0x0F00)}},
      {"<cr><Esc>", {Keys(0x1C0D), Keys(0x011B)}},  // names in any case
      {"<F1><F2><F3><F4><F5>",
       {Keys(0x3B00), Keys(0x3C00), Keys(0x3D00), Keys(0x3E00), Keys(0x3F00)}},
      {"<F6><F7><F8><F9><F10>",
       {Keys(0x4000), Keys(0x4100), Keys(0x4200), Keys(0x4300), Keys(0x4400)}},
      {"<UP><DOWN><LEFT><RIGHT>", {Keys(0x4800), Keys(0x5000), Keys(0x4B00), Keys(0x4D00)}},
      {"<HOME><END><PGUP><PGDN><INS><DEL>",
       {Keys(0x4700), Keys(0x4F00), Keys(0x4900), Keys(0x5100), Keys(0x5200), Keys(0x5300)}},
      {"<ALT-H><alt-x>", {Keys(0x2300), Keys(0x2D00)}},
      {"<CTRL-C><ctrl-z><CTRL-\\><CTRL-]>",
       {Keys(0x2E03), Keys(0x2C1A), Keys(0x2B1C), Keys(0x1B1D)}},
      {"<LT>b>", {Keys(0x333C), Keys(0x3062), Keys(0x343E)}},  // a lone ">" is a key
      {"<WAIT 250>x<WAIT 0>", {Wait(250), Keys(0x2D78), Wait(0)}},
      {"<WAITFOR Login:>", {WaitFor("Login:")}},
      {"<WAITFOR  a<b>", {WaitFor(" a<b")}},  // the text runs to the first ">"
      {"<WAITFOR ログイン>", {WaitFor("ログイン")}},
      {"漢ｶ", {Pair(0x8A, 0xBF), Keys(0x00B6)}},
      {"", {}},
  };
  for (const GoodCase& c : cases) {
    KeyFileParse p = ParseKeyFile(c.text, testing::SharedCp932());
    EXPECT_EQ(p.error, "") << c.text;
    // Vector equality also checks count and order, so a line break that yielded an extra event
    // would fail here.
    EXPECT_EQ(p.script.Events(), c.events) << c.text;
  }
}

struct BadCase {
  std::string text;
  std::string error;
};

TEST(KeyFileParserTest, MalformedFilesAreRefusedWithThePlace) {
  const BadCase cases[] = {
      {"<FOO>", "line 1, column 1: unknown key name (write <LT> for \"<\")"},
      {"ab<F11>", "line 1, column 3: unknown key name (write <LT> for \"<\")"},
      {"a<CR", "line 1, column 2: \"<\" without \">\" on its line (write <LT> for \"<\")"},
      {"a<\n>", "line 1, column 2: \"<\" without \">\" on its line (write <LT> for \"<\")"},
      {"x\n\ny<WAIT abc>", "line 3, column 2: <WAIT ms> needs milliseconds, at most 86400000"},
      {"<WAIT >", "line 1, column 1: <WAIT ms> needs milliseconds, at most 86400000"},
      {"<WAIT -5>", "line 1, column 1: <WAIT ms> needs milliseconds, at most 86400000"},
      {"<WAIT 86400001>", "line 1, column 1: <WAIT ms> needs milliseconds, at most 86400000"},
      {"<WAIT 99999999999999999999>",
       "line 1, column 1: <WAIT ms> needs milliseconds, at most 86400000"},
      {"<WAITFOR >", "line 1, column 1: <WAITFOR text> needs a text"},
      {"<WAITFOR>", "line 1, column 1: unknown key name (write <LT> for \"<\")"},
      {"<ALT-?>", "line 1, column 1: <ALT-x> takes a letter"},
      {"<ALT-1>", "line 1, column 1: <ALT-x> takes a letter"},
      {"<CTRL-1>", "line 1, column 1: <CTRL-x> takes a letter or one of @ [ \\ ] ^ _"},
      {"<>", "line 1, column 1: unknown key name (write <LT> for \"<\")"},
      {"ok\n\xFF", "line 2, column 1: not UTF-8"},
      {"\xE6\xBC", "line 1, column 1: not UTF-8"},
      {"\xC0\x80", "line 1, column 1: not UTF-8"},
      {"a한", "line 1, column 2: U+D55C has no Shift-JIS code"},
  };
  for (const BadCase& c : cases) {
    KeyFileParse p = ParseKeyFile(c.text, testing::SharedCp932());
    EXPECT_EQ(p.error, c.error) << ::testing::PrintToString(c.text);
    // Keys read before the fault must go as well: "ab<F11>" has two good keys ahead of the bad
    // name.
    EXPECT_TRUE(p.script.empty()) << c.text;
  }
}

// A key file of megabytes is kept near its size: a single key is one
// 16-bit word, whatever the event record would take.
TEST(KeyFileParserTest, AKeyFileIsKeptNearItsSize) {
  std::string text;
  for (int i = 0; i < 1 << 20; ++i) text.push_back(static_cast<char>('a' + i % 26));
  text += "<CR>\n<WAIT 5><WAITFOR done>\xE6\xBC\xA2";  // then 漢
  KeyFileParse p = ParseKeyFile(text, testing::SharedCp932());
  ASSERT_EQ(p.error, "");
  // The text is 2^20 + 30 bytes, so the bound is 2097276. The letters and <CR> take 2097154 as
  // 16-bit words, which leaves 122 bytes for everything else.
  EXPECT_LE(p.script.memory(), 2 * text.size() + 64);
  const std::vector<KeyEvent> events = p.script.Events();
  // The four extra events are <CR>, the two waits and 漢; the "\n" adds none. A wrong count stops
  // the test here, before the indexing below could run past the end.
  ASSERT_EQ(events.size(), (1u << 20) + 4);
  EXPECT_EQ(events[0], Keys(0x1E61));
  // 1048575 % 26 is 21, so the last letter is 'v'.
  EXPECT_EQ(events[(1 << 20) - 1], Keys(bios::AsciiKey('a' + ((1 << 20) - 1) % 26)));
  EXPECT_EQ(events[1 << 20], Keys(0x1C0D));
  EXPECT_EQ(events[(1 << 20) + 1], Wait(5));
  EXPECT_EQ(events[(1 << 20) + 2], WaitFor("done"));
  EXPECT_EQ(events[(1 << 20) + 3], Pair(0x8A, 0xBF));
}

// Every kind of event comes back as it went in, the key whose value is the
// marker word and waits beyond 16 bits among them.
TEST(KeyScriptTest, EventsComeBackAsTheyWentIn) {
  // The two texts have other events between them, so each must come back with its own wait. The
  // closing zero wait must survive as an event.
  KeyScript script;
  script.AddKeys(bios::Stroke(0));
  script.AddKeys(bios::Stroke(0x1E61));
  script.AddWait(kMaxKeyFileWaitMs);
  script.AddWaitFor("first");
  script.AddKeys(bios::KeyStroke{{0x81, 0x40}, 2});
  script.AddWaitFor("second");
  script.AddWait(0);
  EXPECT_EQ(script.Events(),
            (std::vector<KeyEvent>{Keys(0), Keys(0x1E61), Wait(kMaxKeyFileWaitMs), WaitFor("first"),
                                   Pair(0x81, 0x40), WaitFor("second"), Wait(0)}));
  script.Clear();
  EXPECT_TRUE(script.empty());
  EXPECT_LT(script.memory(), 64u);  // given back
}

}  // namespace
}  // namespace kvt::host
