#include "host/lines/exec_line.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host/lines/line_test_support.h"

namespace kvt::host {
namespace {

using testing::DrainUntilClosed;

std::unique_ptr<Line> OpenCommand(const std::string& command, PtySetup setup = PtySetup::kConsole) {
  OpenResult result = ExecLine::Open(command, "exec:" + command, setup);
  EXPECT_TRUE(result.line) << result.error;
  return std::move(result.line);
}

// A process that has ended and been reaped is gone; one that has ended but
// whose parent has not reaped it yet shows state Z.
bool Running(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t paren = text.rfind(')');
  return paren == std::string::npos || paren + 2 >= text.size() || text[paren + 2] != 'Z';
}

// The command's wait status: looking at a closed line reaps it.
int ExitStatus(Line& line) {
  auto& exec = static_cast<ExecLine&>(line);
  for (int i = 0; i < 5000 && exec.exit_status() < 0; ++i) {
    if (line.Closed() && exec.exit_status() < 0) usleep(1000);
  }
  return exec.exit_status();
}

// Reads from the line until the text holds what is wanted or the line
// closes.
std::string ReadUntil(Line& line, const std::string& wanted) {
  std::string text;
  std::uint8_t buffer[256];
  while (text.find(wanted) == std::string::npos && !line.Closed()) {
    pollfd fd{line.ReadWaitFd(), POLLIN, 0};
    if (poll(&fd, 1, 20'000) == 0) break;
    std::size_t n = line.Read(buffer);
    text.append(reinterpret_cast<const char*>(buffer), n);
  }
  return text;
}

TEST(ExecLine, APipeIsRawAndClosesWhenTheCommandEnds) {
  std::unique_ptr<Line> line = OpenCommand("read text; echo \"got $text\"", PtySetup::kRaw);
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->HasWire());
  const std::uint8_t typed[] = {'h', 'i', '\n'};
  ASSERT_EQ(line->Write(typed), 3u);

  testing::DrainOutcome drained = DrainUntilClosed(*line);
  // Raw: no echo of what was typed, no LF turned into CR LF.
  EXPECT_EQ(drained.text, "got hi\n");
  EXPECT_TRUE(drained.closed);
  // A dead pty master is always readable; a line that kept offering it
  // would wake the wait without end.
  EXPECT_LT(drained.wakeups, 100u);
  EXPECT_EQ(line->WaitFd(), -1);
  std::uint8_t buffer[8];
  EXPECT_EQ(line->Read(buffer), 0u);
  EXPECT_TRUE(WIFEXITED(ExitStatus(*line)));
}

// What a user types at a shell on exec: comes back as a serial console's
// getty set it up: echoed, Enter's CR ends the line, output lines end in CR
// LF, the window is 80x24 and TERM names the engine's terminfo entry.
TEST(ExecLine, ACommandGetsTheTerminalOfASerialConsole) {
  std::unique_ptr<Line> line =
      OpenCommand("read text; echo \"got $text\"; stty size; echo \"$TERM\"");
  ASSERT_TRUE(line);
  const std::uint8_t typed[] = {'h', 'i', '\r'};
  ASSERT_EQ(line->Write(typed), 3u);
  testing::DrainOutcome drained = DrainUntilClosed(*line);
  EXPECT_EQ(drained.text, "hi\r\ngot hi\r\n24 80\r\npcansi\r\n");
  EXPECT_TRUE(drained.closed);
}

// A command's locale names the line's encoding, so what it prints is what
// kvt decodes; on a line of kvt's own encoding it keeps kvt's environment.
TEST(ExecLine, ACommandsLocaleIsTheLinesEncoding) {
  const char* own = std::getenv("LANG");
  struct Case {
    CommandLocale locale;
    std::string lang;  // empty: any Japanese EUC locale the host has, or C
    bool lc_all_too;
  };
  const Case cases[] = {
      {.locale = CommandLocale::kUtf8, .lang = "C.UTF-8", .lc_all_too = true},
      {.locale = CommandLocale::kEucJp, .lang = "", .lc_all_too = true},
      {.locale = CommandLocale::kInherited, .lang = own != nullptr ? own : "", .lc_all_too = false},
  };
  for (const Case& c : cases) {
    OpenResult opened =
        ExecLine::Open("echo \"[$LANG|$LC_ALL]\"", "exec:locale", PtySetup::kRaw, c.locale);
    ASSERT_TRUE(opened.line) << opened.error;
    const std::string text = DrainUntilClosed(*opened.line).text;
    const std::size_t bar = text.find('|');
    ASSERT_TRUE(text.size() >= 4 && text[0] == '[' && bar != std::string::npos &&
                text.substr(text.size() - 2) == "]\n")
        << text;
    const std::string lang = text.substr(1, bar - 1);
    const std::string lc_all = text.substr(bar + 1, text.size() - bar - 3);
    if (c.locale == CommandLocale::kEucJp) {
      const bool euc = lang.find("euc") != std::string::npos ||
                       lang.find("EUC") != std::string::npos ||
                       lang.find("ujis") != std::string::npos;
      EXPECT_TRUE(lang == "C" || euc) << lang;
    } else {
      EXPECT_EQ(lang, c.lang);
    }
    if (c.lc_all_too) {
      EXPECT_EQ(lc_all, lang);
    }
  }
}

// Ctrl-C reaches the command as the signal a terminal sends.
TEST(ExecLine, ControlCInterruptsTheCommand) {
  std::unique_ptr<Line> line = OpenCommand("echo ready; exec sleep 1000");
  ASSERT_TRUE(line);
  ASSERT_NE(ReadUntil(*line, "ready\r\n").find("ready\r\n"), std::string::npos);
  const std::uint8_t interrupt[] = {0x03};
  ASSERT_EQ(line->Write(interrupt), 1u);
  testing::DrainOutcome drained = DrainUntilClosed(*line);
  EXPECT_TRUE(drained.closed);
  int status = ExitStatus(*line);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(line->ClosedReason(), "killed by signal 2");
}

TEST(ExecLine, OutputWrittenJustBeforeTheEndIsAllRead) {
  // More than a pty holds, so the command is still writing while the line
  // reads, and ends right after its last write.
  for (int round = 0; round < 20; ++round) {
    std::unique_ptr<Line> line =
        OpenCommand("head -c 100000 /dev/zero | tr '\\0' x; printf end", PtySetup::kRaw);
    ASSERT_TRUE(line);
    testing::DrainOutcome drained = DrainUntilClosed(*line);
    ASSERT_TRUE(drained.closed);
    EXPECT_EQ(drained.text, std::string(100'000, 'x') + "end") << "round " << round;
  }
}

TEST(ExecLine, ACommandThatFailsSaysSoOnTheLineAndGoesQuiet) {
  struct Row {
    std::string command;
    std::string output;  // part of what the shell says
    int exit_code;
    std::string reason;
  };
  const Row rows[] = {
      {.command = "/nonexistent/command",
       .output = "not found",
       .exit_code = 127,
       .reason = "command exited with status 127"},
      {.command = "exit 3", .output = "", .exit_code = 3, .reason = "command exited with status 3"},
      {.command = "echo oops >&2; exit 1",
       .output = "oops",
       .exit_code = 1,
       .reason = "command exited with status 1"},
  };
  for (const Row& row : rows) {
    std::unique_ptr<Line> line = OpenCommand(row.command);
    ASSERT_TRUE(line);
    testing::DrainOutcome drained = DrainUntilClosed(*line);
    EXPECT_TRUE(drained.closed) << row.command;
    EXPECT_LT(drained.wakeups, 100u) << row.command;
    EXPECT_NE(drained.text.find(row.output), std::string::npos) << drained.text;
    int status = ExitStatus(*line);
    EXPECT_TRUE(WIFEXITED(status)) << row.command;
    EXPECT_EQ(WEXITSTATUS(status), row.exit_code) << row.command;
    EXPECT_EQ(line->ClosedReason(), row.reason);
  }
}

TEST(ExecLine, TheCommandRunsInItsOwnSessionOnTheLinesPty) {
  std::unique_ptr<Line> line = OpenCommand("test -t 0 && test -t 1 && ps -o sid= -o pgid= -p $$");
  ASSERT_TRUE(line);
  testing::DrainOutcome drained = DrainUntilClosed(*line);
  ASSERT_TRUE(drained.closed);
  long session = 0, group = 0;
  ASSERT_EQ(std::sscanf(drained.text.c_str(), "%ld %ld", &session, &group), 2) << drained.text;
  EXPECT_EQ(session, group);
  EXPECT_NE(session, static_cast<long>(getsid(0)));
}

TEST(ExecLine, ClosingTheLineEndsTheCommandAndItsGroup) {
  // The shell stays as the child; sleep runs in the background in its
  // group, and a trap makes the shell deaf to the hang-up.
  std::unique_ptr<Line> line =
      OpenCommand("trap '' HUP TERM; sleep 1000 & echo \"pids $$ $!\"; wait");
  ASSERT_TRUE(line);
  std::string text = ReadUntil(*line, "\n");
  long shell = 0, sleeper = 0;
  ASSERT_EQ(std::sscanf(text.c_str(), "pids %ld %ld", &shell, &sleeper), 2) << text;
  ASSERT_TRUE(Running(static_cast<pid_t>(shell)));
  ASSERT_TRUE(Running(static_cast<pid_t>(sleeper)));

  line.reset();
  // The shell was our child: it is reaped, so its pid is gone at once.
  EXPECT_NE(kill(static_cast<pid_t>(shell), 0), 0);
  // The sleeper was killed with its group; its new parent reaps it when it
  // gets to it.
  for (int i = 0; i < 2000 && Running(static_cast<pid_t>(sleeper)); ++i) usleep(1000);
  EXPECT_FALSE(Running(static_cast<pid_t>(sleeper)));
}

TEST(ExecLine, LeavesNoChildBehind) {
  for (const char* command : {"true", "cat", "sleep 1000"}) {
    std::unique_ptr<Line> line = OpenCommand(command);
    ASSERT_TRUE(line);
    line.reset();
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << command;
    EXPECT_EQ(errno, ECHILD) << command;
  }
}

TEST(ExecLine, AnEmptyCommandIsRefused) {
  OpenResult result = ExecLine::Open("", "exec:");
  EXPECT_FALSE(result.line);
  EXPECT_EQ(result.error, "exec:: no command given");
}

}  // namespace
}  // namespace kvt::host
