// The DOS menu and the shell of the kvt binary in a real terminal: an
// 80x25 tmux pane with the alternate screen on, as a user's terminal has
// it, kvt on a loopback line, the user's shell /bin/sh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt {
namespace {

using test::Eventually;
using test::PaneCell;
using test::Quote;
using test::TmuxPane;

// The tests change into a temporary directory before running this path, so a relative one would be
// looked up there.
const std::string kKvt = KVT_BINARY;
const std::string kPressKey = "Please push some keys that return to KVT900ZX";

// The defaulted comparison covers characters, cell attributes held in PaneCell and the cursor
// together, so a screen whose text came back but whose cursor did not still counts as different.
struct Pane {
  std::vector<std::vector<PaneCell>> cells;
  std::string cursor;
  bool operator==(const Pane&) const = default;
};

// kvt in its own directory, started through a shell that leaves its pid
// behind; when kvt ends, its exit status and the pane's terminal settings
// are written beside it.
struct ShellPane {
  test::TempDirectory dir;
  std::unique_ptr<TmuxPane> pane;

  // An empty kvti writes no KVTI file. With banner false the call returns once the pane exists, so
  // the caller must do its own waiting.
  void Start(const std::string& kvti = {}, const std::string& arguments = "--line loopback",
             bool banner = true) {
    if (!kvti.empty()) dir.Write("KVTI", kvti);
    const std::string d = Quote(dir.path());
    // Because of exec, kvt takes over the process of the shell that wrote its $$ to the pid file.
    // Without it, Pid() would name the shell and a signal sent there would miss kvt.
    const std::string kvt = "exec " + Quote(kKvt) + " " + arguments;
    // The outer shell outlives kvt to record how it ended. The order matters: status is written
    // first, and stty appears by a rename once complete, so a test that sees stty can read both
    // files without further waiting. The final sleep keeps the pane open for Dump().
    pane = std::make_unique<TmuxPane>(
        "cd " + d + " && SHELL=/bin/sh PS1='child$ ' sh -c " + Quote("echo $$ > pid; " + kvt) +
            "; echo $? > status; stty -a > stty.part; mv stty.part stty; sleep 60",
        dir / "tmux.conf", 80, 25, true);
    if (!banner) return;
    ASSERT_TRUE(Eventually([&] {
      return pane->Line(0).starts_with("KVT900ZX Communication Terminal");
    })) << Dump();
  }
  std::string Dump() const { return pane->Dump(); }
  Pane Snapshot() const {
    // Cells and cursor come from two separate reads, so a snapshot taken while kvt draws can mix
    // two states. Comparisons therefore poll through Eventually.
    return Pane{pane->Cells(), pane->Run("display -p '#{cursor_x},#{cursor_y}'")};
  }
  bool Same(const Pane& before) const { return Snapshot() == before; }
  bool Shows(const std::string& text) const { return Dump().find(text) != std::string::npos; }
  // F10 and the DOS menu on the screen.
  void OpenMenu() const {
    pane->Keys("F10");
    ASSERT_TRUE(Eventually([&] { return pane->Line(0).starts_with(" DOS"); })) << Dump();
  }
  // The child's shell prompt on the pane, with the text typed after it.
  void AtPrompt() const {
    ASSERT_TRUE(Eventually([&] { return Shows("child$"); })) << Dump();
  }
  // Valid once kvt is up, since the file is written before kvt starts; std::stoi throws on an
  // empty file.
  pid_t Pid() const { return static_cast<pid_t>(std::stoi(dir.Read("pid"))); }
};

class DosShellTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
  // Text typed on the loopback line, shown by kvt: the screen the shell
  // must give back.
  void StartWithText(const std::string& kvti = {}) {
    kvt.Start(kvti);
    kvt.pane->Text("hello");
    ASSERT_TRUE(Eventually([&] { return kvt.pane->Line(2) == "hello"; })) << kvt.Dump();
    // Taken only after the echo has arrived, or the baseline would lack the text and no later
    // screen would match it.
    before = kvt.Snapshot();
  }
  ShellPane kvt;
  Pane before;
};

TEST_F(DosShellTmuxTest, MenuShowsTheEntriesAndAnInteractiveShellGivesTheScreenBack) {
  StartWithText("*E\r\nDIR /W\r\necho two\r\n");
  kvt.OpenMenu();
  EXPECT_EQ(kvt.pane->Line(1), " MS-DOS");
  EXPECT_EQ(kvt.pane->Line(2), " DIR /W");
  EXPECT_EQ(kvt.pane->Line(3), " echo two");
  kvt.pane->Keys("Escape");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();

  kvt.OpenMenu();
  kvt.pane->Keys("Enter");
  kvt.AtPrompt();
  // The settings are recorded from inside the child, while it still owns the terminal.
  kvt.pane->Text("stty -a > child-stty; exit");
  kvt.pane->Keys("Enter");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();
  const std::string modes = kvt.dir.Read("child-stty");
  // stty prints a disabled mode as -icanon, so the leading space matches only the enabled one. In
  // the echo check the trailing space also rules out echoe and echok.
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;

  // kvt reads its keys again: the menu opens and closes.
  kvt.pane->Keys("F1");
  EXPECT_TRUE(Eventually([&] { return kvt.pane->Line(0).find("main menu") != std::string::npos; }))
      << kvt.Dump();
  kvt.pane->Keys("Escape");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();
}

TEST_F(DosShellTmuxTest, AChildThatLeavesTheTerminalRawDoesNotBreakKvt) {
  StartWithText();
  kvt.OpenMenu();
  kvt.pane->Keys("Enter");
  kvt.AtPrompt();
  kvt.pane->Text("stty raw -echo; exit");
  kvt.pane->Keys("Enter");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();
  // Typing must reach the line again with the terminal left raw by the child: the new text joins
  // hello on the same row.
  kvt.pane->Text("again");
  EXPECT_TRUE(Eventually([&] { return kvt.pane->Line(2) == "helloagain"; })) << kvt.Dump();
}

TEST_F(DosShellTmuxTest, AnEntryEditedInPlaceRunsThroughTheShellAndWaitsForAKey) {
  kvt.dir.Write("listed-by-the-child.txt", "x");
  StartWithText();
  kvt.OpenMenu();
  kvt.pane->Keys("Down");
  kvt.pane->Text("ls -l");
  EXPECT_TRUE(Eventually([&] { return kvt.pane->Line(2) == " ls -l"; })) << kvt.Dump();
  kvt.pane->Keys("Enter");
  ASSERT_TRUE(Eventually([&] { return kvt.Shows(kPressKey); })) << kvt.Dump();
  // What the command printed stays in sight above the question.
  EXPECT_TRUE(kvt.Shows("listed-by-the-child.txt\n")) << kvt.Dump();
  // This key answers the question and must not reach the line, or the row would read hellox and
  // differ from the baseline.
  kvt.pane->Keys("x");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();

  // The edit stays for the rest of the run.
  kvt.OpenMenu();
  EXPECT_EQ(kvt.pane->Line(2), " ls -l") << kvt.Dump();
  kvt.pane->Keys("Escape");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();
}

TEST_F(DosShellTmuxTest, AShellThatIsMissingShowsTwoAndReturns) {
  StartWithText("*D\r\nC:\\NOSUCH.EXE\r\n*E\r\necho never\r\n");
  kvt.OpenMenu();
  kvt.pane->Keys("Down");
  kvt.pane->Keys("Enter");
  ASSERT_TRUE(Eventually([&] { return kvt.Shows(kPressKey); })) << kvt.Dump();
  EXPECT_EQ(kvt.pane->Line(0), "2") << kvt.Dump();
  kvt.pane->Keys("x");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();
}

TEST_F(DosShellTmuxTest, ControlCEndsTheChildsCommandAndNotKvt) {
  // A pid of 5007 gives "sleep 437". The other tests use 41 and 42, so their markers never
  // coincide, and even the shortest sleep, 410 seconds, cannot end by itself within a test.
  const std::string marker = "sleep 43" + std::to_string(getpid() % 1000);
  StartWithText("*E\r\n" + marker + "\r\n");
  kvt.OpenMenu();
  kvt.pane->Keys("Down");
  kvt.pane->Keys("Enter");
  // The anchors demand the whole command line, which keeps out the shell running pgrep itself.
  // Waiting here ensures Ctrl-C meets a running child.
  ASSERT_TRUE(Eventually([&] { return !test::RunCommand("pgrep -f '^" + marker + "$'").empty(); }));
  kvt.pane->Keys("C-c");
  ASSERT_TRUE(Eventually([&] { return kvt.Shows(kPressKey); })) << kvt.Dump();
  kvt.pane->Keys("x");
  EXPECT_TRUE(Eventually([&] { return kvt.Same(before); })) << kvt.Dump();
  // The outer shell writes status only when kvt ends, so its absence shows kvt is still running.
  EXPECT_FALSE(kvt.dir.Exists("status"));
}

TEST_F(DosShellTmuxTest, TerminationWhileAChildRunsEndsBothAndGivesTheTerminalBack) {
  const std::string marker = "sleep 41" + std::to_string(getpid() % 1000);
  StartWithText("*E\r\n" + marker + "\r\n");
  kvt.OpenMenu();
  kvt.pane->Keys("Down");
  kvt.pane->Keys("Enter");
  ASSERT_TRUE(Eventually([&] { return !test::RunCommand("pgrep -f '^" + marker + "$'").empty(); }));
  // Only kvt gets the signal, so the sleep disappearing below is kvt's doing.
  test::RunCommand("kill -TERM " + std::to_string(kvt.Pid()));
  ASSERT_TRUE(Eventually([&] { return kvt.dir.Exists("stty"); })) << kvt.Dump();
  const std::string modes = kvt.dir.Read("stty");
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_TRUE(Eventually([&] { return test::RunCommand("pgrep -f '^" + marker + "$'").empty(); }));
}

TEST_F(DosShellTmuxTest, TheTimeLimitEndsAChildThatNeverEnds) {
  const std::string marker = "sleep 42" + std::to_string(getpid() % 1000);
  kvt.dir.Write("STAY.PRG", "EXE \"" + marker + ",R\"\r\nEND \"0\"\r\n");
  kvt.Start({}, "--line loopback --timeout 3 STAY", false);
  // The sleep has to be seen before the three-second limit passes, otherwise the later check for
  // its absence would prove nothing.
  ASSERT_TRUE(Eventually([&] { return !test::RunCommand("pgrep -f '^" + marker + "$'").empty(); }));
  ASSERT_TRUE(Eventually([&] { return kvt.dir.Exists("stty"); })) << kvt.Dump();
  EXPECT_EQ(kvt.dir.Read("status"), "124\n");
  const std::string modes = kvt.dir.Read("stty");
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_TRUE(Eventually([&] { return test::RunCommand("pgrep -f '^" + marker + "$'").empty(); }));
}

}  // namespace
}  // namespace kvt
