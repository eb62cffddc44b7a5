// On a line in UTF-8, the bytes of binary transfers and of the log stay the
// line's own: kvt headless with --encoding utf-8 on a real pty receives a
// file from sx with XMODEM, sends one to rb with YMODEM, and logs a stream
// of binary bytes (many of them no UTF-8 at all), each compared byte for
// byte with what was sent.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/kvt_run.h"
#include "support/pty_session.h"
#include "support/tmux_pane.h"

namespace kvt::test {
namespace {

constexpr char kEncoding[] = "--encoding utf-8";
// Whole blocks for XMODEM, which pads the last; YMODEM's file has a tail.
constexpr std::size_t kSize = std::size_t{64} * 1024;
constexpr std::size_t kTail = 100;
constexpr int kKvtTimeoutSeconds = 60;
constexpr auto kPeerLimit = std::chrono::seconds(65);
constexpr auto kKvtLimit = std::chrono::seconds(10);

bool HaveLrzsz() {
  for (const std::string program : {"sx", "rb"}) {
    if (RunCommand("command -v " + program).find(program) == std::string::npos) return false;
  }
  return true;
}

TEST(EncodedLineTransferTest, BinaryTransfersKeepTheLinesBytes) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  struct Case {
    const char* name;
    bool kvt_sends;
    const char* program;
    const char* peer;
  };
  const Case cases[] = {
      {.name = "XMODEM from sx",
       .kvt_sends = false,
       .program = "BINDN \"a.bin,2\"\r\nCLOSE\r\nEND \"0\"\r\n",
       .peer = "sx -q a.bin <{line} >{line} 2>peer-stderr.txt"},
      // rb reads the pty through cat, as the interop tests give it, so the
      // input it throws away after each answer never holds kvt's block.
      {.name = "YMODEM to rb",
       .kvt_sends = true,
       .program = "BINUP \"a.bin,4\"\r\nCLOSE\r\nEND \"0\"\r\n",
       .peer = "cat <{line} 2>/dev/null | rb -q >{line} 2>peer-stderr.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtySession session;
    const std::string data = RandomBytes(kSize + (c.kvt_sends ? kTail : 0), c.kvt_sends ? 7u : 8u);
    session.dir.Write(c.kvt_sends ? "kvt/a.bin" : "peer/a.bin", data);
    ASSERT_TRUE(session.StartKvt("XFER", c.program, kKvtTimeoutSeconds, kEncoding))
        << session.KvtReport();
    session.StartPeer(c.peer);
    EXPECT_EQ(session.WaitPeer(kPeerLimit), 0)
        << session.dir.Read("peer/peer-stderr.txt") << session.KvtReport();
    EXPECT_EQ(session.WaitKvt(kKvtLimit), 0) << session.KvtReport();
    const std::string received = session.dir.Read(c.kvt_sends ? "peer/a.bin" : "kvt/a.bin");
    EXPECT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data) << "the received file differs from the one sent";
  }
}

TEST(EncodedLineTransferTest, TheLogKeepsTheLinesBytes) {
  TempDirectory dir;
  // After the binary, line ends close whatever sequence it left open, and
  // ESC H and ESC ) 0 the kanji and single-byte modes, so the end shows.
  const std::string end = "\r\n\r\n\r\n\x1bH\x1b)0END-OF-STREAM";
  const std::string data = RandomBytes(kSize, 9) + end;
  dir.Write("stream.bin", data);
  // F4 opens the log; once the end is on the screen, F4 with no name closes
  // it, ESC takes its message away and the menu ends kvt.
  dir.Write("keys.txt", "<F4>LOG.BIN<CR><WAITFOR END-OF-STREAM><F4><CR><ESC><F1>Z1");
  // The peer writes once the log is there, on a raw line, so every byte it
  // writes is one the line brings.
  const Outcome run = RunKvt(dir, std::string(kEncoding) +
                                      " --headless --keys keys.txt --timeout 60 --line "
                                      "'pipe:while [ ! -e LOG.BIN ]; do sleep 0.05; done; "
                                      "cat stream.bin; sleep 60'");
  EXPECT_EQ(run.status, 0) << run.stderr_text;
  const std::string logged = dir.Read("LOG.BIN");
  EXPECT_EQ(logged.size(), data.size());
  EXPECT_TRUE(logged == data) << "the log differs from what the line brought";
}

}  // namespace
}  // namespace kvt::test
