// The text upload of the kvt binary in a real terminal against a peer on
// a real pseudo-terminal: F5, the high-speed question, the name typed into
// the prompt, the upload's bars, and the bytes the peer reads.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

extern char** environ;

namespace kvt {
namespace {

using test::Eventually;
using test::Quote;
using test::TmuxPane;

const std::string kKvt = KVT_BINARY;

// The peer: makes a raw pseudo-terminal, writes the path of its terminal
// side to a file, and copies whatever arrives into another file.
constexpr const char* kPeer = R"(
import os, select, sys, time, tty
master, slave = os.openpty()
tty.setraw(slave)
with open(sys.argv[1] + ".new", "w") as f:
    f.write(os.ttyname(slave))
os.rename(sys.argv[1] + ".new", sys.argv[1])
end = time.time() + 120
with open(sys.argv[2], "wb") as out:
    while time.time() < end:
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                time.sleep(0.2)
                continue
            out.write(data)
            out.flush()
)";

class Peer {
 public:
  explicit Peer(const test::TempDirectory& dir) : dir_(dir) {
    dir.Write("peer.py", kPeer);
    const std::string script = dir / "peer.py";
    const std::string path_file = dir / "pty";
    const std::string received = dir / "received.bin";
    const char* argv[] = {"python3", script.c_str(), path_file.c_str(), received.c_str(), nullptr};
    if (posix_spawnp(&pid_, "python3", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0) {
      pid_ = -1;
    }
  }
  ~Peer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // The path of the peer's terminal side, once it has made it.
  std::string Path() const {
    std::string path;
    Eventually([&] { return !(path = dir_.Read("pty")).empty(); });
    return path;
  }
  std::string Received() const { return dir_.Read("received.bin"); }

 private:
  const test::TempDirectory& dir_;
  pid_t pid_ = -1;
};

TEST(TextUploadTmuxTest, F5SendsTheTypedFileToThePeerWithCrLineEnds) {
  if (!test::HaveTmux()) GTEST_SKIP() << "no tmux";
  test::TempDirectory dir;
  Peer peer(dir);
  const std::string pty = peer.Path();
  ASSERT_FALSE(pty.empty());
  dir.Write("SEND.TXT", "hello\r\nworld\r\n\x1a not sent");
  TmuxPane pane(
      "cd " + Quote(dir.path()) + " && " + Quote(kKvt) + " --line " + Quote(pty) + "; sleep 60",
      dir / "tmux.conf");
  ASSERT_TRUE(pane.WaitForLine(1, "00015")) << pane.Dump();

  pane.Keys("F5");
  ASSERT_TRUE(pane.WaitForText(" highspeed send selected?")) << pane.Dump();
  pane.Text("1");
  ASSERT_TRUE(pane.WaitForText(" Please input the file name")) << pane.Dump();
  // The field offers the last pattern, "*.*"; Home clears it.
  pane.Keys("Home");
  pane.Text("SEND.TXT");
  pane.Keys("Enter");
  // The bars stand while the replies are watched after the last byte.
  ASSERT_TRUE(pane.WaitForLine(0, " Text file upload")) << pane.Dump();
  EXPECT_EQ(pane.Line(23), " S=Pause  ESC=End");
  EXPECT_TRUE(Eventually([&] { return peer.Received() == "hello\rworld\r"; }))
      << "the peer read: " << peer.Received();
  EXPECT_TRUE(pane.WaitForText("file was Transmission")) << pane.Dump();
  EXPECT_EQ(pane.Dump().find(" Text file upload"), std::string::npos);
}

}  // namespace
}  // namespace kvt
