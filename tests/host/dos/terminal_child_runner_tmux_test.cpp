// A child program on a real terminal: the child driver
// (tests/drivers/child_driver.cpp) in a tmux pane, which behaves as a
// user's terminal does (alternate screen on), runs /bin/sh children
// through TerminalChildRunner. The pane runs the driver from a shell
// without job control, as a desktop terminal's command would, and keeps a
// sleep after it so that the terminal's mode can be read once it ended.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::test {
namespace {

const std::string kChildDriver = std::string(KVT_BUILD_DIR) + "/child_driver";

std::set<std::string> Words(const std::string& s) {
  std::set<std::string> words;
  std::istringstream in(s);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

bool Cooked(const std::set<std::string>& mode) {
  return mode.count("icanon") && mode.count("echo") && mode.count("isig") && mode.count("icrnl") &&
         mode.count("opost");
}

bool Raw(const std::set<std::string>& mode) {
  return mode.count("-icanon") && mode.count("-echo") && mode.count("-isig");
}

// Ended: gone, or a zombie that whoever inherited it has yet to reap.
bool Ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t state = line.rfind(") ");
  return state != std::string::npos && line.compare(state + 2, 1, "Z") == 0;
}

struct ChildPane {
  TempDirectory dir;
  TmuxPane pane;
  int driver = -1;
  std::vector<std::vector<PaneCell>> screen;  // the driver's, before the child
  PaneCursor cursor;

  explicit ChildPane(const std::string& child)
      : pane(Quote(kChildDriver) + " --ready " + Quote(dir / "ready") + " --status " +
                 Quote(dir / "status") + " --child " + Quote(child) + "; sleep 600",
             dir / "tmux.conf", 80, 25, true) {}

  // Waits for the driver's screen and keeps it, and its cursor.
  bool Start() {
    if (!Eventually([&] { return !dir.Read("ready").empty(); })) return false;
    driver = std::stoi(dir.Read("ready"));
    if (!pane.WaitForLine(1, "kanji: 漢字|end") || !pane.WaitForLine(24, "last row")) return false;
    Keep();
    return cursor == PaneCursor{.x = 5, .y = 10, .visible = true};
  }
  void Keep() {
    screen = pane.Cells(true);
    cursor = pane.Cursor();
  }
  bool StatusIs(const std::string& text) const {
    return Eventually([&] { return dir.Read("status") == text; });
  }
  // The driver's screen, cell by cell and its cursor, as it was at Start.
  bool ScreenBack() const {
    return Eventually([&] { return pane.Cells(true) == screen && pane.Cursor() == cursor; });
  }
  bool KeysReachTheDriver() const {
    pane.Keys("a");
    return pane.WaitForLine(20, "1E61");
  }
  std::set<std::string> Mode() const {
    return Words(RunCommand("stty -a -F " + Quote(pane.Tty())));
  }
};

TEST(TerminalChildRunnerTmux, TheChildHasACookedTerminalAndTheScreenComesBackAsItWas) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory files;
  // The child reads its line only once told to, so that a keyboard still
  // reading the terminal would have taken it first.
  ChildPane p("stty -a > " + Quote(files / "stty") + "; echo child-was-here; until [ -e " +
              Quote(files / "go") + " ]; do sleep 0.05; done; read line; echo \"$line\" > " +
              Quote(files / "line") + "; exit 5");
  ASSERT_TRUE(p.Start()) << p.pane.Dump();
  p.pane.Keys("x");
  // The terminal's own screen while the child runs, and the keys are the
  // child's: a line is typed, echoed and read.
  ASSERT_TRUE(p.pane.WaitForText("child-was-here")) << p.pane.Dump();
  EXPECT_NE(p.pane.Line(1), "kanji: 漢字|end");
  p.pane.Text("typed");
  p.pane.Keys("Enter");
  ASSERT_TRUE(p.pane.WaitForText("child-was-here\ntyped")) << p.pane.Dump();
  files.Write("go", "");
  ASSERT_TRUE(p.StatusIs("5\n")) << p.pane.Dump();
  EXPECT_EQ(files.Read("line"), "typed\n");
  EXPECT_TRUE(Cooked(Words(files.Read("stty")))) << files.Read("stty");
  EXPECT_TRUE(p.ScreenBack()) << p.pane.Dump();
  EXPECT_TRUE(Raw(p.Mode()));
  // No key of the child's went to the driver: row 21 is still blank.
  EXPECT_TRUE(p.KeysReachTheDriver()) << p.pane.Dump();

  // A second child finds everything as the first did.
  p.pane.Keys("x");
  ASSERT_TRUE(p.pane.WaitForText("child-was-here")) << p.pane.Dump();
  p.pane.Keys("Enter");
  ASSERT_TRUE(Eventually([&] { return !files.Read("line").empty(); }));
  ASSERT_TRUE(p.StatusIs("5\n5\n")) << p.pane.Dump();
  EXPECT_TRUE(p.pane.WaitForLine(20, "1E61")) << p.pane.Dump();
  EXPECT_EQ(p.pane.Line(1), "kanji: 漢字|end");
  p.pane.Keys("q");
  ASSERT_TRUE(Eventually([&] { return Ended(p.driver); }));
  EXPECT_TRUE(Cooked(p.Mode()));
}

TEST(TerminalChildRunnerTmux, AChildThatLeavesTheTerminalRawBreaksNothing) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  // The child leaves the cursor as the file says, the other way from the
  // driver's: hidden while the driver shows it, then shown while the
  // driver hides it.
  TempDirectory files;
  ChildPane p("stty raw -echo -opost; printf \"$(cat " + Quote(files / "cursor") +
              ")\\033[2J\"; exit 0");
  ASSERT_TRUE(p.Start()) << p.pane.Dump();
  files.Write("cursor", "\\033[?25l");
  p.pane.Keys("x");
  ASSERT_TRUE(p.StatusIs("0\n")) << p.pane.Dump();
  EXPECT_TRUE(p.ScreenBack()) << p.pane.Dump();
  EXPECT_TRUE(p.KeysReachTheDriver()) << p.pane.Dump();

  p.pane.Keys("h");
  ASSERT_TRUE(Eventually([&] { return !p.pane.Cursor().visible; }));
  p.Keep();
  files.Write("cursor", "\\033[?25h");
  p.pane.Keys("x");
  ASSERT_TRUE(p.StatusIs("0\n0\n")) << p.pane.Dump();
  EXPECT_TRUE(p.ScreenBack()) << p.pane.Dump();
  p.pane.Keys("q");
  ASSERT_TRUE(Eventually([&] { return Ended(p.driver); }));
  // The mode the terminal had before the driver, not the child's.
  EXPECT_TRUE(Cooked(p.Mode()));
}

TEST(TerminalChildRunnerTmux, InterruptAndQuitKeysEndTheChildAndNotTheDriver) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* key;
    const char* status;
  };
  for (const Case& c :
       {Case{.key = "C-c", .status = "130\n"}, Case{.key = "'C-\\'", .status = "131\n"}}) {
    SCOPED_TRACE(c.key);
    TempDirectory files;
    ChildPane p("echo $$ > " + Quote(files / "child") + "; exec sleep 100");
    ASSERT_TRUE(p.Start()) << p.pane.Dump();
    p.pane.Keys("x");
    ASSERT_TRUE(Eventually([&] { return !files.Read("child").empty(); }));
    p.pane.Keys(c.key);
    ASSERT_TRUE(p.StatusIs(c.status)) << p.pane.Dump();
    EXPECT_FALSE(Ended(p.driver));
    EXPECT_TRUE(p.ScreenBack()) << p.pane.Dump();
    EXPECT_TRUE(p.KeysReachTheDriver()) << p.pane.Dump();
  }
}

TEST(TerminalChildRunnerTmux, ASuspendedChildIsContinuedInTheForeground) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDirectory files;
  ChildPane p("trap 'echo continued > " + Quote(files / "continued") + "' CONT; echo $$ > " +
              Quote(files / "child") + "; while :; do sleep 0.1; done");
  ASSERT_TRUE(p.Start()) << p.pane.Dump();
  p.pane.Keys("x");
  ASSERT_TRUE(Eventually([&] { return !files.Read("child").empty(); }));
  p.pane.Keys("C-z");
  ASSERT_TRUE(Eventually([&] { return files.Read("continued") == "continued\n"; }))
      << p.pane.Dump();
  // Still the terminal's foreground: the interrupt key reaches it.
  p.pane.Keys("C-c");
  ASSERT_TRUE(p.StatusIs("130\n")) << p.pane.Dump();
  EXPECT_TRUE(p.ScreenBack()) << p.pane.Dump();
}

TEST(TerminalChildRunnerTmux, TerminatingTheDriverEndsTheChildAndGivesTheTerminalBack) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    TempDirectory files;
    // The child leaves the terminal raw and hides the cursor before it waits.
    ChildPane p("stty raw -echo; printf '\\033[?25l'; echo $$ > " + Quote(files / "child") +
                "; exec sleep 100");
    ASSERT_TRUE(p.Start()) << p.pane.Dump();
    p.pane.Keys("x");
    ASSERT_TRUE(Eventually([&] { return !files.Read("child").empty(); }));
    const int child = std::stoi(files.Read("child"));
    ASSERT_EQ(kill(p.driver, signal_number), 0);
    EXPECT_TRUE(Eventually([&] { return Ended(p.driver) && Ended(child); }));
    EXPECT_TRUE(Eventually([&] { return Cooked(p.Mode()); }))
        << RunCommand("stty -a -F " + Quote(p.pane.Tty()));
    EXPECT_TRUE(Eventually([&] { return p.pane.Cursor().visible; }));
    EXPECT_EQ(p.dir.Read("status"), "");
  }
}

}  // namespace
}  // namespace kvt::test
