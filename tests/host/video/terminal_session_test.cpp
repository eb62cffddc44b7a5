#include "host/video/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace kvt::host {
namespace {

// The session on the slave side of a real pty; the master side is the
// user's terminal emulator.
struct TerminalSessionTest : ::testing::Test {
  int master = -1;
  int slave = -1;
  void SetUp() override {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override {
    close(master);
    close(slave);
  }
  bool Canonical() {
    termios t{};
    tcgetattr(slave, &t);
    return (t.c_lflag & ICANON) != 0 && (t.c_lflag & ECHO) != 0;
  }
  // What the session wrote to the terminal so far.
  std::string Screen() {
    std::string out;
    char buffer[4096];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) break;
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
};

TEST_F(TerminalSessionTest, RawWhileActiveCookedWhileSuspendedAndAfterStop) {
  ASSERT_TRUE(Canonical());
  TerminalSession session(slave, slave);
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  EXPECT_FALSE(Canonical());
  EXPECT_EQ(session.Size(), (TerminalSize{25, 80}));
  const TerminalStrings& s = session.strings();
  EXPECT_NE(Screen().find(s.enter_screen + s.reset_attributes + "\x1b[H\x1b[2J"),
            std::string::npos);

  session.Suspend();
  EXPECT_TRUE(Canonical());
  EXPECT_NE(Screen().find(s.reset_attributes + s.show_cursor + s.leave_screen), std::string::npos);
  session.Write("lost", 4);  // the child has the terminal
  EXPECT_EQ(Screen().find("lost"), std::string::npos);

  session.Resume();
  EXPECT_FALSE(Canonical());
  session.Write("back", 4);
  EXPECT_NE(Screen().find("back"), std::string::npos);

  session.Stop();
  EXPECT_TRUE(Canonical());
  EXPECT_NE(Screen().find(s.leave_screen), std::string::npos);
  session.Stop();  // once is enough
}

TEST_F(TerminalSessionTest, ResizeIsSeenThroughItsDescriptor) {
  TerminalSession session(slave, slave);
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  ASSERT_GE(session.redraw_fd(), 0);
  EXPECT_FALSE(session.RedrawDue());
  winsize ws{};
  ws.ws_row = 30;
  ws.ws_col = 100;
  // The kernel signals the terminal's foreground group; a test process is
  // not in it, so the signal is sent by hand as the kernel would.
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
  kill(getpid(), SIGWINCH);
  EXPECT_TRUE(session.RedrawDue());
  EXPECT_FALSE(session.RedrawDue());
  EXPECT_EQ(session.Size(), (TerminalSize{30, 100}));
}

TEST_F(TerminalSessionTest, ContinuingTakesTheTerminalBackWhateverTheStopLeft) {
  TerminalSession session(slave, slave);
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  Screen();
  // A stop the session could not see (SIGSTOP), after which the shell set
  // its own mode.
  termios cooked{};
  tcgetattr(slave, &cooked);
  cooked.c_lflag |= ICANON | ECHO;
  tcsetattr(slave, TCSANOW, &cooked);
  ASSERT_TRUE(Canonical());
  // Sent by hand: the process is not stopped, so only its descriptor sees it.
  kill(getpid(), SIGCONT);
  EXPECT_TRUE(session.RedrawDue());
  EXPECT_FALSE(Canonical());
  const TerminalStrings& s = session.strings();
  EXPECT_NE(Screen().find(s.enter_screen + s.reset_attributes + "\x1b[H\x1b[2J"),
            std::string::npos);
  EXPECT_FALSE(session.RedrawDue());
  session.Stop();
  EXPECT_TRUE(Canonical());
}

TEST_F(TerminalSessionTest, OneSessionAtATimeAndOnlyOnATerminal) {
  TerminalSession first(slave, slave);
  std::string error;
  ASSERT_TRUE(first.Start(error));
  TerminalSession second(slave, slave);
  EXPECT_FALSE(second.Start(error));
  EXPECT_EQ(error, "another terminal session is active");
  first.Stop();

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  TerminalSession not_a_tty(pipe_fds[0], pipe_fds[1]);
  EXPECT_FALSE(not_a_tty.Start(error));
  EXPECT_EQ(error, "standard input and output must be a terminal (or use --headless)");
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
}  // namespace kvt::host
