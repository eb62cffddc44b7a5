// 10 MiB each way through the whole serial path on real host lines:
// SendByte, the transmit ring, the interrupt handler and the emulated UART
// out to the line, and back through the UART, the handler and the receive
// ring to ReadReceived. The far side is a command (pipe:cat echoes), the
// line itself (loopback), or a peer thread on a socket or a pty master.
#include <gtest/gtest.h>
#include <poll.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/clock/clock.h"
#include "host/lines/line_test_support.h"
#include "host/lines/open_line.h"
#include "host/lines/pty_pair.h"
#include "host/lines/tcp_peer.h"
#include "host/lines/tty_line.h"
#include "serial/real_line_rig.h"
#include "serial/transmit.h"

namespace kvt {
namespace {

using host::testing::Difference;
using host::testing::Pattern;

// The sanitizer run takes the same paths with a tenth of the data: there
// every byte costs several times as much.
constexpr std::size_t kBulk = (KVT_SANITIZED ? 1 : 10) * 1024 * 1024;
// Real seconds without progress before a run counts as stuck: a safety net
// against a hang, not a measure of speed.
constexpr host::Nanos kStuckAfter = 30 * host::kSecond;

struct FlowCase {
  const char* name;
  const char* settings;
  bool text_only;  // no 11h and 13h, for XON/XOFF
};

void PrintTo(const FlowCase& flow, std::ostream* out) {
  *out << flow.settings;
}

const FlowCase kFlowCases[] = {
    {"none", "B11520,C8,S1,PN,XN", false},
    {"rts_cts", "B11520,C8,S1,PN,XH", false},
    {"xon_xoff", "B11520,C8,S1,PN,XY", true},
};

std::vector<std::uint8_t> Data(std::size_t size, std::uint32_t seed, bool text_only) {
  std::vector<std::uint8_t> bytes = Pattern(size, seed);
  if (text_only) {
    for (std::uint8_t& b : bytes) {
      if (b == 0x11 || b == 0x13) b = static_cast<std::uint8_t>(b + 0x20);
    }
  }
  return bytes;
}

struct SystemRun {
  std::vector<std::uint8_t> received;
  bool stuck = false;
};

// Sends everything through SendByte while taking what arrives with
// ReadReceived, until `expect` bytes have come.
SystemRun RunSystem(RealLineRig& rig, const std::vector<std::uint8_t>& out, std::size_t expect) {
  SystemRun run;
  run.received.reserve(expect);
  std::size_t sent = 0;
  host::Nanos last_progress = rig.clock.Now();
  while (sent < out.size() || run.received.size() < expect) {
    bool moved = false;
    for (int i = 0; i < 512 && sent < out.size(); ++i) {
      SendByte(rig.sys, out[sent++]);
      moved = true;
    }
    while (std::optional<std::uint8_t> b = ReadReceived(rig.sys)) {
      run.received.push_back(*b);
      moved = true;
    }
    host::Nanos now = rig.clock.Now();
    if (moved) {
      rig.machine.MarkProgress();
      last_progress = now;
    } else if (now - last_progress > kStuckAfter) {
      run.stuck = true;
      return run;
    } else {
      rig.machine.Idle();
    }
  }
  // What is still queued goes out while the machine runs.
  while (rig.sys.serial.transmit_ring.count > 0 || rig.uart.output_pending() > 0) {
    host::Nanos now = rig.clock.Now();
    if (now - last_progress > kStuckAfter) {
      run.stuck = true;
      return run;
    }
    rig.machine.WaitUntil(now + host::kMilli);
  }
  return run;
}

// The far side as a thread on a descriptor: sends its stream and keeps
// what it receives, full-duplex, until both are complete or nothing has
// moved for a long while.
class PeerThread {
 public:
  PeerThread(int fd, std::vector<std::uint8_t> out, std::size_t expect)
      : fd_(fd), out_(std::move(out)), expect_(expect), thread_([this] { Run(); }) {}
  ~PeerThread() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  const std::vector<std::uint8_t>& out() const { return out_; }
  const std::vector<std::uint8_t>& in() const { return in_; }

 private:
  void Run() {
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::size_t sent = 0;
    while (sent < out_.size() || in_.size() < expect_) {
      short events = POLLIN;
      if (sent < out_.size()) events |= POLLOUT;
      pollfd fd{fd_, events, 0};
      if (poll(&fd, 1, static_cast<int>(kStuckAfter / host::kMilli)) == 0) return;
      if (sent < out_.size()) {
        ssize_t w = ::write(fd_, out_.data() + sent, out_.size() - sent);
        if (w > 0) sent += static_cast<std::size_t>(w);
      }
      ssize_t r = ::read(fd_, buffer.data(), buffer.size());
      if (r > 0) in_.insert(in_.end(), buffer.begin(), buffer.begin() + r);
    }
  }

  int fd_;
  std::vector<std::uint8_t> out_;
  std::size_t expect_;
  std::vector<std::uint8_t> in_;
  std::thread thread_;
};

class SystemTransport : public ::testing::TestWithParam<FlowCase> {
 protected:
  host::RealClock clock_;
};

// What the system sends comes back unchanged from the far side.
void ExpectEcho(host::RealClock& clock, const std::string& spec, const FlowCase& flow) {
  host::OpenResult opened = host::OpenLine(spec);
  ASSERT_TRUE(opened.line) << opened.error;
  RealLineRig rig(clock, std::move(opened.line));
  ASSERT_TRUE(rig.Apply(flow.settings));
  std::vector<std::uint8_t> out = Data(kBulk, 7, flow.text_only);
  SystemRun run = RunSystem(rig, out, out.size());
  ASSERT_FALSE(run.stuck) << "received " << run.received.size();
  EXPECT_EQ(Difference(out, run.received), "");
}

TEST_P(SystemTransport, PipeCat) {
  ExpectEcho(clock_, "pipe:cat", GetParam());
}

TEST_P(SystemTransport, Loopback) {
  ExpectEcho(clock_, "loopback", GetParam());
}

void ExpectBothWays(RealLineRig& rig, int peer_fd, const FlowCase& flow) {
  ASSERT_TRUE(rig.Apply(flow.settings));
  std::vector<std::uint8_t> out = Data(kBulk, 8, flow.text_only);
  PeerThread peer(peer_fd, Data(kBulk, 9, flow.text_only), kBulk);
  SystemRun run = RunSystem(rig, out, kBulk);
  peer.Join();
  ASSERT_FALSE(run.stuck) << "received " << run.received.size();
  EXPECT_EQ(Difference(out, peer.in()), "") << "system to peer";
  EXPECT_EQ(Difference(peer.out(), run.received), "") << "peer to system";
}

TEST_P(SystemTransport, Tcp) {
  host::testing::TcpListener listener;
  ASSERT_TRUE(listener.valid());
  host::OpenResult opened = host::OpenLine("tcp:" + listener.address());
  ASSERT_TRUE(opened.line) << opened.error;
  host::UniqueFd peer = listener.Accept();
  ASSERT_TRUE(peer.valid());
  RealLineRig rig(clock_, std::move(opened.line));
  ExpectBothWays(rig, peer.get(), GetParam());
}

TEST_P(SystemTransport, PtySlaveByPath) {
  host::testing::PtyPair pty = host::testing::PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  host::OpenResult opened = host::OpenLine(pty.slave_path);
  ASSERT_TRUE(opened.line) << opened.error;
  ASSERT_FALSE(opened.line->HasWire());
  RealLineRig rig(clock_, std::move(opened.line));
  ExpectBothWays(rig, pty.master.get(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Flow, SystemTransport, ::testing::ValuesIn(kFlowCases),
                         [](const ::testing::TestParamInfo<FlowCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kvt
