// kvt ends right after a program sent its last bytes, while the peer on the
// pty is slow to read them: the peer still gets every byte, because kvt
// waits for what it queued to leave the line before the line closes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/pty_session.h"

namespace kvt::test {
namespace {

TEST(ShutdownDrainTest, APeerSlowToReadGetsEverythingSentBeforeClose) {
  PtySession session;
  std::string program =
      "LABEL \"W\"\r\n"
      "IFW \"go\"\r\n"
      "GOTO \"G\"\r\n"
      "GOTO \"W\"\r\n"
      "LABEL \"G\"\r\n";
  std::string sent;
  for (char c : std::string("abcd")) {
    const std::string text(200, c);
    sent += text;
    program += "SEND \"" + text + "\"\r\n";
  }
  program += "CLOSE\r\nEND \"0\"\r\n";
  ASSERT_TRUE(session.StartKvt("LAST", program, 20)) << session.KvtReport();
  // The peer asks for the text, then looks away for a moment before it
  // reads; by then kvt has sent everything and is ending.
  session.StartPeer(
      "sh -c 'stty raw -echo; printf go; sleep 0.4; cat > got.txt 2>/dev/null; exit 0' <{line} "
      ">{line}");
  EXPECT_EQ(session.WaitKvt(std::chrono::seconds(15)), 0) << session.KvtReport();
  EXPECT_EQ(session.WaitPeer(std::chrono::seconds(5)), 0);
  EXPECT_EQ(session.dir.Read("peer/got.txt"), sent);
}

}  // namespace
}  // namespace kvt::test
