// The text upload of the kvt binary to a program on an exec: line, started
// by a program's UPLD: the normal pacing reaches such a far side a byte at
// a time, the high-speed one all at once, and the text arrives whole.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/kvt_run.h"

namespace kvt::test {
namespace {

// The far side: takes its terminal raw, says it is ready, and reads until
// the CR that ends the text; then writes what it read and in how many
// reads, and answers so that kvt's watch for replies can end.
constexpr const char* kPeer = R"(
import os, termios, tty
tty.setraw(0, termios.TCSANOW)
os.write(1, b"ready\r\n")
got = b""
reads = 0
while not got.endswith(b"\r"):
    data = os.read(0, 4096)
    if not data:
        break
    got += data
    reads += 1
with open("arrived.bin", "wb") as f:
    f.write(got)
with open("reads.txt", "w") as f:
    f.write(str(reads))
os.write(1, b"received\r\n")
)";

struct PaceCase {
  const char* name;
  const char* pace;  // UPLD's choice: W the normal pacing, X high speed
  bool paced;
};

TEST(TextUploadKvtTest, TheNormalPacingReachesAProgramOnAPtyAByteAtATime) {
  constexpr int kLength = 300;
  const PaceCase cases[] = {
      {.name = "normal", .pace = "W", .paced = true},
      {.name = "high speed", .pace = "X", .paced = false},
  };
  for (const PaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    dir.Write("peer.py", kPeer);
    dir.Write("LINE.TXT", std::string(kLength, 'x') + "\r\n");
    dir.Write("UP.PRG", "WAITW \"#10,ready\"\r\nUPLD \"LINE.TXT," + std::string(c.pace) +
                            "\"\r\nCLOSE\r\nEND \"0\"\r\n");
    // The first key waits for the peer's answer; whichever of the two the
    // upload takes after its last byte, the next ends the watch.
    dir.Write("keys.txt", "<WAITFOR received>xx");
    const Outcome run = RunKvt(dir,
                               "--headless --line 'exec:python3 peer.py' --keys keys.txt"
                               " --timeout 30 UP");
    EXPECT_EQ(run.status, 0) << run.stderr_text;
    // LF is left out: the line ends in CR alone.
    EXPECT_EQ(dir.Read("arrived.bin"), std::string(kLength, 'x') + "\r");
    int reads = 0;
    std::istringstream(dir.Read("reads.txt")) >> reads;
    // Paced, the bytes come at least 3 ms apart, so the peer's reads take
    // them nearly one by one even on a loaded machine; unpaced they are all
    // there at its first read.
    if (c.paced) {
      EXPECT_GT(reads, kLength / 10);
    } else {
      EXPECT_GE(reads, 1);
      EXPECT_LT(reads, kLength / 10);
    }
  }
}

}  // namespace
}  // namespace kvt::test
