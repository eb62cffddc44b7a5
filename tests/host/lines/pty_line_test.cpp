#include "host/lines/pty_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "host/lines/line_test_support.h"
#include "host/lines/termios_format.h"

namespace kvt::host {
namespace {

UniqueFd OpenSlave(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  termios attributes{};
  if (fd.valid() && tcgetattr(fd.get(), &attributes) == 0) {
    MakeRaw(attributes);
    tcsetattr(fd.get(), TCSANOW, &attributes);
  }
  return fd;
}

bool Readable(const Line& line) {
  pollfd fd{line.ReadWaitFd(), POLLIN, 0};
  return poll(&fd, 1, 0) == 1;
}

TEST(PtyLine, AProgramOnTheSlaveTalksToTheLine) {
  OpenResult result = PtyLine::Open();
  ASSERT_TRUE(result.line) << result.error;
  auto& line = static_cast<PtyLine&>(*result.line);
  EXPECT_FALSE(line.HasWire());
  EXPECT_EQ(line.Name(), "pty");
  ASSERT_EQ(line.slave_path().rfind("/dev/pts/", 0), 0u) << line.slave_path();

  UniqueFd peer = OpenSlave(line.slave_path());
  ASSERT_TRUE(peer.valid());
  testing::Flow line_flow({'A', 'T', 'Z', '\r'}, 3);
  testing::Flow peer_flow({'O', 'K', '\n'}, 4);
  ASSERT_FALSE(testing::Pump(line, line_flow, peer.get(), &peer_flow).stuck);
  EXPECT_EQ(peer_flow.in, line_flow.out);
  EXPECT_EQ(line_flow.in, peer_flow.out);
}

TEST(PtyLine, StaysOpenAndQuietWhileProgramsComeAndGo) {
  OpenResult result = PtyLine::Open();
  ASSERT_TRUE(result.line) << result.error;
  auto& line = static_cast<PtyLine&>(*result.line);
  // Nobody on the slave yet: nothing to read, and nothing wakes the wait.
  EXPECT_FALSE(Readable(line));

  for (std::uint8_t round : {1, 2}) {
    UniqueFd peer = OpenSlave(line.slave_path());
    ASSERT_TRUE(peer.valid());
    testing::Flow line_flow({}, 1);
    testing::Flow peer_flow({round}, 0);
    ASSERT_FALSE(testing::Pump(line, line_flow, peer.get(), &peer_flow).stuck);
    EXPECT_EQ(line_flow.in, std::vector<std::uint8_t>{round});
    peer.Reset();
    // The program left; the pty is still there for the next one.
    EXPECT_FALSE(Readable(line));
    std::uint8_t buffer[8];
    EXPECT_EQ(line.Read(buffer), 0u);
    EXPECT_FALSE(line.Closed());
  }
}

TEST(PtyLine, TheFormatIsVisibleToTheProgramOnTheSlave) {
  OpenResult result = PtyLine::Open();
  ASSERT_TRUE(result.line) << result.error;
  auto& line = static_cast<PtyLine&>(*result.line);
  line.SetFormat(LineFormat{.baud = 38400, .data_bits = 8, .parity = Parity::kOdd, .stop_bits = 2});
  UniqueFd peer = OpenSlave(line.slave_path());
  ASSERT_TRUE(peer.valid());
  termios attributes{};
  ASSERT_EQ(tcgetattr(peer.get(), &attributes), 0);
  EXPECT_EQ(cfgetospeed(&attributes), static_cast<speed_t>(B38400));
  EXPECT_NE(attributes.c_cflag & CSTOPB, 0u);
  EXPECT_NE(attributes.c_cflag & PARODD, 0u);
}

}  // namespace
}  // namespace kvt::host
