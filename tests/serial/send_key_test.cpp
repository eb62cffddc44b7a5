#include "serial/send_key.h"

#include <gtest/gtest.h>

#include <string>

#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

// A typed byte goes on the line unless the options keep it off, and on
// the screen too when they echo it, a CR then as CR LF.
TEST(SendKeyTest, TheOptionsDecideWhereATypedByteGoes) {
  struct Case {
    const char* name;
    std::uint8_t key;
    std::uint8_t key_send_off;
    std::uint8_t local_echo;
    const char* sent;
    int cursor_row;
    int cursor_column;
  };
  const Case cases[] = {
      {.name = "sent, no echo",
       .key = 'A',
       .key_send_off = 0,
       .local_echo = 0,
       .sent = "A",
       .cursor_row = 0,
       .cursor_column = 0},
      {.name = "sent and echoed",
       .key = 'A',
       .key_send_off = 0,
       .local_echo = 1,
       .sent = "A",
       .cursor_row = 0,
       .cursor_column = 1},
      {.name = "kept off, echoed",
       .key = 'A',
       .key_send_off = 1,
       .local_echo = 1,
       .sent = "",
       .cursor_row = 0,
       .cursor_column = 1},
      {.name = "CR echoed as CR LF",
       .key = '\r',
       .key_send_off = 0,
       .local_echo = 1,
       .sent = "\r",
       .cursor_row = 1,
       .cursor_column = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DialogBench b;
    b.sys.terminal.key_send_off = c.key_send_off;
    b.sys.terminal.local_echo = c.local_echo;
    SendKey(b.sys, c.key);
    b.machine.WaitUntil(b.clock.Now() + 10 * host::kMilli);
    EXPECT_EQ(b.line.SentText(), c.sent);
    EXPECT_EQ(b.sys.console.cursor.row, c.cursor_row);
    EXPECT_EQ(b.sys.console.cursor.column, c.cursor_column);
    if (c.local_echo == 1 && c.key == 'A') {
      EXPECT_EQ(b.Text(0, 0, 1), "A");
    }
  }
}

// With kanji_bs_double, a BS over the second half of a double-byte
// character goes out twice, as the peer deletes by cells.
TEST(SendKeyTest, ABackspaceOverADoubleByteCharacterGoesOutTwice) {
  for (const bool after_pair : {true, false}) {
    SCOPED_TRACE(after_pair ? "after a pair" : "after a single byte");
    testing::DialogBench b;
    b.Feed(after_pair ? "\x93\xFA" : "ab");
    b.sys.terminal.kanji_bs_double = 1;
    SendKey(b.sys, 0x08);
    b.machine.WaitUntil(b.clock.Now() + 10 * host::kMilli);
    EXPECT_EQ(b.line.SentText(), after_pair ? "\b\b" : "\b");
  }
}

}  // namespace
}  // namespace kvt
