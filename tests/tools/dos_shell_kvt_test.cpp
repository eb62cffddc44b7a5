// EXE of a program run by the kvt binary without a terminal: the child's
// input is empty and its text lands in kvt's screen; and a serial device
// released around a command, so that the command may open it itself.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/lines/pty_pair.h"
#include "support/kvt_run.h"
#include "support/temp_directory.h"

namespace kvt {
namespace {

const std::string kPressKey = "Please push some keys that return to KVT900ZX";

struct ExeCase {
  const char* name;
  const char* program;
  const char* shown;  // what the screen holds when the time limit ends the run
};

TEST(ExeKvtTest, TheChildsTextLandsInTheScreenAndItsInputIsEmpty) {
  const ExeCase cases[] = {
      {"a listing", "EXE \"ls,W\"\r\nEND \"0\"\r\n", "alpha.txt\nbeta.dat\n"},
      {"the interpreter reads no input and ends", "EXE \",W\"\r\nEND \"0\"\r\n", kPressKey.c_str()},
      {"what it reads is nothing", "EXE \"cat; echo read-$?,W\"\r\nEND \"0\"\r\n", "read-0\n"},
      {"its error goes there too", "EXE \"ls no-such-file,W\"\r\nEND \"0\"\r\n", "no-such-file"},
  };
  for (const ExeCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDirectory dir;
    dir.Write("alpha.txt", "a");
    dir.Write("beta.dat", "b");
    dir.Write("RUN.PRG", c.program);
    const test::Outcome run =
        test::RunKvt(dir, "--headless --line loopback --screen-dump dump --timeout 2 RUN");
    EXPECT_EQ(run.status, 124) << run.stderr_text;  // still waiting for the key
    const std::string dump = dir.Read("dump");
    EXPECT_NE(dump.find(c.shown), std::string::npos) << dump;
    EXPECT_NE(dump.find(kPressKey), std::string::npos) << dump;
  }
}

// Reads what arrives on the pty's master until the text has come or the
// time is up.
bool Receive(int master, const std::string& text, std::string& got) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= end) return false;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

TEST(ExeKvtTest, ALineReleasedForTheCommandCanBeTakenByItAndComesBackAfter) {
  for (const char letter : {'w', 'W'}) {
    SCOPED_TRACE(letter);
    const bool released = letter == 'w';
    host::testing::PtyPair pty = host::testing::PtyPair::Make();
    ASSERT_GE(pty.master.get(), 0) << "no pty";
    test::TempDirectory dir;
    // The command takes the device as another terminal program would: it
    // gets it only when nobody holds it.
    const std::string command = "flock -n " + pty.slave_path + " true && touch ok";
    ASSERT_LE(command.size(), 43U);
    dir.Write("RUN.PRG", "EXE \"" + command + "," + letter +
                             "\"\r\nSEND \"back on the line\"\r\nEND \"0\"\r\n");
    dir.Write("keys", "x");  // the key the command's end waits for
    test::Outcome run;
    std::thread kvt([&] {
      run = test::RunKvt(dir, "--headless --line " + test::Quote(pty.slave_path) +
                                  " --keys keys --screen-dump dump --timeout 3 RUN");
    });
    std::string got;
    const bool sent = Receive(pty.master.get(), "back on the line", got);
    if (sent) {
      const char reply[] = "peer answers\r\n";
      EXPECT_EQ(write(pty.master.get(), reply, sizeof reply - 1),
                static_cast<ssize_t>(sizeof reply - 1));
    }
    kvt.join();
    EXPECT_TRUE(sent) << got;
    EXPECT_EQ(dir.Exists("ok"), released);
    EXPECT_EQ(run.status, 124) << run.stderr_text;
    EXPECT_NE(dir.Read("dump").find("peer answers"), std::string::npos) << dir.Read("dump");
  }
}

}  // namespace
}  // namespace kvt
