// kvt against lrzsz on a real pty, both ways, with every protocol: kvt runs
// headless with a program that starts the transfer (BINDN or BINUP) and
// then ends the session (CLOSE), and sx, sb, rx or rb is the peer on the
// pty's slave. Each received file is compared byte for byte with the one
// sent; a YMODEM file also has the sender's length exactly and its time
// stamp, both sides keeping their local time in UTC: kvt dates files in
// the host's own zone, as lrzsz does. lrzsz has no YMODEM-G receiver: kvt's own receiver takes
// kvt's YMODEM-G upload, two kvt processes on one pty.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/pty_session.h"
#include "support/tmux_pane.h"

namespace kvt::test {
namespace {

// The sender's time stamp: 6 May 2024, 12:53:20 UTC (DOS keeps even
// seconds).
constexpr long long kSentAt = 1715000000;
// The zone both sides keep their local time in.
constexpr char kZone[] = "TZ=UTC0";
// A file of 1 MiB, and one whose end is not a whole block.
constexpr std::size_t kWholeBlocks = std::size_t{1} << 20;
constexpr std::size_t kWithTail = kWholeBlocks + 300;
// Time limits: each side ends itself well before them unless it fails;
// they leave a loaded machine room.
constexpr int kKvtTimeoutSeconds = 100;
constexpr auto kPeerLimit = std::chrono::seconds(105);
constexpr auto kKvtLimit = std::chrono::seconds(10);  // after the peer ended

bool HaveLrzsz() {
  for (const std::string program : {"sx", "sb", "rx", "rb"}) {
    if (RunCommand("command -v " + program).find(program) == std::string::npos) return false;
  }
  return true;
}

struct InteropCase {
  const char* name;
  bool kvt_sends;
  char protocol;     // kvt's protocol digit
  const char* peer;  // the lrzsz command; a sender's file is put after it
  std::size_t size;
  bool dated;  // YMODEM: the receiver takes the length and time from block 0
};

const InteropCase kCases[] = {
    {.name = "ReceiveXmodemChecksumFromSx",
     .kvt_sends = false,
     .protocol = '1',
     .peer = "sx -q",
     .size = kWholeBlocks,
     .dated = false},
    {.name = "ReceiveXmodemCrcFromSx",
     .kvt_sends = false,
     .protocol = '2',
     .peer = "sx -q",
     .size = kWholeBlocks,
     .dated = false},
    {.name = "ReceiveXmodem1kFromSx",
     .kvt_sends = false,
     .protocol = '3',
     .peer = "sx -q -k",
     .size = kWholeBlocks,
     .dated = false},
    {.name = "ReceiveYmodemFromSb",
     .kvt_sends = false,
     .protocol = '4',
     .peer = "sb -q",
     .size = kWithTail,
     .dated = true},
    {.name = "ReceiveYmodem1kFromSb",
     .kvt_sends = false,
     .protocol = '4',
     .peer = "sb -q -k",
     .size = kWithTail,
     .dated = true},
    {.name = "ReceiveYmodemGFromSb",
     .kvt_sends = false,
     .protocol = '5',
     .peer = "sb -q -k",
     .size = kWithTail,
     .dated = true},
    {.name = "SendXmodemChecksumToRx",
     .kvt_sends = true,
     .protocol = '1',
     .peer = "rx -q",
     .size = kWholeBlocks,
     .dated = false},
    {.name = "SendXmodemCrcToRx",
     .kvt_sends = true,
     .protocol = '2',
     .peer = "rx -q -c",
     .size = kWholeBlocks,
     .dated = false},
    {.name = "SendXmodem1kToRx",
     .kvt_sends = true,
     .protocol = '3',
     .peer = "rx -q -c",
     .size = kWholeBlocks,
     .dated = false},
    {.name = "SendYmodemToRb",
     .kvt_sends = true,
     .protocol = '4',
     .peer = "rb -q",
     .size = kWithTail,
     .dated = true},
};

class LrzszInteropTest : public ::testing::TestWithParam<InteropCase> {};

TEST_P(LrzszInteropTest, TheFileArrivesWhole) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  const InteropCase& c = GetParam();
  PtySession session(kZone);
  const std::string name = "a.bin";
  const std::string data = RandomBytes(c.size, static_cast<std::uint32_t>(c.protocol));
  const std::string source = c.kvt_sends ? session.KvtFile(name) : session.PeerFile(name);
  const std::string target = c.kvt_sends ? session.PeerFile(name) : session.KvtFile(name);
  session.dir.Write(c.kvt_sends ? "kvt/" + name : "peer/" + name, data);
  ASSERT_TRUE(SetModifiedAt(source, kSentAt));

  const std::string command = c.kvt_sends ? "BINUP" : "BINDN";
  ASSERT_TRUE(session.StartKvt(
      "XFER", command + " \"" + name + "," + c.protocol + "\"\r\nCLOSE\r\nEND \"0\"\r\n",
      kKvtTimeoutSeconds))
      << session.KvtReport();
  // A sender names its file, and so is an XMODEM receiver told the name;
  // a YMODEM receiver takes it from block 0.
  const bool named = !(c.kvt_sends && c.dated);
  const std::string peer = std::string(c.peer) + (named ? " " + name : "");
  if (c.kvt_sends) {
    // rx and rb write each answer (the first "C" or NAK, every ACK and NAK)
    // and at once throw away their waiting input. Across a wire kvt's reply
    // cannot have come back by then; on a pty it now and then has, more
    // often on a loaded machine, and the block is lost. rx asks for it
    // again after five or six seconds, or, at the first block and at every
    // 128th after it, after fourteen, when kvt has stopped waiting
    // (twelve); "-t" changes none of these. With the pty read through cat
    // they have nothing to throw away, and every block arrives whole; cat
    // ends when kvt's end closes the line.
    session.StartPeer("cat <{line} 2>/dev/null | " + peer + " >{line} 2>peer-stderr.txt");
  } else {
    session.StartPeer(peer + " <{line} >{line} 2>peer-stderr.txt");
  }

  const int peer_status = session.WaitPeer(kPeerLimit);
  const int kvt_status = session.WaitKvt(kKvtLimit);
  EXPECT_EQ(peer_status, 0) << session.dir.Read("peer/peer-stderr.txt") << session.KvtReport();
  EXPECT_EQ(kvt_status, 0) << "CLOSE ends kvt\n" << session.KvtReport();
  const std::string received = session.dir.Read(c.kvt_sends ? "peer/" + name : "kvt/" + name);
  EXPECT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data) << "the received file differs from the one sent";
  if (c.dated) {
    EXPECT_LE(std::llabs(ModifiedAt(target) - kSentAt), 2) << "the sender's time stamp";
  }
}

INSTANTIATE_TEST_SUITE_P(Protocols, LrzszInteropTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InteropCase>& info) {
                           return std::string(info.param.name);
                         });

// YMODEM-G both ways between two kvt processes: one makes the pty and
// sends, the other opens the pty's slave as its serial device and
// receives the name, the length and the time from block 0.
TEST(KvtToKvtTest, YmodemGUploadArrivesWholeAtKvtsOwnReceiver) {
  PtySession session(kZone);
  const std::string name = "g.bin";
  const std::string data = RandomBytes(kWithTail, 5);
  session.dir.Write("kvt/" + name, data);
  ASSERT_TRUE(SetModifiedAt(session.KvtFile(name), kSentAt));
  session.dir.Write("peer/RECV.PRG", "BINDN \"unused.bin,5\"\r\nCLOSE\r\nEND \"0\"\r\n");

  ASSERT_TRUE(session.StartKvt("SEND", "BINUP \"" + name + ",5\"\r\nCLOSE\r\nEND \"0\"\r\n",
                               kKvtTimeoutSeconds))
      << session.KvtReport();
  session.StartPeer(Quote(KVT_BINARY) + " --headless --line {line} --screen-dump screen.txt" +
                    " --timeout " + std::to_string(kKvtTimeoutSeconds) +
                    " RECV </dev/null 2>peer-stderr.txt");

  EXPECT_EQ(session.WaitPeer(kPeerLimit), 0)
      << session.dir.Read("peer/peer-stderr.txt") << session.dir.Read("peer/screen.txt");
  EXPECT_EQ(session.WaitKvt(kKvtLimit), 0) << session.KvtReport();
  const std::string received = session.dir.Read("peer/" + name);
  EXPECT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data) << "the received file differs from the one sent";
  EXPECT_LE(std::llabs(ModifiedAt(session.PeerFile(name)) - kSentAt), 2);
  EXPECT_FALSE(session.dir.Exists("peer/unused.bin"));
}

}  // namespace
}  // namespace kvt::test
