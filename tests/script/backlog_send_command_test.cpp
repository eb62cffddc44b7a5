// BLSEND: the whole backlog on the line, oldest line first, each line with
// CR LF, through the transmit path that paces every sender.
#include <gtest/gtest.h>

#include <string>

#include "script/script_bench.h"
#include "tools/backlog_lines.h"
#include "tools/send_backlog.h"

namespace kvt::testing {
namespace {

struct SendCase {
  const char* name;
  std::string received;  // what the store was fed
  bool lf_after_sent_cr = false;
  std::string sent;
};

TEST(BlsendTest, SendsEveryHeldLineFromTheOldestWithCrLf) {
  const std::string full(kBacklogLineSize, 'f');
  const SendCase cases[] = {
      {.name = "empty backlog", .received = "", .sent = "\r\n"},
      {.name = "lines and the partial current one", .received = "AB\r\nX", .sent = "AB\r\nX\r\n"},
      {.name = "a full line has no terminator to stop at",
       .received = full + "next",
       .sent = full + "\r\nnext\r\n"},
      {.name = "ESC was stored as caret", .received = "\x1b[1m\r", .sent = "^[1m\r\n\r\n"},
      // SendByte adds its LF after the CR, and the line's own LF follows.
      {.name = "LF after sent CR",
       .received = "a\r",
       .lf_after_sent_cr = true,
       .sent = "a\r\n\n\r\n\n"},
  };
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptBench b;
    StoreBytes(b.sys, c.received);
    b.sys.terminal.lf_after_sent_cr = c.lf_after_sent_cr ? 1 : 0;
    const BacklogState before = b.sys.backlog;
    EXPECT_EQ(b.Call(b.Add("BLSEND")), 0);
    EXPECT_EQ(b.sys.script.step, 1) << "the next line follows";
    EXPECT_EQ(b.Sent(), c.sent);
    EXPECT_EQ(b.sys.backlog.store, before.store) << "the store is left as it was";
    EXPECT_EQ(b.sys.backlog.current_line, before.current_line);
  }
}

// A wrapped ring goes out from its oldest line, over the end of the store
// and on from its start; nothing of it is lost on a line that takes the
// bytes as they come.
TEST(BlsendTest, AWrappedRingGoesOutWholeInRingOrder) {
  ScriptBench b;
  std::string expected;
  const int fed = kBacklogLines + 123;
  for (int n = 1; n <= fed; ++n) {
    StoreBytes(b.sys, NumberedFullLine(n));
    if (n > fed - (kBacklogLines - 1)) expected += NumberedFullLine(n) + "\r\n";
  }
  StoreBytes(b.sys, "current");
  expected += "current\r\n";
  SendBacklog(b.sys);
  EXPECT_EQ(b.Sent(), expected);
}

}  // namespace
}  // namespace kvt::testing
