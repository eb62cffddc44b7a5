/*
 * Checks how a line spec string becomes an open line or an error. Each spec goes through OpenLine,
 * and the tests look at result.line first, then at the line's name or the error text. Some of the
 * lines that open are also driven with Pump or DrainUntilClosed, to show what stands behind the
 * prefix.
 */
#include "host/lines/open_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/lines/line_test_support.h"
#include "host/lines/tcp_peer.h"

namespace kvt::host {
namespace {

TEST(OpenLine, BadSpecsGiveOneLineNamingTheLineAndTheReason) {
  testing::TcpListener refusing;
  ASSERT_TRUE(refusing.valid());
  std::string refused = "tcp:" + refusing.address();
  refusing.Close();
  struct Row {
    std::string spec;
    std::string error;
  };
  // Except for the empty spec, each message is the spec, then a colon and the reason, so "exec:"
  // gives "exec:: no command given". A word without its colon ("exec") or in capitals ("PTY") is
  // no prefix: it is taken as a device path and fails as a missing file.
  const Row rows[] = {
      {"", "empty line spec"},
      {"/dev/ttyUSB9-none", "/dev/ttyUSB9-none: No such file or directory"},
      {"ttyUSB0-relative-none", "ttyUSB0-relative-none: No such file or directory"},
      {"/dev/null", "/dev/null: not a terminal device"},
      {"exec:", "exec:: no command given"},
      {"pipe:", "pipe:: no command given"},
      {"pty:", "pty:: no link path given"},
      {"tcp:", "tcp:: expected tcp:HOST:PORT"},
      {"tcp:localhost", "tcp:localhost: expected tcp:HOST:PORT"},
      {"tcp:127.0.0.1:70000", "tcp:127.0.0.1:70000: port out of range"},
      {refused, refused + ": Connection refused"},
      {"PTY", "PTY: No such file or directory"},
      {"exec", "exec: No such file or directory"},
  };
  for (const Row& row : rows) {
    OpenResult result = OpenLine(row.spec);
    EXPECT_FALSE(result.line) << row.spec;
    EXPECT_EQ(result.error, row.error);
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
  }
}

TEST(OpenLine, APtyTellsItsSlavePathOnOneLine) {
  std::vector<std::string> notices;
  OpenResult result =
      OpenLine("pty", LineOptions{[&](const std::string& text) { notices.push_back(text); }});
  ASSERT_TRUE(result.line) << result.error;
  EXPECT_EQ(result.line->Name(), "pty");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("pty: /dev/pts/", 0), 0u) << notices[0];
  EXPECT_EQ(notices[0].find('\n'), std::string::npos);
}

TEST(OpenLine, PrefixesChooseTheBackend) {
  // Nobody accepts here: the kernel completes the handshake from the listen queue, so the tcp: row
  // opens while this listener lives.
  testing::TcpListener listener;
  ASSERT_TRUE(listener.valid());
  struct Row {
    std::string spec;
    bool has_wire;
  };
  const Row rows[] = {
      {"exec:cat", false},
      {"pipe:cat", false},
      {"loopback", false},
      {"tcp:" + listener.address(), false},
  };
  for (const Row& row : rows) {
    OpenResult result = OpenLine(row.spec);
    ASSERT_TRUE(result.line) << result.error;
    EXPECT_EQ(result.line->Name(), row.spec);
    EXPECT_EQ(result.line->HasWire(), row.has_wire);
  }
  // The pipe: line runs its command on a raw pty: what goes in comes back
  // from cat as it is, with no line to end first.
  OpenResult cat = OpenLine("pipe:cat");
  ASSERT_TRUE(cat.line);
  // All 5 bytes sent are expected back. There is no peer descriptor (-1), as cat is the far side.
  testing::Flow flow({'p', 'i', 'n', 'g', '\r'}, 5);
  ASSERT_FALSE(testing::Pump(*cat.line, flow, -1, nullptr).stuck);
  EXPECT_EQ(flow.in, flow.out);
  // The exec: line runs it on a console of the terminal's size.
  OpenResult size = OpenLine("exec:stty size");
  ASSERT_TRUE(size.line);
  // stty prints rows before columns and ends with a newline, which the console's output processing
  // turns into "\r\n".
  EXPECT_EQ(testing::DrainUntilClosed(*size.line).text, "24 80\r\n");
}

}  // namespace
}  // namespace kvt::host
