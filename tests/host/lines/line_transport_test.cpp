// Bulk transport through each kind of host line: 10 MiB each way, checked
// byte for byte, full-duplex where the far side is the test itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/lines/exec_line.h"
#include "host/lines/line_test_support.h"
#include "host/lines/pty_line.h"
#include "host/lines/pty_pair.h"
#include "host/lines/tcp_line.h"
#include "host/lines/tcp_peer.h"
#include "host/lines/termios_format.h"
#include "host/lines/tty_line.h"

namespace kvt::host {
namespace {

using testing::Difference;
using testing::Flow;
using testing::Pattern;
using testing::Pump;

// 10485760 bytes, far more than a pty or socket buffers, so the streams must survive many partial
// reads and writes.
constexpr std::size_t kBulk = 10 * 1024 * 1024;

// The two directions use different seeds, so a side that got its own bytes back would not match.
// Pump stops once each side has at least kBulk bytes; Difference also compares sizes, so surplus
// bytes it read fail as well.
void ExpectBothWays(Line& line, int peer) {
  Flow line_flow(Pattern(kBulk, 1), kBulk);
  Flow peer_flow(Pattern(kBulk, 2), kBulk);
  testing::PumpOutcome outcome = Pump(line, line_flow, peer, &peer_flow);
  ASSERT_FALSE(outcome.stuck) << "sent " << line_flow.sent << " and " << peer_flow.sent
                              << ", received " << line_flow.in.size() << " and "
                              << peer_flow.in.size();
  ASSERT_FALSE(outcome.line_closed);
  EXPECT_EQ(Difference(line_flow.out, peer_flow.in), "") << "line to peer";
  EXPECT_EQ(Difference(peer_flow.out, line_flow.in), "") << "peer to line";
}

// With no peer, one flow is both sent and expected back. The pty has to be raw: the pattern holds
// every byte value, and a terminal in its usual mode would echo, translate line ends and act on
// control bytes.
TEST(LineTransport, PipeCatEchoesTenMebibytes) {
  OpenResult result = ExecLine::Open("cat", "pipe:cat", PtySetup::kRaw);
  ASSERT_TRUE(result.line) << result.error;
  Flow flow(Pattern(kBulk, 3), kBulk);
  testing::PumpOutcome outcome = Pump(*result.line, flow, -1, nullptr);
  ASSERT_FALSE(outcome.stuck) << "sent " << flow.sent << ", received " << flow.in.size();
  ASSERT_FALSE(outcome.line_closed);
  EXPECT_EQ(Difference(flow.out, flow.in), "");
}

TEST(LineTransport, PipeCommandReceivesAndSendsTenMebibytesAtOnce) {
  // Two independent streams at the same time, not an echo: the command
  // stores what it receives while it sends a stream of its own.
  std::filesystem::path stored =
      std::filesystem::temp_directory_path() / ("kvt-exec-received-" + std::to_string(getpid()));
  // Both heads stop at this count, so the command ends by itself without an end of file on the
  // pty.
  std::string size = std::to_string(kBulk);
  // The sender goes in the background: a background job of a shell
  // reads /dev/null, not the pty.
  std::string command = "head -c " + size + " /dev/zero | tr '\\0' z & head -c " + size + " > '" +
                        stored.string() + "'; wait";
  OpenResult result = ExecLine::Open(command, "pipe:" + command, PtySetup::kRaw);
  ASSERT_TRUE(result.line) << result.error;
  Flow flow(Pattern(kBulk, 4), kBulk);
  testing::PumpOutcome outcome = Pump(*result.line, flow, -1, nullptr);
  ASSERT_FALSE(outcome.stuck) << "sent " << flow.sent << ", received " << flow.in.size();
  EXPECT_EQ(Difference(std::vector<std::uint8_t>(kBulk, 'z'), flow.in), "");
  // The command ends once it has stored everything.
  testing::DrainOutcome rest = testing::DrainUntilClosed(*result.line);
  EXPECT_TRUE(rest.closed);
  EXPECT_EQ(rest.text, "");
  // Read only after the line has closed: Pump counts bytes as sent when the line takes them, which
  // may be before the command has stored them.
  std::ifstream file(stored, std::ios::binary);
  std::vector<std::uint8_t> received((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
  EXPECT_EQ(Difference(flow.out, received), "");
  std::filesystem::remove(stored);
}

TEST(LineTransport, TcpCarriesTenMebibytesEachWay) {
  testing::TcpListener listener;
  ASSERT_TRUE(listener.valid());
  // Opened before Accept because one thread plays both ends; the listening socket queues the
  // connection until it is taken.
  OpenResult result = TcpLine::Open(listener.address(), "tcp:" + listener.address());
  ASSERT_TRUE(result.line) << result.error;
  UniqueFd peer = listener.Accept();
  ASSERT_TRUE(peer.valid());
  ExpectBothWays(*result.line, peer.get());
}

TEST(LineTransport, PtySlaveOpenedByPathCarriesTenMebibytesEachWay) {
  testing::PtyPair pty = testing::PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  OpenResult result = TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(),
                                    std::span<const std::string_view>{});
  ASSERT_TRUE(result.line) << result.error;
  EXPECT_FALSE(result.line->HasWire());
  // The rate does not pace a pty. On a real wire, at ten bits a byte, 10 MiB would take about 910
  // seconds each way.
  result.line->SetFormat(LineFormat{.baud = 115200});
  ExpectBothWays(*result.line, pty.master.get());
}

TEST(LineTransport, PtyLineCarriesTenMebibytesEachWay) {
  OpenResult result = PtyLine::Open();
  ASSERT_TRUE(result.line) << result.error;
  // Here the line owns the pty and the test opens the slave as the outside program would.
  // O_NONBLOCK is needed because Pump reads the peer after each wakeup, even when only the line
  // was ready; a blocking read could hang there.
  UniqueFd peer(::open(static_cast<PtyLine&>(*result.line).slave_path().c_str(),
                       O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(peer.valid());
  termios attributes{};
  ASSERT_EQ(tcgetattr(peer.get(), &attributes), 0);
  // A new slave starts with echo and line editing on, which would alter the pattern, so it is made
  // raw before any byte flows.
  MakeRaw(attributes);
  ASSERT_EQ(tcsetattr(peer.get(), TCSANOW, &attributes), 0);
  ExpectBothWays(*result.line, peer.get());
}

}  // namespace
}  // namespace kvt::host
