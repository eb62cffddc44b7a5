/*
 * Exercises the tcp: line against real sockets on the loopback interface. Typically a test makes a
 * listener on a port the kernel chose, connects a line to it and, where the case needs it, accepts
 * the connection and plays the peer. The cases cover data both ways, the peer's orderly close and
 * its reset, and opens that must fail with one line of text.
 */
#include "host/lines/tcp_line.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <cerrno>
#include <cstring>

#include <string>

#include "host/lines/line_test_support.h"
#include "host/lines/tcp_peer.h"

namespace kvt::host {
namespace {

using testing::DrainUntilClosed;
using testing::TcpListener;

// The second argument is the line's name: Name() returns it, and it stands in front of the error
// when the open fails.
OpenResult Connect(const std::string& address) {
  return TcpLine::Open(address, "tcp:" + address);
}

TEST(TcpLine, CarriesDataBothWays) {
  TcpListener listener;
  ASSERT_TRUE(listener.valid());
  // Connecting before Accept works on one thread, because the kernel finishes the handshake while
  // the connection sits in the listen queue.
  OpenResult result = Connect(listener.address());
  ASSERT_TRUE(result.line) << result.error;
  Line& line = *result.line;
  EXPECT_FALSE(line.HasWire());
  EXPECT_EQ(line.Name(), "tcp:" + listener.address());
  UniqueFd peer = listener.Accept();
  ASSERT_TRUE(peer.valid());

  // The number is how many bytes that side expects: the line awaits the 4 of "OK\r\n", the peer
  // the 3 of "AT\r".
  testing::Flow line_flow({'A', 'T', '\r'}, 4);
  testing::Flow peer_flow({'O', 'K', '\r', '\n'}, 3);
  testing::PumpOutcome outcome = testing::Pump(line, line_flow, peer.get(), &peer_flow);
  ASSERT_FALSE(outcome.stuck);
  EXPECT_EQ(peer_flow.in, line_flow.out);
  EXPECT_EQ(line_flow.in, peer_flow.out);
}

TEST(TcpLine, APeerThatDisconnectsClosesTheLineQuietly) {
  TcpListener listener;
  ASSERT_TRUE(listener.valid());
  OpenResult result = Connect(listener.address());
  ASSERT_TRUE(result.line) << result.error;
  UniqueFd peer = listener.Accept();
  ASSERT_TRUE(peer.valid());
  ASSERT_EQ(::send(peer.get(), "last", 4, 0), 4);
  // Nothing is left unread on the peer, so this close is an orderly end, not a reset, and "last"
  // still arrives ahead of it.
  peer.Reset();

  testing::DrainOutcome drained = DrainUntilClosed(*result.line);
  EXPECT_EQ(drained.text, "last");
  EXPECT_TRUE(drained.closed);
  // A socket at its end stays readable, so a line that kept waiting on it would wake without
  // pause; the bound catches that.
  EXPECT_LT(drained.wakeups, 100u);
  EXPECT_EQ(result.line->WaitFd(), -1);
  EXPECT_EQ(result.line->ClosedReason(), "connection closed by the peer");
  // Writing to the gone peer neither raises SIGPIPE nor blocks.
  std::vector<std::uint8_t> data(100'000, 'x');
  // The full size is reported although nobody receives it, so a caller that repeats Write until
  // all is taken comes to an end.
  EXPECT_EQ(result.line->Write(data), data.size());
}

TEST(TcpLine, APeerThatResetsWhileTheLineSendsClosesIt) {
  TcpListener listener;
  ASSERT_TRUE(listener.valid());
  OpenResult result = Connect(listener.address());
  ASSERT_TRUE(result.line) << result.error;
  UniqueFd peer = listener.Accept();
  ASSERT_TRUE(peer.valid());
  // Closing with unread data makes the peer answer with a reset.
  const std::uint8_t unread[] = {1, 2, 3};
  ASSERT_EQ(result.line->Write(unread), 3u);
  pollfd ready{peer.get(), POLLIN, 0};
  // The bytes must have reached the peer before it closes: with an empty receive buffer the close
  // would be orderly and bring no reset.
  ASSERT_EQ(poll(&ready, 1, 20'000), 1);
  peer.Reset();

  std::vector<std::uint8_t> data(4096, 'y');
  // The reset is noticed at some later moment, so the loop writes and reads until then. Its waits
  // add up to at most 10,000 times 10 ms, or 100 seconds.
  for (int i = 0; i < 10'000 && !result.line->Closed(); ++i) {
    result.line->Write(data);
    std::uint8_t buffer[64];
    result.line->Read(buffer);
    pollfd wait{result.line->ReadWaitFd(), POLLIN, 0};
    poll(&wait, 1, 10);
  }
  EXPECT_TRUE(result.line->Closed());
  EXPECT_EQ(result.line->WaitFd(), -1);
  // A reset is told as the system tells it; a write may see the reset as
  // a broken pipe first.
  const std::string reason = result.line->ClosedReason();
  EXPECT_TRUE(reason == std::strerror(ECONNRESET) || reason == std::strerror(EPIPE)) << reason;
}

TEST(TcpLine, ARefusedConnectionGivesOneLine) {
  TcpListener listener;
  ASSERT_TRUE(listener.valid());
  std::string address = listener.address();
  listener.Close();
  OpenResult result = Connect(address);
  EXPECT_FALSE(result.line);
  EXPECT_EQ(result.error, "tcp:" + address + ": Connection refused");
}

// A peer that never answers: a listener whose queue is full drops further
// handshakes, so the connection neither succeeds nor fails. The open gives
// up at its bound (shortened here) with one line instead of hanging.
TEST(TcpLine, AConnectionThatNeverCompletesGivesUpAtItsBound) {
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(listener.get(), reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(listen(listener.get(), 0), 0);
  // The port was 0 at bind, so the kernel chose one; it is read back here to build the target.
  ASSERT_EQ(getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
  std::string target = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  // Fill the queue; nobody accepts.
  std::vector<OpenResult> fillers;
  OpenResult result;
  for (int i = 0; i < 8; ++i) {
    result = TcpLine::Open(target, "tcp:" + target, 200);
    if (!result.line) break;
    fillers.push_back(std::move(result));
  }
  ASSERT_FALSE(result.line) << "the listener kept accepting";
  EXPECT_EQ(result.error, "tcp:" + target + ": Connection timed out");
}

TEST(TcpLine, AnAddressWithoutHostOrPortIsRefused) {
  struct Row {
    std::string address;
    std::string error;
  };
  // The text after "tcp:" is repeated as given, so ":23" shows as "tcp::23". Empty brackets count
  // as no host. A port of 0 or above 65535 is out of range, and so is the overlong "000000000023",
  // though its value is 23. A port that is a word gets the resolver's own message.
  const Row rows[] = {
      {"", "tcp:: expected tcp:HOST:PORT"},
      {"localhost", "tcp:localhost: expected tcp:HOST:PORT"},
      {"localhost:", "tcp:localhost:: expected tcp:HOST:PORT"},
      {":23", "tcp::23: expected tcp:HOST:PORT"},
      {"[]:23", "tcp:[]:23: expected tcp:HOST:PORT"},
      {"127.0.0.1:notaport", "tcp:127.0.0.1:notaport: Servname not supported for ai_socktype"},
      {"127.0.0.1:99999", "tcp:127.0.0.1:99999: port out of range"},
      {"127.0.0.1:000000000023", "tcp:127.0.0.1:000000000023: port out of range"},
      {"[::1]:0", "tcp:[::1]:0: port out of range"},
  };
  for (const Row& row : rows) {
    OpenResult result = Connect(row.address);
    EXPECT_FALSE(result.line) << row.address;
    EXPECT_EQ(result.error, row.error);
  }
}

TEST(TcpLine, AnIpv6HostInBracketsConnects) {
  UniqueFd listener(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  socklen_t size = sizeof address;
  // A machine without IPv6 fails at the socket or at the bind; that says nothing about the line,
  // so the test is skipped.
  if (!listener.valid() || bind(listener.get(), reinterpret_cast<sockaddr*>(&address), size) != 0) {
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  ASSERT_EQ(listen(listener.get(), 1), 0);
  ASSERT_EQ(getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
  // The brackets keep the colons of the host apart from the one before the port.
  OpenResult result = Connect("[::1]:" + std::to_string(ntohs(address.sin6_port)));
  EXPECT_TRUE(result.line) << result.error;
}

}  // namespace
}  // namespace kvt::host
