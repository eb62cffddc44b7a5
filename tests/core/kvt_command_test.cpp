// The kvt binary as a user runs it: headless with a key file on a loopback
// line, a line that cannot be opened, the port chosen by the settings file,
// and the user's terminal given back when kvt is ended by a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/kvt_run.h"
#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::test {
namespace {

TEST(KvtCommandTest, HeadlessKeysComeBackThroughTheLoopbackOntoTheScreen) {
  TempDirectory dir;
  // The line feed after the CTRL-J tag only breaks the key file: the two tags alone move the
  // cursor, so the Japanese text lands on row 3, directly under "hello kvt" on row 2, with no
  // blank row between.
  dir.Write("keys.txt", "hello kvt<CR><CTRL-J>\n\xE6\x97\xA5\xE6\x9C\xAC");  // then 日本
  const Outcome out = RunKvt(
      dir, "--headless --line loopback --keys keys.txt --screen-dump screen.txt --timeout 5");
  // None of these keys ends kvt, so the run lasts until --timeout 5 and 124 is the status of a run
  // stopped by its limit.
  EXPECT_EQ(out.status, 124) << out.stderr_text;
  const std::vector<std::string> rows = Lines(dir.Read("screen.txt"));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "KVT900ZX Communication Terminal Version R1.02b (2001/04/01)");
  EXPECT_EQ(rows[1], "00015");
  EXPECT_EQ(rows[2], "hello kvt");
  EXPECT_EQ(rows[3], "\xE6\x97\xA5\xE6\x9C\xAC");
  // The rows below must stay empty, which also catches text shown twice, once from the key and
  // once from the loopback.
  for (std::size_t r = 4; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << r;
}

TEST(KvtCommandTest, ALineThatCannotBeOpenedIsNamedOnOneLine) {
  TempDirectory dir;
  // No --timeout is given, so the run has to end through the open failure itself.
  const Outcome out = RunKvt(dir, "--headless --line " + Quote(dir / "no-such-tty"));
  EXPECT_EQ(out.status, 1);
  const std::vector<std::string> lines = Lines(out.stderr_text);
  ASSERT_EQ(lines.size(), 1u) << out.stderr_text;
  EXPECT_NE(lines[0].find(dir / "no-such-tty"), std::string::npos);
  EXPECT_NE(lines[0].find("No such file or directory"), std::string::npos);
}

TEST(KvtCommandTest, SettingsFileChoosesCom2AndItsLine) {
  TempDirectory dir;
  dir.Write("KVTI", "*M\r\n2\r\n");
  // COM1 names a device that does not exist, so reaching the time limit shows that only the chosen
  // port has to open. The second run swaps the two lines with the same settings file, and there
  // the failure must name the COM2 path.
  const Outcome com2 = RunKvt(
      dir, "--headless --com1 " + Quote(dir / "no-such-tty") + " --com2 loopback --timeout 0.5");
  EXPECT_EQ(com2.status, 124) << com2.stderr_text;
  const Outcome com1 = RunKvt(
      dir, "--headless --com1 loopback --com2 " + Quote(dir / "no-such-tty") + " --timeout 0.5");
  EXPECT_EQ(com1.status, 1);
  EXPECT_NE(com1.stderr_text.find(dir / "no-such-tty"), std::string::npos);
}

// The children of a process, from /proc.
std::vector<int> ChildrenOf(int pid) {
  // The file holds pids separated by blanks. If the process is gone the stream fails at once and
  // the result is empty, which the caller takes as a reason to poll again.
  std::vector<int> children;
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (int child; in >> child;) children.push_back(child);
  return children;
}

// Whether "stty -a" output shows the mode on, as a word of its own.
bool ModeOn(const std::string& stty, const std::string& mode) {
  // stty writes a mode that is off with a leading minus, so whole words are compared: "-icanon"
  // does not count as "icanon", though a substring search would find it.
  std::istringstream words(stty);
  for (std::string word; words >> word;) {
    if (word == mode || word == mode + ";") return true;
  }
  return false;
}

class KvtSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(KvtSignalTest, TheTerminalComesBackCooked) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory dir;
  const std::string stty = dir / "stty.txt";
  // The shell outlives kvt and then runs stty on the same terminal, so the file shows the modes
  // kvt left behind. The sleep keeps the pane open meanwhile.
  TmuxPane pane("cd " + Quote(dir.path()) + " && " + Quote(KVT_BINARY) +
                    " --line loopback; stty -a > " + Quote(stty) + "; sleep 60",
                dir / "tmux.conf");
  // Wait for kvt's own screen before sending the signal; a signal during start-up could arrive
  // before the terminal modes were changed and would prove nothing.
  ASSERT_TRUE(Eventually([&] { return pane.Line(1) == "00015"; })) << pane.Run("capture-pane -p");
  const int pane_pid = std::atoi(pane.Run("display -p '#{pane_pid}'").c_str());
  int kvt_pid = -1;
  ASSERT_TRUE(Eventually([&] {
    std::vector<int> children = ChildrenOf(pane_pid);
    // Exactly one child is accepted, so the signal cannot go to some other process of the shell.
    if (children.size() != 1) return false;
    kvt_pid = children[0];
    return true;
  }));
  ASSERT_EQ(kill(kvt_pid, GetParam()), 0);
  // The redirection creates the file before stty fills it, so poll for content. This search also
  // matches "-icanon"; whether the mode is on is decided by ModeOn below.
  ASSERT_TRUE(Eventually([&] { return dir.Read("stty.txt").find("icanon") != std::string::npos; }));
  const std::string modes = dir.Read("stty.txt");
  EXPECT_TRUE(ModeOn(modes, "icanon")) << modes;
  EXPECT_TRUE(ModeOn(modes, "echo")) << modes;
  EXPECT_TRUE(ModeOn(modes, "icrnl")) << modes;
  EXPECT_TRUE(ModeOn(modes, "opost")) << modes;
}

INSTANTIATE_TEST_SUITE_P(Signals, KvtSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace
}  // namespace kvt::test
