// The kvt binary on a tty device that another program keeps open (a pty
// slave opened by its path, the test holding the slave as the peer): however
// kvt ends, by its run-time limit, a signal or a crash, in a terminal or
// headless, the device is left out of exclusive mode, so the next kvt opens
// it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "host/lines/pty_pair.h"
#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::host {
namespace {

using test::Eventually;
using test::Quote;
using test::TempDirectory;
using testing::PtyPair;

// The tty's exclusive mode, read through the peer's descriptor; -1 when it
// cannot be read.
int Exclusive(const UniqueFd& peer) {
  int exclusive = -1;
  if (ioctl(peer.get(), TIOCGEXCL, &exclusive) != 0) return -1;
  return exclusive;
}

// kvt run headless on the line in the directory, stdin empty, stderr kept.
pid_t StartKvt(const TempDirectory& dir, const std::string& line, const std::string& timeout) {
  const std::string err = dir / "stderr.txt";
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // the crash below leaves no core file
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (chdir(dir.path().c_str()) != 0 || in < 0 || out < 0) _exit(126);
  dup2(in, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  execl(KVT_BINARY, KVT_BINARY, "--headless", "--line", line.c_str(), "--timeout", timeout.c_str(),
        static_cast<char*>(nullptr));
  _exit(127);
}

// How a process ended: its exit status, or the signal that ended it.
struct Ending {
  int exit_status = -1;
  int signal = 0;
  bool operator==(const Ending&) const = default;
};

Ending WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {};
  }
  if (WIFEXITED(status)) return {.exit_status = WEXITSTATUS(status)};
  if (WIFSIGNALED(status)) return {.signal = WTERMSIG(status)};
  return {};
}

void PrintTo(const Ending& e, std::ostream* os) {
  *os << "{exit " << e.exit_status << ", signal " << e.signal << "}";
}

constexpr int kExitTimeout = 124;

// A pty whose slave the test holds open as the peer, as a program on the
// other end of a serial device keeps it open.
struct HeldPty {
  PtyPair pty;
  UniqueFd peer;
};

HeldPty HoldPty() {
  HeldPty held{PtyPair::Make(), {}};
  if (held.pty.master.valid()) {
    held.peer.Reset(::open(held.pty.slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  }
  return held;
}

// The next kvt on the same device runs as if the one before had never been.
void ExpectTheNextKvtOpens(const TempDirectory& dir, const HeldPty& held) {
  const pid_t next = StartKvt(dir, held.pty.slave_path, "0.3");
  ASSERT_GT(next, 0);
  EXPECT_EQ(WaitFor(next), Ending{.exit_status = kExitTimeout});
  EXPECT_EQ(dir.Read("stderr.txt"), "");
  EXPECT_EQ(Exclusive(held.peer), 0);
}

TEST(DeviceRelease, HeadlessKvtLeavesTheDeviceFreeHoweverItEnds) {
  struct Case {
    const char* name;
    const char* timeout;
    int signal;  // sent once kvt holds the device; 0: the run-time limit ends it
    Ending ending;
  };
  const Case cases[] = {
      {.name = "--timeout", .timeout = "0.5", .signal = 0, .ending = {.exit_status = kExitTimeout}},
      {.name = "SIGTERM", .timeout = "60", .signal = SIGTERM, .ending = {.signal = SIGTERM}},
      {.name = "SIGHUP", .timeout = "60", .signal = SIGHUP, .ending = {.signal = SIGHUP}},
      {.name = "SIGINT", .timeout = "60", .signal = SIGINT, .ending = {.signal = SIGINT}},
      // The crash goes on to the action it had before: the sanitizers'
      // report, when they are built in, ends the run with their status
      // (1 for ASan, 66 for ThreadSanitizer).
      {.name = "a crash",
       .timeout = "60",
       .signal = SIGSEGV,
       .ending = KVT_THREAD_SANITIZED ? Ending{.exit_status = 66}
                 : KVT_SANITIZED      ? Ending{.exit_status = 1}
                                      : Ending{.signal = SIGSEGV}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HeldPty held = HoldPty();
    ASSERT_TRUE(held.peer.valid());
    TempDirectory dir;

    const pid_t kvt = StartKvt(dir, held.pty.slave_path, c.timeout);
    ASSERT_GT(kvt, 0);
    if (c.signal != 0) {
      ASSERT_TRUE(Eventually([&] { return Exclusive(held.peer) == 1; })) << dir.Read("stderr.txt");
      ASSERT_EQ(kill(kvt, c.signal), 0);
    }
    EXPECT_EQ(WaitFor(kvt), c.ending) << dir.Read("stderr.txt");
    EXPECT_EQ(Exclusive(held.peer), 0);
    ExpectTheNextKvtOpens(dir, held);
  }
}

TEST(DeviceRelease, KvtInATerminalLeavesTheDeviceFreeHoweverItEnds) {
  if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* name;
    const char* timeout;
    int signal;
  };
  const Case cases[] = {
      {.name = "--timeout", .timeout = "2", .signal = 0},
      {.name = "SIGTERM", .timeout = "60", .signal = SIGTERM},
      {.name = "SIGHUP", .timeout = "60", .signal = SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HeldPty held = HoldPty();
    ASSERT_TRUE(held.peer.valid());
    TempDirectory dir;
    // kvt is the pane's process itself, so the pane's pid is kvt's.
    test::TmuxPane pane("cd " + Quote(dir.path()) + " && exec " + Quote(KVT_BINARY) + " --line " +
                            Quote(held.pty.slave_path) + " --timeout " + c.timeout,
                        dir / "tmux.conf");
    ASSERT_TRUE(Eventually([&] { return Exclusive(held.peer) == 1; }));
    if (c.signal != 0) {
      const int kvt = std::atoi(pane.Run("display -p '#{pane_pid}'").c_str());
      ASSERT_GT(kvt, 0);
      ASSERT_EQ(kill(kvt, c.signal), 0);
    }
    EXPECT_TRUE(Eventually([&] { return Exclusive(held.peer) == 0; }));
    ExpectTheNextKvtOpens(dir, held);
  }
}

}  // namespace
}  // namespace kvt::host
