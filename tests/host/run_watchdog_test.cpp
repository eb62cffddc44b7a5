// The run-time limit's watchdog, in a child process with a terminal session
// on a real pty: it ends a process held in a read that never returns, with
// the limit's status and the user's terminal given back; a SIGALRM from
// elsewhere is not taken for it; and once the run is over it is gone.
#include "host/run_watchdog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "host/clock/clock.h"
#include "host/video/terminal_session.h"
#include "support/temp_directory.h"

namespace kvt::host {
namespace {

constexpr int kTimedOut = 124;

struct Ending {
  int raw_status = 0;
  bool ended = false;
  std::string screen;  // what reached the master side
};

// A child with a terminal session on the pty's slave, which then does what
// `then` does; the parent reads the master side until the child has ended,
// giving up (and killing it) after a bound far past what it needs.
template <typename Then>
Ending RunInSession(Then then) {
  Ending out;
  int master = -1;
  int slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return out;
  const pid_t child = fork();
  if (child == 0) {
    close(master);
    TerminalSession session(slave, slave);
    std::string error;
    if (!session.Start(error)) _exit(100);
    then();
    _exit(101);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  char buffer[4096];
  while (!out.ended && std::chrono::steady_clock::now() < give_up) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) out.screen.append(buffer, static_cast<std::size_t>(n));
    }
    out.ended = waitpid(child, &out.raw_status, WNOHANG) == child;
  }
  if (!out.ended) {
    kill(child, SIGKILL);
    waitpid(child, &out.raw_status, 0);
  }
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
    out.screen.append(buffer, static_cast<std::size_t>(n));
  }
  termios mode{};
  tcgetattr(slave, &mode);
  out.screen += (mode.c_lflag & ICANON) != 0 ? "[cooked]" : "[raw]";
  close(master);
  close(slave);
  return out;
}

// The reset string the session writes on the way out, for the pty's
// terminal type.
std::string ExpectedReset() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "?";
  const TerminalStrings s = LoadTerminalStrings(slave);
  std::string reset = s.reset_attributes + s.show_cursor + s.leave_screen;
  close(master);
  close(slave);
  return reset;
}

TEST(RunWatchdogTest, ItEndsAReadThatNeverReturnsAndGivesTheTerminalBack) {
  test::TempDirectory dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Ending ending = RunInSession([&] {
    RealClock clock;
    RunWatchdog watchdog(clock.Now() + kSecond / 20, kTimedOut);
    if (!watchdog.armed()) _exit(102);
    // Its own writer keeps the FIFO open, so the read waits for ever.
    const int fd = open(fifo.c_str(), O_RDWR);
    char byte = 0;
    while (read(fd, &byte, 1) >= 0) {
    }
    _exit(103);
  });
  ASSERT_TRUE(ending.ended) << "the watchdog did not end the read";
  ASSERT_TRUE(WIFEXITED(ending.raw_status));
  EXPECT_EQ(WEXITSTATUS(ending.raw_status), kTimedOut);
  EXPECT_NE(ending.screen.find(ExpectedReset()), std::string::npos) << ending.screen;
  EXPECT_TRUE(ending.screen.ends_with("[cooked]"));
}

// A SIGALRM that another process sends ends the run as that signal does,
// the terminal given back first, and not with the limit's status.
TEST(RunWatchdogTest, ASignalFromElsewhereIsNotTheWatchdogs) {
  const Ending ending = RunInSession([] {
    RealClock clock;
    RunWatchdog watchdog(clock.Now() + 3600 * kSecond, kTimedOut);
    kill(getpid(), SIGALRM);
    _exit(104);
  });
  ASSERT_TRUE(ending.ended);
  ASSERT_TRUE(WIFSIGNALED(ending.raw_status)) << ending.raw_status;
  EXPECT_EQ(WTERMSIG(ending.raw_status), SIGALRM);
  EXPECT_NE(ending.screen.find(ExpectedReset()), std::string::npos) << ending.screen;
  EXPECT_TRUE(ending.screen.ends_with("[cooked]"));
}

// The process's POSIX timers, as the kernel lists them; -1 for a kernel
// that keeps no such list.
int TimerCount() {
  std::ifstream in("/proc/self/timers");
  if (!in) return -1;
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("ID:")) ++count;
  }
  return count;
}

// A run that ends first leaves no timer and no handler behind.
TEST(RunWatchdogTest, ARunThatEndsFirstLeavesNothingBehind) {
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGALRM, nullptr, &before), 0);
  const int timers = TimerCount();
  {
    RealClock clock;
    RunWatchdog watchdog(clock.Now() + 3600 * kSecond, kTimedOut);
    ASSERT_TRUE(watchdog.armed());
    if (timers >= 0) {
      EXPECT_EQ(TimerCount(), timers + 1);
    }
    struct sigaction during {};
    sigaction(SIGALRM, nullptr, &during);
    EXPECT_NE(during.sa_flags & SA_SIGINFO, 0);
  }
  EXPECT_EQ(TimerCount(), timers);
  struct sigaction after {};
  sigaction(SIGALRM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace kvt::host
