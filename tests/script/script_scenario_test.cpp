// The kvt binary running a program against a real peer: the program sends a
// line, waits in an IFW loop for the peer's answer, then shows what it has;
// the peer records what it was sent.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ScriptScenarioTest, AProgramTalksToAPeerAndShowsItsAnswer) {
  TempDirectory dir;
  // The peer answers once it has the five bytes of "ping" and CR, then stays
  // on the line.
  dir.Write("peer.sh",
            "got=$(dd bs=1 count=5 2>/dev/null)\n"
            "printf '%s' \"$got\" > received.txt\n"
            "printf '\\r\\npong'\n"
            "sleep 30\n");
  dir.Write("TALK.PRG",
            "MEM \"N\"\r\n"
            "SETM \"N,#1234\"\r\n"
            "SEND \"ping#13_\"\r\n"
            "LABEL \"WAIT\"\r\n"
            "IFW \"pong\"\r\n"
            "GOTO \"GOT\"\r\n"
            "GOTO \"WAIT\"\r\n"
            "LABEL \"GOT\"\r\n"
            "DISP \"#13_#10_answer: \"\r\n"
            "PRINTM \"N\"\r\n"
            "END \"1\"\r\n");
  const std::string command = "cd " + Quote(dir.path()) + " && " + Quote(KVT_BINARY) +
                              " --headless --line 'pipe:sh peer.sh' --screen-dump screen.txt" +
                              " --timeout 4 TALK </dev/null 2>" + Quote(dir / "stderr.txt");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 124) << dir.Read("stderr.txt");
  EXPECT_EQ(dir.Read("received.txt"), "ping\r");
  const std::vector<std::string> rows = Lines(dir.Read("screen.txt"));
  ASSERT_EQ(rows.size(), 25u) << dir.Read("screen.txt");
  EXPECT_EQ(rows[0], "KVT900ZX Communication Terminal Version R1.02b (2001/04/01)");
  EXPECT_EQ(rows[1], "00015");
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3], "pong");
  EXPECT_EQ(rows[4], "answer: 1234");
  EXPECT_EQ(rows[5], "Program operation end");
  for (std::size_t r = 6; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << r;
}

}  // namespace
}  // namespace kvt::test
