// Stopping and continuing on a real terminal: the screen driver started
// from an interactive shell (bash, dash) in a tmux pane, stopped with
// SIGTSTP and brought back with the shell's fg.
#include <gtest/gtest.h>
#include <signal.h>

#include <set>
#include <sstream>
#include <string>

#include "host/video/screen_driver_pane.h"

namespace kvt::test {
namespace {

std::set<std::string> Words(const std::string& s) {
  std::set<std::string> words;
  std::istringstream in(s);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

bool HaveShell(const std::string& shell) {
  return RunCommand("command -v " + shell).find(shell) != std::string::npos;
}

TEST(TerminalStopTmuxTest, StopGivesTheShellItsTerminalAndFgTakesItBack) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (const char* shell : {"bash --norc --noprofile -i", "dash -i"}) {
    SCOPED_TRACE(shell);
    const std::string name = std::string(shell).substr(0, std::string(shell).find(' '));
    if (!HaveShell(name)) continue;
    TempDirectory dir;
    TmuxPane pane("env PS1='$ ' ENV= " + std::string(shell), dir / "tmux.conf", 80, 25, true);
    ASSERT_TRUE(pane.WaitForLine(0, "$")) << pane.Dump();
    pane.Text(ScreenDriverCommand(dir));
    pane.Keys("Enter");
    ASSERT_TRUE(Eventually([&] { return dir.Exists("ready"); })) << pane.Dump();
    ASSERT_TRUE(pane.WaitForLine(0, "kanji:    漢字|end")) << pane.Dump();
    const int pid = std::stoi(dir.Read("ready"));

    // Twice: the second stop finds its handler again, and is continued in
    // the background before fg.
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_EQ(kill(pid, SIGTSTP), 0);
      // The shell has its screen and its own terminal back.
      ASSERT_TRUE(Eventually([&] { return pane.Line(0) != "kanji:    漢字|end"; })) << pane.Dump();
      const std::string stty = "stty" + std::to_string(round);
      ASSERT_TRUE(pane.WaitForText("$ ")) << pane.Dump();
      pane.Text("stty -a > " + Quote(dir / stty));
      pane.Keys("Enter");
      ASSERT_TRUE(Eventually([&] { return !dir.Read(stty).empty(); })) << pane.Dump();
      const std::set<std::string> mode = Words(dir.Read(stty));
      EXPECT_TRUE(mode.count("icanon") && mode.count("echo") && mode.count("isig") &&
                  mode.count("icrnl") && mode.count("opost"))
          << dir.Read(stty);

      if (round == 2) {
        // Continued in the background first: the shell's screen stays.
        pane.Text("bg");
        pane.Keys("Enter");
        ASSERT_TRUE(pane.WaitForText("$ bg")) << pane.Dump();
        ASSERT_TRUE(pane.WaitForText("$ bg\n[1]")) << pane.Dump();
        EXPECT_NE(pane.Line(0), "kanji:    漢字|end");
      }
      pane.Text("fg");
      pane.Keys("Enter");
      // Everything drawn again, and the terminal raw: a key reaches the
      // driver without Enter.
      ASSERT_TRUE(pane.WaitForLine(0, "kanji:    漢字|end")) << pane.Dump();
      EXPECT_TRUE(pane.WaitForLine(24, std::string(78, 'x') + "漢")) << pane.Dump();
      EXPECT_EQ(pane.Line(3), "ctrl:     ␁␂␃␄␅␆␇␈␉␊␋␌␍␎␏␐␑␒␓␔␕␖␗␘␙␚␛␜␝␞␟␡|after");
      const std::set<std::string> raw = Words(RunCommand("stty -a -F " + Quote(pane.Tty())));
      EXPECT_TRUE(raw.count("-icanon") && raw.count("-echo") && raw.count("-isig"));
      pane.Keys("a");
      const std::string keys = round == 1 ? "1E61" : "1E61 1E61";
      EXPECT_TRUE(pane.WaitForLine(20, keys)) << pane.Dump();
    }
    pane.Keys("q");
    EXPECT_TRUE(Eventually([&] { return pane.Line(0) != "kanji:    漢字|end"; }));
  }
}

}  // namespace
}  // namespace kvt::test
